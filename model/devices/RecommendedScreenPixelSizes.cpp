/*
 * Maps an asset name to a screenshot size through a table that is built on the first call and then
 * shared by reference.
 */
#include "model/devices/RecommendedScreenPixelSizes.h"

const QHash<QString, QSize> &recommendedScreenPixelSizes()
{
    // Keys match exactly, including case. Each size is width by height, so the laptop's is the
    // only wide one.
    static const QHash<QString, QSize> sizes {
        { QStringLiteral("iPhone15ProMax"), QSize(1290, 2796) },
        { QStringLiteral("iPhone17ProMax"), QSize(1320, 2868) },
        { QStringLiteral("iPhone18ProMax"), QSize(1290, 2796) },
        { QStringLiteral("iPadPro129"), QSize(2048, 2732) },
        { QStringLiteral("iPadPro11-2024"), QSize(1668, 2420) },
        { QStringLiteral("MacbookPro16"), QSize(3456, 2234) },
        { QStringLiteral("Pixel10Pro"), QSize(1280, 2856) },
        { QStringLiteral("AppleWatchUltra"), QSize(410, 502) },
        { QStringLiteral("AppleWatchSeries11"), QSize(396, 484) },
    };
    return sizes;
}
