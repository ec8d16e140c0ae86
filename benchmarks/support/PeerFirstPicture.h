#pragma once
// The first picture of a peer program of the start benchmarks, reported as the programs report
// theirs: "milestone main window shown" right after the main window's show(), and "milestone main
// window painted" once every visible top-level window (the main window and a message box showing
// with it) has had its paint event and the program is about to wait for input: a window's frame
// goes to the window system right after its paint, before the loop turns again. With
// Q9_MILESTONES=stop the peer then stops itself, as the programs do, so what it would do next is
// not counted. The peers are benchmark-only programs and use Qt directly.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace Bench
{
inline void PrintPeerMilestone(const char* what)
{
    std::printf("milestone %s\n", what);
    std::fflush(stdout);
}

class CPeerFirstPicture final : public QObject
{
public:
    CPeerFirstPicture()
    {
        QCoreApplication::instance()->installEventFilter(this);
        m_waiting = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                     [this] { Check(); });
    }
    ~CPeerFirstPicture() override { Stop(); }
    CPeerFirstPicture(const CPeerFirstPicture&) = delete;
    CPeerFirstPicture& operator=(const CPeerFirstPicture&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            m_painted.insert(static_cast<QWidget*>(watched)->window());
        return false;
    }

private:
    void Check()
    {
        bool any = false;
        for (QWidget* window : QApplication::topLevelWidgets())
        {
            if (!window->isVisible() || window->isMinimized() || window->size().isEmpty())
                continue;
            if (m_painted.count(window) == 0)
                return;
            any = true;
        }
        if (!any)
            return;
        Stop();
        PrintPeerMilestone("main window painted");
        const char* milestones = std::getenv("Q9_MILESTONES");
        if (milestones && std::strcmp(milestones, "stop") == 0)
            std::raise(SIGSTOP);
    }

    void Stop()
    {
        if (!m_waiting)
            return;
        QObject::disconnect(m_waiting);
        m_waiting = {};
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
        m_painted.clear();
    }

    QMetaObject::Connection m_waiting;
    std::unordered_set<const QWidget*> m_painted;
};
}
