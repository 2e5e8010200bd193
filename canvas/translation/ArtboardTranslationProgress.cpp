/*
 * Turns the progress of one artboard's translation into a notification and back: post() packs the
 * artboard's identifier under a shared key, and observe() unpacks it with the same key for its
 * handler. The stage travels only in the notification's name, so a handler that needs both stages
 * has to be registered twice.
 */
#include "canvas/translation/ArtboardTranslationProgress.h"

#include "platform/NotificationCenter.h"

namespace {
const QString artboardIDKey = QStringLiteral("artboardID");
} // namespace

QString ArtboardTranslationProgress::notificationName(Stage stage)
{
    return stage == Stage::started ? QStringLiteral("ArtboardTranslationStarted")
                                   : QStringLiteral("ArtboardTranslationFinished");
}

QVariantMap ArtboardTranslationProgress::userInfo() const
{
    return { { artboardIDKey, QVariant::fromValue(artboardID) } };
}

void ArtboardTranslationProgress::post() const
{
    NotificationCenter::defaultCenter().post(notificationName(stage), nullptr, userInfo());
}

Cancellable ArtboardTranslationProgress::observe(Stage stage, std::function<void(const QUuid &)> handler)
{
    return NotificationCenter::defaultCenter().addObserver(
        notificationName(stage), nullptr, [handler = std::move(handler)](const Notification &note) {
            // An entry that is missing or cannot be converted reaches the handler as a null
            // identifier.
            handler(note.userInfo.value(artboardIDKey).toUuid());
        });
}
