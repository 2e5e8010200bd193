#pragma once

#include <QRectF>
#include <QString>
#include <QUuid>

// One placeholder bar over a text block of a variant that waits for its translation.
struct SkeletonBarPlacement {
    QUuid artboardID;
    QUuid blockID;
    // Canvas view points.
    QRectF rect;

    // "ARTBOARD:BLOCK", both upper-case without braces: the bar's identity while it fades.
    [[nodiscard]] QString id() const
    {
        return artboardID.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char(':')
            + blockID.toString(QUuid::WithoutBraces).toUpper();
    }

    friend bool operator==(const SkeletonBarPlacement &, const SkeletonBarPlacement &) = default;
};
