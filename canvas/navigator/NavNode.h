#pragma once

#include <QList>
#include <QString>
#include <QUuid>

// A size group of the navigator as the active language layer shows it: the group key,
// its display name and its artboards in navigator order. The navigator builds only
// group nodes.
struct NavNode {
    QString groupKey;
    QString displayName;
    QList<QUuid> artboardIDs;
    friend bool operator==(const NavNode &, const NavNode &) = default;

    [[nodiscard]] QString id() const { return idForGroup(groupKey); }
    [[nodiscard]] static QString idForGroup(const QString &groupKey) { return QStringLiteral("preset-") + groupKey; }
};
