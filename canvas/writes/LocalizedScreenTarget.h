#pragma once

#include <QHashFunctions>
#include <QUuid>

// A device of a language variant that shows the counterpart of a base device's screen.
struct LocalizedScreenTarget {
    QUuid artboardID;
    QUuid modelID;

    friend bool operator==(const LocalizedScreenTarget &, const LocalizedScreenTarget &) = default;
};

inline size_t qHash(const LocalizedScreenTarget &target, size_t seed = 0)
{
    return qHashMulti(seed, target.artboardID, target.modelID);
}
