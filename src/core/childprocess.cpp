#include "core/childprocess.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Holds the children that were asked to end until they have. Its end is the
// application's: what still runs then is killed and collected, at once.
class ChildReaper : public QObject {
public:
    using QObject::QObject;
    ~ChildReaper() override {
        for (QProcess *child : findChildren<QProcess *>(Qt::FindDirectChildrenOnly)) {
            child->kill();
            child->waitForFinished();
        }
    }

    // On the application's thread.
    static void watch(QProcess *child, int graceMs) {
        static QPointer<ChildReaper> reaper;
        if (!reaper)
            reaper = new ChildReaper(QCoreApplication::instance());
        child->setParent(reaper);
        if (child->state() == QProcess::NotRunning) {
            delete child;
            return;
        }
        QObject::connect(child, &QProcess::finished, child, &QObject::deleteLater);
        QTimer::singleShot(graceMs, child, [child] { child->kill(); });
    }
};

} // namespace

void DieWithUs(QProcess &process, ChildGroup group) {
    const pid_t parent = ::getpid();
    const bool ownGroup = group == ChildGroup::Own;
    // Runs in the child between fork and exec: async-signal-safe calls only.
    process.setChildProcessModifier([parent, ownGroup] {
        if (ownGroup)
            ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died before the line above took effect.
        if (::getppid() != parent)
            ::_exit(127);
    });
}

void StopChild(std::unique_ptr<QProcess> process, int graceMs) {
    QCoreApplication *app = QCoreApplication::instance();
    if (!process || !app)
        return; // without an event loop to watch it from, deleting it kills and collects it
    if (process->state() == QProcess::NotRunning) {
        // Later: this may run inside one of its own signals.
        process->disconnect();
        process.release()->deleteLater();
        return;
    }
    // Its end belongs to no run any more.
    process->disconnect();
    process->terminate();
    QProcess *child = process.release();
    child->setParent(nullptr);
    if (child->thread() == app->thread()) {
        ChildReaper::watch(child, graceMs);
        return;
    }
    // From a worker thread: handed to the application's, which outlives it.
    child->moveToThread(app->thread());
    QMetaObject::invokeMethod(
        app, [child, graceMs] { ChildReaper::watch(child, graceMs); }, Qt::QueuedConnection);
}
