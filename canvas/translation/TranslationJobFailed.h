#pragma once

#include "platform/Cancellable.h"

#include <QString>
#include <QVariantMap>
#include <functional>

// "GMTranslationJobFailed": translating an artboard or a batch into a language failed.
// Posted by the translation queue with the failure alert; the App Store texts pane listens.
struct TranslationJobFailed {
    QString languageCode;
    // "Translation failed." when the failure gave no words of its own.
    QString message;

    [[nodiscard]] static const QString &notificationName();
    [[nodiscard]] QVariantMap userInfo() const;
    // On the default notification center, with no sender.
    void post() const;
    [[nodiscard]] static Cancellable observe(std::function<void(const TranslationJobFailed &)> handler);
};
