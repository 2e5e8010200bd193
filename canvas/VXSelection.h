#pragma once

#include <QHashFunctions>
#include <QUuid>

// One selected thing on the canvas; today only a whole artboard.
struct VXSelection {
    QUuid artboardID;

    [[nodiscard]] static VXSelection artboard(const QUuid &id) { return VXSelection { id }; }

    friend bool operator==(const VXSelection &, const VXSelection &) = default;
};

inline size_t qHash(const VXSelection &selection, size_t seed = 0)
{
    return qHash(selection.artboardID, seed);
}
