#pragma once

#include <QEasingCurve>
#include <chrono>

// The chooser's three shared animation values: the page and panel curve (0.3 s), the
// selection and growth curve (0.42 s, not 0.4 s) and the short ease-out that stands in
// for both under reduced motion.
struct ArtboardChooserMotion {
    QEasingCurve curve;
    std::chrono::milliseconds duration;

    [[nodiscard]] static const ArtboardChooserMotion &page(bool reduceMotion);
    [[nodiscard]] static const ArtboardChooserMotion &selection(bool reduceMotion);
    // The cubic curve through (0.2, 0.8) and (0.2, 1.0).
    [[nodiscard]] static QEasingCurve chooserCurve();
};
