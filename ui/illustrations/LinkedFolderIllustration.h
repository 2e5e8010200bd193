#pragma once

#include "IllustrationScene.h"

// A screenshot card rises out of a folder and lands on a phone's screen. Unlike the other
// scenes it lays out, clips and dots its own ground, centred in what it is offered.
class LinkedFolderIllustration : public IllustrationScene
{
public:
    Presentation presentation = Presentation::square;
    bool animated = true;

    // The flying card: its centre's offset from the scene centre, scale, rotation (degrees,
    // clockwise) and opacity.
    struct TileState {
        double x = 0;
        double y = 0;
        double scale = 1;
        double rotation = 0;
        double opacity = 1;
    };

    [[nodiscard]] QSizeF designSize() const;
    [[nodiscard]] Illo::Stage stage() const override { return { QRectF(QPointF(0, 0), designSize()) }; }
    [[nodiscard]] bool moves() const override { return animated && presentation != Presentation::icon; }
    void paint(
        QPainter &painter, QSizeF offered, const Illo::Colors &colors, double seconds, bool still) const override;
    void paintContent(QPainter &painter, const Illo::Colors &colors, double seconds, bool still) const override;

    [[nodiscard]] TileState tile(double seconds, bool still) const;
};
