#pragma once

#include "model/core/VXVariation.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QUuid>

// One pending job of the window's translation queue: a base artboard into one variation.
// Its identity is the artboard and the variation: a second request for the same pair is
// the same item, whenever it was made and whichever run it would be.
struct TranslationWorkItem {
    QUuid baseArtboardID;
    VXVariation targetVariation;
    QDateTime createdAt;
    QUuid runID;

    // "<BASE UUID>:language:de", shared by every run of the same artboard and variation.
    [[nodiscard]] QString scopeKey() const
    {
        return baseArtboardID.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char(':') + targetVariation.identity();
    }

    friend bool operator==(const TranslationWorkItem &a, const TranslationWorkItem &b)
    {
        return a.baseArtboardID == b.baseArtboardID && a.targetVariation.identity() == b.targetVariation.identity();
    }
};

inline size_t qHash(const TranslationWorkItem &item, size_t seed = 0)
{
    return qHashMulti(seed, item.baseArtboardID, item.targetVariation.identity());
}
