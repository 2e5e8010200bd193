#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QThread>
#include <thread>

namespace {

// Static initialisation runs on the thread that runs main().
const std::thread::id processMainThread = std::this_thread::get_id();

} // namespace

bool isMainThread()
{
    if (auto *app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    // Without an application object (before it exists, or after it is gone) only the
    // thread of main() counts: a render thread outliving the application must not
    // take itself for the main thread.
    return std::this_thread::get_id() == processMainThread;
}
