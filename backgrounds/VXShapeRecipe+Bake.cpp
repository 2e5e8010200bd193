/*
 * Turns a shape recipe into an SVG text and into a key string that stands for the same picture,
 * with the colour and number helpers they share. shapeBakePixelSize comes first: its width and
 * height go into both shapeBakeKey and shapeSvgDocument, and its scale lets the latter shrink
 * border and corner radius along with the shape. The recipe is only read and no state is kept
 * between calls.
 */
#include "backgrounds/VXShapeRecipe+Bake.h"

#include <QCoreApplication>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Infinity becomes 0, not 1, because the finite test comes first. It also stops NaN, which
// std::clamp would pass through.
double clampedComponent(double value)
{
    if (!std::isfinite(value))
        return 0;
    return std::clamp(value, 0.0, 1.0);
}

// The fixed width keeps key text stable: 1 and 1.00001 both give "1.0000", so a difference that
// small does not change the key.
QString fourDecimals(double value)
{
    return QString::asprintf("%.4f", value);
}

// Leaves alpha out, since each caller writes it in its own form: two hex digits, a number after a
// slash, or an opacity attribute.
QString rgbHex(const VXShapeColor &color)
{
    return QString::asprintf(
        "#%02X%02X%02X", shapeColorByte(color.r), shapeColorByte(color.g), shapeColorByte(color.b));
}

// The leading space lets calls be chained right after a tag name. The value is not escaped, so it
// must hold no markup characters; the callers here pass numbers, hex colours and "none".
QString attribute(const char *name, const QString &value)
{
    return u' ' + QLatin1StringView(name) + u"=\""_s + value + u'"';
}

} // namespace

VXShapeRecipe makeShapeRecipe(VXShapeKind kind, double aspect)
{
    VXShapeRecipe recipe;
    recipe.version = 1;
    recipe.kindRaw = toString(kind);
    // Height over width, kept in the range that shapeBakePixelSize also applies; NaN or infinity
    // gives a square.
    recipe.aspect = std::isfinite(aspect) ? std::clamp(aspect, 0.01, 100.0) : 1;
    recipe.fill = VXShapeColor { 1.0, 209 / 255.0, 73 / 255.0, 1.0 };
    recipe.strokeColor = VXShapeColor { 1, 1, 1, 1 };
    return recipe;
}

QString shapeKindTitle(VXShapeKind kind)
{
    switch (kind) {
    case VXShapeKind::rectangle:
        return QCoreApplication::translate("Shape kind", "Rectangle");
    case VXShapeKind::ellipse:
        break;
    }
    // Standing after the switch, this return also covers a value outside the enum.
    return QCoreApplication::translate("Shape kind", "Ellipse");
}

std::optional<VXShapeColor> shapeColorFromHex(QStringView text)
{
    QString digits = text.trimmed().toString();
    if (digits.startsWith(u'#'))
        digits.remove(0, 1);
    // Each short digit is doubled, so "fa0" becomes "ffaa00" and takes the six-digit path.
    if (digits.size() == 3)
        digits = QString(digits[0]).repeated(2) + QString(digits[1]).repeated(2) + QString(digits[2]).repeated(2);
    if (digits.size() != 6 && digits.size() != 8)
        return std::nullopt;
    quint64 value = 0;
    // At most eight digits get here, so the value fits in 32 bits and cannot overflow.
    for (const QChar c : digits) {
        int digit = 0;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c.unicode() - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c.unicode() - u'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + digit;
    }
    // Alpha is the lowest byte of the eight-digit form: "FFD14980" gives an alpha of 0x80 / 255,
    // about 0.502.
    const auto byte = [&](int shift) { return ((value >> shift) & 0xFF) / 255.0; };
    if (digits.size() == 8)
        return VXShapeColor { byte(24), byte(16), byte(8), byte(0) };
    return VXShapeColor { byte(16), byte(8), byte(0), 1.0 };
}

VXShapeColor shapeColorFrom(const Color &color)
{
    return { clampedComponent(color.r), clampedComponent(color.g), clampedComponent(color.b),
        clampedComponent(color.a) };
}

int shapeColorByte(double component)
{
    if (!std::isfinite(component) || component <= 0)
        return 0;
    // 0.5 gives 127.5 and so 128; anything above 1 gives 255.
    return static_cast<int>(std::round(std::min(component, 1.0) * 255));
}

QString shapeColorHexString(const VXShapeColor &color)
{
    const int alpha = shapeColorByte(color.a);
    // Opacity is judged on the rounded byte: an alpha of 0.999 rounds to 255 and gets no suffix.
    return alpha == 255 ? rgbHex(color) : rgbHex(color) + QString::asprintf("%02X", alpha);
}

QString shapeColorBakeKeyComponent(const VXShapeColor &color)
{
    return rgbHex(color) + u'/' + QString::number(shapeColorByte(color.a));
}

ShapeBakeSize shapeBakePixelSize(int artboardWidthPx, double scalePct, double aspect)
{
    double w = artboardWidthPx * scalePct / 100;
    // Written as a negated test so that NaN, which fails every comparison, also becomes 0.
    if (!(w >= 0))
        w = 0;
    const double h = std::isfinite(aspect) ? std::clamp(aspect, 0.01, 100.0) * w : w;
    const double longer = std::max(w, h);
    // Both sides shrink by one factor, which keeps the aspect. A board of 8192 at 100 percent with
    // aspect 0.5 is 8192 by 4096, so the scale is 0.5 and the bake 4096 by 2048.
    const double scale = longer > 4096 ? 4096 / longer : 1;
    const auto side = [](double v) {
        const double rounded = std::round(v);
        // A picture needs at least one pixel a side; the negated test catches NaN too. The upper
        // limit keeps the cast within int.
        if (!(rounded >= 1))
            return 1;
        return rounded > 1e9 ? 1'000'000'000 : static_cast<int>(rounded);
    };
    return { side(w * scale), side(h * scale), scale };
}

QString shapeBakeKey(const VXShapeRecipe &recipe, int pixelWidth, int pixelHeight)
{
    QStringList parts;
    parts << u'v' + QString::number(recipe.version);
    parts << recipe.kindRaw;
    parts << fourDecimals(recipe.aspect);
    parts << u"fill:"_s + (recipe.fill ? shapeColorBakeKeyComponent(*recipe.fill) : u"none"_s);
    // The border colour counts only when there is a border, so recolouring one of width 0 leaves
    // the key as it was.
    parts << u"stroke:"_s
            + (recipe.strokeWidthPx > 0
                    ? shapeColorBakeKeyComponent(recipe.strokeColor) + u'@' + fourDecimals(recipe.strokeWidthPx)
                    : u"none"_s);
    const auto kind = shapeKindFromString(recipe.kindRaw);
    // Where the kind has no corner radius, a value left in the recipe is replaced by 0 and cannot
    // change the key.
    parts << u"radius:"_s + (kind && hasCornerRadius(*kind) ? fourDecimals(recipe.cornerRadiusPx) : u"0"_s);
    parts << QString::number(pixelWidth) + u'x' + QString::number(pixelHeight);
    return parts.join(u'|');
}

QString shapeSvgNumber(double value)
{
    const double rounded = std::round(value * 1000) / 1000;
    // The size limit keeps the cast within qint64. 12.0004 gives "12", while 2.5 gives "2.500".
    if (rounded == std::floor(rounded) && std::abs(rounded) < 1e15)
        return QString::number(static_cast<qint64>(rounded));
    return QString::asprintf("%.3f", rounded);
}

QString shapeSvgDocument(const VXShapeRecipe &recipe, int pixelWidth, int pixelHeight, double scale)
{
    const double W = std::max(pixelWidth, 1);
    const double H = std::max(pixelHeight, 1);
    const double S = std::min(W, H);
    const double k = std::isfinite(scale) && scale > 0 ? scale : 1;
    // At half the shorter side the border's opposite edges meet in the middle, so a wider one
    // could show nothing more.
    const double sw = recipe.strokeWidthPx > 0 ? std::min(0.5 * S, recipe.strokeWidthPx * k) : 0;
    // SVG centres a stroke on its path, so the path is moved in by half the width to put the outer
    // edge on the picture's edge. For 100 by 60 with a border of 5, the path starts at 2.5 and
    // measures 95 by 55.
    const double m = sw / 2;
    // A kind this build does not know is drawn as a rectangle.
    const auto kind = shapeKindFromString(recipe.kindRaw).value_or(VXShapeKind::rectangle);
    const double R = hasCornerRadius(kind) ? std::min(0.5 * S, recipe.cornerRadiusPx * k) : 0;
    const auto n = shapeSvgNumber;

    QString content;
    // The fill goes first and reaches the full edge, so the border is painted over it and a
    // translucent border shows it through.
    if (recipe.fill) {
        const QString paint = attribute("fill", rgbHex(*recipe.fill)) + attribute("fill-opacity", n(recipe.fill->a));
        switch (kind) {
        case VXShapeKind::ellipse:
            content += u"<ellipse"_s + attribute("cx", n(W / 2)) + attribute("cy", n(H / 2)) + attribute("rx", n(W / 2))
                + attribute("ry", n(H / 2)) + paint + u"/>"_s;
            break;
        case VXShapeKind::rectangle:
            content += u"<rect"_s + attribute("x", u"0"_s) + attribute("y", u"0"_s) + attribute("width", n(W))
                + attribute("height", n(H));
            if (R > 0)
                content += attribute("rx", n(R)) + attribute("ry", n(R));
            content += paint + u"/>"_s;
            break;
        }
    }
    if (sw > 0) {
        const QString paint = attribute("fill", u"none"_s) + attribute("stroke", rgbHex(recipe.strokeColor))
            + attribute("stroke-opacity", n(recipe.strokeColor.a)) + attribute("stroke-width", n(sw));
        switch (kind) {
        case VXShapeKind::ellipse:
            content += u"<ellipse"_s + attribute("cx", n(W / 2)) + attribute("cy", n(H / 2))
                + attribute("rx", n(std::max(W / 2 - m, 0.0))) + attribute("ry", n(std::max(H / 2 - m, 0.0))) + paint
                + u"/>"_s;
            break;
        case VXShapeKind::rectangle: {
            content += u"<rect"_s + attribute("x", n(m)) + attribute("y", n(m))
                + attribute("width", n(std::max(W - sw, 0.0))) + attribute("height", n(std::max(H - sw, 0.0)));
            // The path runs half a border inside the edge, so its radius is smaller by that much
            // and the outer corner keeps R: with R 4 and m 2.5 it is 1.5.
            const double R2 = std::max(R - m, 0.0);
            if (R2 > 0)
                content += attribute("rx", n(R2)) + attribute("ry", n(R2));
            content += paint + u"/>"_s;
            break;
        }
        }
    }
    // Size and viewBox are equal, so one SVG unit is one pixel. With neither fill nor border the
    // document is valid but empty.
    return u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\""_s + QString::number(pixelWidth < 1 ? 1 : pixelWidth)
        + u"\" height=\""_s + QString::number(pixelHeight < 1 ? 1 : pixelHeight) + u"\" viewBox=\"0 0 "_s
        + QString::number(pixelWidth < 1 ? 1 : pixelWidth) + u' ' + QString::number(pixelHeight < 1 ? 1 : pixelHeight)
        + u"\">"_s + content + u"</svg>"_s;
}
