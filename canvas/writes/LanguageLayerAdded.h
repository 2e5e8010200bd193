#pragma once

#include "platform/Cancellable.h"

#include <QString>
#include <functional>

// "LanguageLayerAddedNotification": a language was added to the document's artboards.
// Posted on the default center with no sender; the user info's "code" is the language.
struct LanguageLayerAdded {
    QString code;

    [[nodiscard]] static const QString &notificationName();
    void post() const;
    [[nodiscard]] static Cancellable observe(std::function<void(const LanguageLayerAdded &)> handler);
};
