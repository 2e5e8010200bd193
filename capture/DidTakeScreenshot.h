#pragma once

#include "platform/Cancellable.h"

#include <QString>
#include <functional>

// "didTakeScreenshot": a simulator screenshot was saved, whether or not it was then placed.
// Posted on the default center with no sender; the user info's "object" is the file's path.
struct DidTakeScreenshot {
    QString path;

    [[nodiscard]] static const QString &notificationName();
    void post() const;
    [[nodiscard]] static Cancellable observe(std::function<void(const DidTakeScreenshot &)> handler);
};
