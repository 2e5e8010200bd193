#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QThread>

bool isMainThread()
{
    auto *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}
