#pragma once

#include "platform/Cancellable.h"

#include <QString>
#include <QUuid>
#include <QVariantMap>
#include <functional>

// The notifications "ArtboardTranslationStarted" and "ArtboardTranslationFinished": the
// translation of one artboard began or ended. Posted on the main thread with no sender
// and the user info "artboardID".
struct ArtboardTranslationProgress {
    enum class Stage { started, finished };

    Stage stage = Stage::started;
    QUuid artboardID;

    [[nodiscard]] static QString notificationName(Stage stage);
    [[nodiscard]] QVariantMap userInfo() const;
    // On the default notification center.
    void post() const;
    // Delivers the posts of one stage until the answer is cancelled.
    [[nodiscard]] static Cancellable observe(Stage stage, std::function<void(const QUuid &artboardID)> handler);

    friend bool operator==(const ArtboardTranslationProgress &, const ArtboardTranslationProgress &) = default;
};
