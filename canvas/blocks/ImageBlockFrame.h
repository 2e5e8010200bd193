#pragma once

// An image block's place and width: centre and width in per cent of the artboard.
struct ImageBlockFrame {
    double xPct = 0;
    double yPct = 0;
    double scalePct = 0;
    friend bool operator==(const ImageBlockFrame &, const ImageBlockFrame &) = default;
};
