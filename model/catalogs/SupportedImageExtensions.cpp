/*
 * Builds the set once and shares it; lookups are exact, so "PNG" is found only after lower-casing.
 */
#include "model/catalogs/SupportedImageExtensions.h"

const QSet<QString> &supportedImageExtensions()
{
    static const QSet<QString> extensions { QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
        QStringLiteral("heic") };
    return extensions;
}
