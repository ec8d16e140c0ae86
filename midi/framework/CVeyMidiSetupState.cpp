/*
 * Keeps the installed state and the message output in atomics, and writes a message from the
 * message table only when the open state flips.
 */
#include "midi/framework/CVeyMidiSetupState.h"

#include "toolkit/gt/IndexedStringTable.h"
#include "toolkit/gt/TextOut.h"
#include "toolkit/gt/TraceTextOut.h"

#include <atomic>

std::atomic<CVeyMidiSetupState*> CVeyMidiSetupState::s_installed{nullptr};

namespace
{
std::atomic<GT::ITextOut*> g_messageOut{nullptr};
}

void CVeyMidiSetupState::SetInstance(CVeyMidiSetupState* state)
{
    s_installed.store(state);
}

void CVeyMidiSetupState::SetMessageOut(GT::ITextOut* out)
{
    g_messageOut.store(out);
}

void CVeyMidiSetupState::SetStateSilently(bool allOpen)
{
    m_allOpen = allOpen;
}

void CVeyMidiSetupState::SetState(bool allOpen)
{
    if (allOpen == m_allOpen)
        return;
    m_allOpen = allOpen;
    GT::ITextOut* out = g_messageOut.load();
    // Without a set output the message goes to the trace output, so a change is still written
    // somewhere.
    if (!out)
        out = &GetTraceTextOut();
    out->Write(GetMessageTable().Find(allOpen ? kReconnectedMessage : kConnectErrorMessage));
}
