/*
 * Turns alignment names into the enum without ever failing, and hashes the enum by its integer
 * value, so it can key a QHash.
 */
#include "model/core/TextAlignment.h"

#include <QHashFunctions>

TextAlignment textAlignment(QStringView name)
{
    const QString lowered = name.toString().toLower();
    if (lowered == QLatin1String("leading") || lowered == QLatin1String("left"))
        return TextAlignment::leading;
    if (lowered == QLatin1String("trailing") || lowered == QLatin1String("right"))
        return TextAlignment::trailing;
    return TextAlignment::center;
}

size_t qHash(TextAlignment alignment, size_t seed)
{
    return qHash(int(alignment), seed);
}
