#pragma once

#include "canvas/VXSelection.h"

#include <QHashFunctions>
#include <QString>

// One entry of the navigator list's selection: an artboard row in a given section, or
// the App Information row. The same artboard in two sections is two entries.
struct NavigatorSelection {
    enum class Kind { canvas, metadata };
    Kind kind = Kind::metadata;
    QString sectionID;
    VXSelection selection;

    [[nodiscard]] static NavigatorSelection metadata() { return {}; }
    [[nodiscard]] static NavigatorSelection canvas(const QString &sectionID, const QUuid &artboardID)
    {
        return { Kind::canvas, sectionID, VXSelection::artboard(artboardID) };
    }
    friend bool operator==(const NavigatorSelection &a, const NavigatorSelection &b)
    {
        if (a.kind != b.kind)
            return false;
        return a.kind == Kind::metadata || (a.sectionID == b.sectionID && a.selection == b.selection);
    }
};

inline size_t qHash(const NavigatorSelection &entry, size_t seed = 0)
{
    if (entry.kind == NavigatorSelection::Kind::metadata)
        return qHashMulti(seed, 0);
    return qHashMulti(seed, 1, entry.sectionID, 0, entry.selection.artboardID);
}
