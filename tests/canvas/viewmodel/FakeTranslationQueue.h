#pragma once

#include "canvas/TranslationEnqueuing.h"

#include <QStringList>

// Records what is queued, as "<artboard> <language> <block count or all>".
class FakeTranslationQueue final : public TranslationEnqueuing
{
public:
    void enqueueArtboard(const QUuid &baseArtboardID, const QString &languageCode,
        const std::optional<QSet<QUuid>> &textBlockIDs) override
    {
        calls << QStringLiteral("%1 %2 %3")
                     .arg(baseArtboardID.toString(QUuid::WithoutBraces), languageCode,
                         textBlockIDs ? QString::number(textBlockIDs->size()) : QStringLiteral("all"));
    }

    QStringList calls;
};
