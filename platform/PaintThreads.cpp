/*
 * Sets the process's shared Qt thread pool to at most one worker thread.
 */
#include "platform/PaintThreads.h"

#include <QThreadPool>

void KeepPaintingToOneWorker()
{
    // When no shared pool is returned, the function does nothing.
    if (QThreadPool* pool = QThreadPool::globalInstance())
        pool->setMaxThreadCount(1);
}
