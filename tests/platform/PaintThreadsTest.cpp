/*
 * Checks that after KeepPaintingToOneWorker a tall gradient fill starts at most one thread and
 * paints the same pixels. A reference image is painted first, the shared pool's idle threads are
 * ended so the second fill cannot reuse them, and threads are counted before and after it.
 * TearDown sets the pool's thread limit back to the ideal count for later tests.
 */
#include "platform/PaintThreads.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <filesystem>

namespace
{
size_t ThreadsOfProcess()
{
    size_t count = 0;
    // On Linux each entry under /proc/self/task is one thread of this process.
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// Ends the shared pool's idle threads, so that the next fill starts its own.
void EndPoolThreads()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    const int expiry = pool->expiryTimeout();
    // With an expiry of zero, waitForDone lets idle threads end at once.
    pool->setExpiryTimeout(0);
    pool->waitForDone();
    pool->setExpiryTimeout(expiry);
}

// A scroll bar's groove, as tall as a list: a gradient fill of several hundred rows.
QImage PaintTallGradient()
{
    QImage image(24, 800, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 24, 0);
    gradient.setColorAt(0, QColor(230, 230, 230));
    gradient.setColorAt(1, QColor(200, 200, 200));
    painter.fillRect(image.rect(), gradient);
    return image;
}

class PaintThreadsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
    }
};

TEST_F(PaintThreadsTest, TallFillStartsAtMostOneThreadAndPaintsTheSame)
{
    if (QThread::idealThreadCount() < 2)
        GTEST_SKIP() << "one processor: the painter starts no more than one thread anyway";
    const QImage before = PaintTallGradient();
    // Otherwise the second fill could reuse the first fill's threads and the count would miss what
    // it starts.
    EndPoolThreads();

    KeepPaintingToOneWorker();
    const size_t threads = ThreadsOfProcess();
    const QImage after = PaintTallGradient();
    // The one extra thread allowed is the single worker.
    EXPECT_LE(ThreadsOfProcess(), threads + 1);
    EXPECT_EQ(after, before);
}
}
