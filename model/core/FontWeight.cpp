/*
 * Gives each font weight two strings, a name and a display title, and turns a name back into a
 * weight. Parsing and hashing both use toString, so changing a name there changes what fontWeight
 * accepts.
 */
#include "model/core/FontWeight.h"

#include <QHashFunctions>

// Titles are not meant for parsing: fontWeight compares with the toString names, so "Ultra Light"
// with its space gives regular.
QString fontWeightTitle(FontWeight weight)
{
    switch (weight) {
    case FontWeight::ultraLight:
        return QStringLiteral("Ultra Light");
    case FontWeight::thin:
        return QStringLiteral("Thin");
    case FontWeight::light:
        return QStringLiteral("Light");
    case FontWeight::regular:
        return QStringLiteral("Regular");
    case FontWeight::medium:
        return QStringLiteral("Medium");
    case FontWeight::semibold:
        return QStringLiteral("Semibold");
    case FontWeight::bold:
        return QStringLiteral("Bold");
    case FontWeight::heavy:
        return QStringLiteral("Heavy");
    case FontWeight::black:
        return QStringLiteral("Black");
    }
    return {};
}

QString toString(FontWeight weight)
{
    switch (weight) {
    case FontWeight::ultraLight:
        return QStringLiteral("ultraLight");
    case FontWeight::thin:
        return QStringLiteral("thin");
    case FontWeight::light:
        return QStringLiteral("light");
    case FontWeight::regular:
        return QStringLiteral("regular");
    case FontWeight::medium:
        return QStringLiteral("medium");
    case FontWeight::semibold:
        return QStringLiteral("semibold");
    case FontWeight::bold:
        return QStringLiteral("bold");
    case FontWeight::heavy:
        return QStringLiteral("heavy");
    case FontWeight::black:
        return QStringLiteral("black");
    }
    return {};
}

FontWeight fontWeight(QStringView name)
{
    // Both sides are lowered because the names are camel case: "ULTRALIGHT" and "ultraLight" meet
    // as "ultralight".
    const QString lowered = name.toString().toLower();
    for (const FontWeight weight : allFontWeights) {
        if (toString(weight).toLower() == lowered)
            return weight;
    }
    // Empty text ends here too, so a caller cannot tell an unknown name from a real "regular".
    return FontWeight::regular;
}

size_t qHash(FontWeight weight, size_t seed)
{
    return qHash(toString(weight), seed);
}
