/*
 * Sweeps texts, font sizes and widths through LineLimitedLabel::limitedLines with a limit of one
 * line, and compares the result with the whole-pixel advance that QFontMetrics reports.
 */
#include "ui/LineLimitedLabel.h"

#include <QApplication>
#include <QFontMetrics>
#include <gtest/gtest.h>

// A shortened line never draws wider than its width, whatever the text and the width:
// elision measures in fractions of a pixel, the drawing rounds.
TEST(LineLimitedLabel, AShortenedLineFitsItsWidthToThePixel)
{
    // Both paths end in this tail and differ in a few characters near the start, which shifts
    // their widths slightly.
    const QString tail = "/Users/someone/with a rather long name/Library/Containers/"
                         "an.application.with.a.long.identifier/Data/Library/Developer";
    const QStringList texts { "/tmp/glimmet-Xa9Qzk" + tail, "/tmp/glimmet-7kLmwB" + tail,
        "simctl status_bar override failed: the device is not booted or not reachable; try again" };
    for (const double points : { 9.0, 11.08, 13.0 }) {
        QFont font = QApplication::font();
        font.setPointSizeF(points);
        const QFontMetrics metrics(font);
        for (const QString &text : texts) {
            // Single-pixel steps matter, because an excess from rounding may show at one width and
            // be gone at the next.
            for (int width = 40; width <= 400; ++width) {
                for (const auto elide : { Qt::ElideMiddle, Qt::ElideRight }) {
                    const QStringList shown = LineLimitedLabel::limitedLines(text, font, width, 1, elide);
                    // The assertion guards front() below, which must not be called on an empty
                    // list.
                    ASSERT_EQ(shown.size(), 1);
                    ASSERT_LE(metrics.horizontalAdvance(shown.front()), width)
                        << text.toStdString() << " at " << points << " pt, " << width << ": "
                        << shown.front().toStdString();
                }
            }
        }
    }
}
