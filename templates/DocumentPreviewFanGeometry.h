#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <optional>

// A document's stored preview shows up to three artboards as a fan of tilted, rounded
// cards on a square canvas. Coordinates here have their origin at the bottom left with y
// up, and positive angles turn counter-clockwise; the drawing converts once, at the painter.
class DocumentPreviewFanGeometry
{
public:
    struct Card {
        // The size's position among those kept; the image drawn on the card.
        qint64 index = 0;
        // Unrotated; the card turns about its centre.
        QRectF frame;
        double rotationDegrees = 0;
        // Lower is drawn first.
        qint64 zOrder = 0;

        friend bool operator==(const Card &, const Card &) = default;
    };

    static constexpr int maxCards = 3;
    static constexpr double wideAspect = 2.4;
    static constexpr double wideLimit = 1.35;
    static constexpr double fill = 0.86;

    // The cards of the first three sizes (those with no area dropped), centred by their
    // rotated bounding box, which spans 86 % of the side.
    [[nodiscard]] static QList<Card> cards(const QList<QSizeF> &sizes, double side);
    // The fan drawn on a transparent square (filled with the background when given);
    // none when there is nothing to draw.
    [[nodiscard]] static std::optional<QImage> renderFan(
        const QList<QImage> &images, const std::optional<QColor> &background, double side);
};
