#pragma once

#include <QFontMetricsF>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

// A number's text on its way from one value to the next: digits that differ roll (the
// old one leaves upwards while the new one comes up from below when the value grows,
// the other way when it shrinks), digits that stay put do not move; under reduced
// motion the whole old text cross-fades into the new one. Columns count from the right,
// so units stay over units when the number of digits changes.
struct RollingNumberText {
    struct Glyph {
        QString text;
        int column = 0; // from the right; the whole text when `whole`
        double offset = 0; // in line heights, positive downwards
        double opacity = 1;
        bool whole = false;
        friend bool operator==(const Glyph &, const Glyph &) = default;
    };

    QString from;
    QString to;
    bool increasing = true;

    // What is drawn at `progress` (0 ... 1) of the change.
    [[nodiscard]] QList<Glyph> glyphs(double progress, bool crossFade) const;

    // Draws the glyphs with the painter's font and pen, clipped to the line, laid out as
    // `to` is with every digit as wide as the widest one: right-, left- or centre-aligned
    // in `box` as `alignment` says.
    void paint(QPainter &painter, const QRectF &box, Qt::Alignment alignment, double progress, bool crossFade) const;
    // The width `to` takes with equal-width digits.
    [[nodiscard]] static double width(const QFontMetricsF &metrics, const QString &text);
};
