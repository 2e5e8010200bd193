#pragma once

#include "platform/ThreadHandOff.h"
#include "platform/ThreadPriority.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <functional>
#include <utility>

// Runs `decode` on a worker thread and hands its result to `completion` on the main
// thread, so reading a picture never blocks the window.
template <typename T> void decodeInBackground(std::function<T()> decode, std::function<void(T)> completion)
{
    QThreadPool::globalInstance()->start(
        handedOver([decode = std::move(decode), completion = std::move(completion)]() mutable {
            lowerCurrentThreadPriority();
            T result = decode();
            QMetaObject::invokeMethod(QCoreApplication::instance(),
                handedOver([completion = std::move(completion), result = std::move(result)]() mutable {
                    completion(std::move(result));
                }),
                Qt::QueuedConnection);
        }));
}
