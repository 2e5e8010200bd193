#pragma once

#include <QFont>
#include <QString>

struct VXTextBlock;

// The fonts the canvas lays out and measures text blocks with: the block's family (the
// system family for "System Default"), weight and italic at the asked size.
class CanvasTextMeasurement
{
public:
    CanvasTextMeasurement() = delete;

    [[nodiscard]] static QString resolvedFontName(const VXTextBlock &block);
    // Never fails: a family the system lacks gives the system font at that size.
    [[nodiscard]] static QFont measurementFont(const VXTextBlock &block, double size);
};
