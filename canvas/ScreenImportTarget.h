#pragma once

#include "model/devices/VXScreenRole.h"

#include <QHashFunctions>
#include <QUuid>

// One display of one device on one artboard: the key under which the newest pending
// image import for that display is remembered.
struct ScreenImportTarget {
    QUuid artboardID;
    QUuid modelID;
    VXScreenRole role = VXScreenRole::primary;

    friend bool operator==(const ScreenImportTarget &, const ScreenImportTarget &) = default;
};

inline size_t qHash(const ScreenImportTarget &target, size_t seed = 0)
{
    return qHashMulti(seed, target.artboardID, target.modelID, target.role);
}
