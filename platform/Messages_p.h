#pragma once
// Not part of the interface: what the application object needs of the message queue.
#include "platform/Messages.h"

class QEventLoop;

namespace PlatformDetail
{
// The main loop registers itself so that WM_QUIT can end it; null when it ends.
void SetMainLoop(QEventLoop* loop);
bool HasPostedMessagesForMainLoop();
// True while a pump of Messages.h runs a pass (a progress window's, a request's wait).
bool IsPumping();
// Ends the program at once (status 0) when a termination signal has been received: for a box or
// dialog about to open in the shut-down that signal began, which must ask nothing.
void EndIfTerminationRequested();
}
