#pragma once

// Where an image or shape block sits on its artboard: its centre in per cent of the
// artboard's width and height, and its width in per cent of the artboard's width.
struct ImageBlockGeometry {
    double xPct = 0;
    double yPct = 0;
    double scalePct = 0;
    friend bool operator==(const ImageBlockGeometry &, const ImageBlockGeometry &) = default;
};
