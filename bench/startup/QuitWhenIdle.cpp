// Preloaded into a program (LD_PRELOAD) to end it the first time its event loop has nothing
// to do: start-up to first idle, timed from outside on the program as it is installed.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>

namespace {

void quitWhenIdle()
{
    // Queued, so that it runs once exec() has begun; the next wait for events is the first idle.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                             QCoreApplication::instance(), &QCoreApplication::quit);
        },
        Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(quitWhenIdle)
