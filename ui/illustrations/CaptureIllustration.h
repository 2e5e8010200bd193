#pragma once

#include "IllustrationScene.h"

// A press of the capture tool sends the running app's screenshot into the document's slot.
class CaptureIllustration : public IllustrationScene
{
public:
    Presentation presentation = Presentation::square;
    bool cropped = false; // banner only
    bool animated = true;
    bool press = true; // the capture tool pulses as the screenshot is taken

    [[nodiscard]] Illo::Stage stage() const override;
    [[nodiscard]] bool moves() const override { return animated && presentation != Presentation::icon; }
    void paintContent(QPainter &painter, const Illo::Colors &colors, double seconds, bool still) const override;
    [[nodiscard]] Illo::Fly flight() const;
};

// The capture tool's pill: 40 × 13 units times `scale`.
void drawCaptureTool(QPainter &painter, const Illo::Colors &colors, double scale);
