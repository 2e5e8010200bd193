/*
 * Collects only the parts that apply and then joins them, so an unknown size or a usage count of
 * zero or less leaves no stray separator behind.
 */
#include "backgrounds/BackgroundImageTip.h"

#include <QStringList>

QString BackgroundImageTip::text(
    const QString &name, std::optional<int> pixelWidth, std::optional<int> pixelHeight, int usageCount)
{
    QStringList parts { name };
    if (pixelWidth && pixelHeight)
        parts << QStringLiteral("%1 \u00D7 %2 px").arg(*pixelWidth).arg(*pixelHeight);
    if (usageCount == 1)
        parts << QStringLiteral("Used by 1 artboard");
    else if (usageCount > 1)
        parts << QStringLiteral("Used by %1 artboards").arg(usageCount);
    return parts.join(QStringLiteral(" \u00B7 "));
}
