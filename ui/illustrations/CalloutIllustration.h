#pragma once

#include "IllustrationScene.h"

// A framed copy of a chart card lifts off a phone's screen and grows into a callout.
class CalloutIllustration : public IllustrationScene
{
public:
    Presentation presentation = Presentation::square;
    bool cropped = false; // banner only
    bool animated = true;
    double frame = 2.5; // the accent border around the copied card, in phone units

    [[nodiscard]] Illo::Stage stage() const override;
    [[nodiscard]] bool moves() const override { return animated && presentation != Presentation::icon; }
    void paintContent(QPainter &painter, const Illo::Colors &colors, double seconds, bool still) const override;
    [[nodiscard]] Illo::Fly flight() const;
};
