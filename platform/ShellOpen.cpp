#include "platform/ShellOpen.h"

#include "platform/Messages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <mutex>

namespace
{
std::mutex& HandlerMutex()
{
    static std::mutex mutex;
    return mutex;
}

ShellOpenHandler& Handler()
{
    static ShellOpenHandler handler;
    return handler;
}

// Starting a program takes a fork and an exec; a machine so loaded that this takes longer has
// no opener to offer.
constexpr int kStartBoundMs = 10000;
// The opener looks the viewer up and hands the file to it, usually within a second; one that has
// not ended by then runs the viewer itself until it is closed.
constexpr int kLookUpBoundMs = 3000;
constexpr int kLookUpSliceMs = 20;
}

bool ShellOpen(const std::string& path, std::function<void(bool opened)> done)
{
    ShellOpenHandler handler;
    {
        std::lock_guard<std::mutex> lock(HandlerMutex());
        handler = Handler();
    }
    if (handler)
        return handler(path);
    if (path.empty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({QString::fromUtf8(path.c_str())});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted(kStartBoundMs))
    {
        delete process;
        return false;
    }
    // The user waits while the viewer is looked up, as for any start of a program: the windows
    // keep drawing, input waits.
    const QDeadlineTimer lookUp(kLookUpBoundMs);
    while (process->state() != QProcess::NotRunning && !lookUp.hasExpired())
    {
        PumpWindowSystemEvents();
        process->waitForFinished(kLookUpSliceMs);
    }
    if (process->state() == QProcess::NotRunning)
    {
        const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        delete process;
        return opened;
    }
    // Running the viewer in the foreground: watched, no longer waited for. When the program ends
    // first, the opener is killed (no report then) and the viewer stays open.
    QObject::connect(process, &QProcess::finished, process,
                     [process, done](int code, QProcess::ExitStatus status) {
                         if (done && status == QProcess::NormalExit)
                             done(code == 0);
                         process->deleteLater();
                     });
    return true;
}

void SetShellOpenHandler(ShellOpenHandler handler)
{
    std::lock_guard<std::mutex> lock(HandlerMutex());
    Handler() = std::move(handler);
}
