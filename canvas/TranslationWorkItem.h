#pragma once

#include "model/core/VXVariation.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QUuid>

// One pending job of the window's translation queue: a base artboard into one variation.
struct TranslationWorkItem {
    QUuid baseArtboardID;
    VXVariation targetVariation;
    QDateTime createdAt;
    QUuid runID;

    friend bool operator==(const TranslationWorkItem &, const TranslationWorkItem &) = default;
};

inline size_t qHash(const TranslationWorkItem &item, size_t seed = 0)
{
    return qHashMulti(seed, item.baseArtboardID, item.targetVariation, item.createdAt, item.runID);
}
