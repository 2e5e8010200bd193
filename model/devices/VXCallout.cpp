/*
 * Holds the geometry, style and picture-location rules of a callout. A style travels as six
 * values, and applying one also lifts the altitude to the device's floor. The card's size follows
 * from the source rectangle, the screen plane and the scale, and decides whether the card is
 * drawable. Picture URLs join a private folder with a UUID-based name.
 */
#include "model/devices/VXCallout.h"

#include "platform/FileLocations.h"

#include <QUuid>

bool operator==(const VXCallout &a, const VXCallout &b)
{
    // QRectF's own comparison is fuzzy; callouts compare their numbers exactly.
    const auto sameRect = [](const QRectF &p, const QRectF &q) {
        return p.x() == q.x() && p.y() == q.y() && p.width() == q.width() && p.height() == q.height();
    };
    return a.id == b.id && a.screenRole == b.screenRole && sameRect(a.sourceRect, b.sourceRect)
        && a.imageURL == b.imageURL && a.magnification == b.magnification && a.cornerRadius == b.cornerRadius
        && a.borderStyle == b.borderStyle && a.borderColor.hexKeyBits() == b.borderColor.hexKeyBits()
        && a.borderWidth == b.borderWidth && a.positionOffset == b.positionOffset && a.scale == b.scale;
}

VXCallout::Style VXCallout::style() const
{
    return Style { magnification, cornerRadius, scale, borderStyle, borderColor, borderWidth };
}

void VXCallout::applyStyle(const Style &style, const QString &deviceAssetName)
{
    magnification = style.magnification;
    cornerRadius = style.cornerRadius;
    scale = style.scale;
    borderStyle = style.borderStyle;
    borderColor = style.borderColor;
    borderWidth = style.borderWidth;
    // Must come after the copy, because the style may carry an altitude below this device's floor:
    // 0.005 applied to "MacbookPro16" becomes 0.04.
    raiseMagnificationToFloor(deviceAssetName);
}

void VXCallout::raiseMagnificationToFloor(const QString &deviceAssetName)
{
    const float floor = magnificationFloor(deviceAssetName);
    // Written so that a NaN altitude also lands on the floor.
    if (!(magnification >= floor))
        magnification = floor;
}

float VXCallout::magnificationFloor(const QString &deviceAssetName)
{
    return deviceAssetName == QLatin1String("MacbookPro16") ? 0.04f : 0.001f;
}

Float2 VXCallout::cardSize(Float2 screenPlaneSize) const
{
    // The source rectangle is a fraction of the screen, so a width of 0.5 on a plane 0.08 wide at
    // scale 1.11 gives a card 0.0444 wide.
    return { float(sourceRect.width() * screenPlaneSize.x * scale),
        float(sourceRect.height() * screenPlaneSize.y * scale) };
}

bool VXCallout::isDrawable(Float2 screenPlaneSize) const
{
    const Float2 card = cardSize(screenPlaneSize);
    // Both comparisons are false for NaN, so a card with an undefined side is not drawable either.
    return card.x > 0.001f && card.y > 0.001f;
}

QString VXCallout::imageFolder()
{
    // Beside the documents' working copies: a picture must outlive cleaners of the
    // temporary directory for as long as its document stays open.
    return FileLocations::privateWorkingFolder(QStringLiteral("Callouts"));
}

std::optional<QUrl> VXCallout::makeImageURL()
{
    return makeImageURL(QUuid::createUuid());
}

std::optional<QUrl> VXCallout::makeImageURL(const QUuid &name)
{
    const QString folder = imageFolder();
    if (folder.isEmpty())
        return std::nullopt;
    // Only the identifier is upper-cased; the prefix and extension stay lower case. The same UUID
    // gives the same file name each time.
    const QString file
        = QStringLiteral("callout-") + name.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png");
    return QUrl::fromLocalFile(folder + QLatin1Char('/') + file);
}
