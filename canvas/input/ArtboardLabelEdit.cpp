/*
 * Formats an artboard title's number, scales its text with the zoom and filters out empty renames.
 */
#include "canvas/input/ArtboardLabelEdit.h"

#include <algorithm>

QString ArtboardLabelEdit::prefix(std::optional<qint64> sequenceIndex)
{
    if (!sequenceIndex)
        return {};
    return QStringLiteral("%1  \u00B7  ").arg(*sequenceIndex, 2, 10, QLatin1Char('0'));
}

double ArtboardLabelEdit::fontSize(double cameraScale)
{
    return std::max(fontSizeAtFullZoom * cameraScale, minimumFontSize);
}

std::optional<QString> ArtboardLabelEdit::committedName() const
{
    const QString name = liveName.trimmed();
    // Compared with the untrimmed stored name, so an untouched " Home " still commits "Home".
    if (name.isEmpty() || name == originalName)
        return std::nullopt;
    return name;
}
