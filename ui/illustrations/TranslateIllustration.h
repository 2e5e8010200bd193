#pragma once

#include "IllustrationScene.h"

// A headline leaves the source phone and lands on the one phone not yet translated.
class TranslateIllustration : public IllustrationScene
{
public:
    Presentation presentation = Presentation::square;
    bool cropped = false; // banner only
    bool animated = true;
    double spacing = 74; // between neighbouring banner phones

    [[nodiscard]] Illo::Stage stage() const override;
    [[nodiscard]] bool moves() const override { return animated && presentation != Presentation::icon; }
    void paintContent(QPainter &painter, const Illo::Colors &colors, double seconds, bool still) const override;
    // The flight of the headline in this presentation.
    [[nodiscard]] Illo::Fly flight() const;
};
