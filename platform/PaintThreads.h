#pragma once
// Qt's raster painter splits a fill taller than a few dozen rows (a scroll bar's groove, a large
// background) over the process's shared thread pool, which starts a thread per processor the first
// time. For windows of a dialog's size the threads cost more to start than they save: the main
// thread waits for them either way, and every one is processor time before the first picture.
//
// Keeps the shared pool to one worker: such a fill still leaves the main thread, but one thread is
// started instead of one per processor. What is painted is the same.
void KeepPaintingToOneWorker();
