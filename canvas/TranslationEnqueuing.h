#pragma once

#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

// The window's translation queue, as the canvas hands work to it. The translation area
// implements it; the application wires the window's queue into the view model.
class TranslationEnqueuing
{
public:
    virtual ~TranslationEnqueuing() = default;

    // Queues a base artboard for translation into one language, limited to the given text
    // blocks (absent: every text block). At most one item per artboard and language waits.
    virtual void enqueueArtboard(
        const QUuid &baseArtboardID, const QString &languageCode, const std::optional<QSet<QUuid>> &textBlockIDs)
        = 0;
};
