#pragma once

#include <QByteArray>
#include <QtGlobal>

// Qt draws glyphs above 64 pixels as outlines every time instead of from its glyph
// cache; a board's overlay draws its headlines at export size, where that doubles the
// cost of the overlay. Qt reads the limit once, at the first text the process draws,
// so this runs before the application object exists. A limit the user set stays.
inline constexpr int cachedGlyphPixels = 256;

inline void raiseGlyphCacheLimit()
{
    if (qEnvironmentVariableIsEmpty("QT_MAX_CACHED_GLYPH_SIZE"))
        qputenv("QT_MAX_CACHED_GLYPH_SIZE", QByteArray::number(cachedGlyphPixels));
}
