/*
 * Lays out one text layer with Qt's text engine and draws it, decorations included, into a picture
 * in device pixels. placeText() parses the emphasis, picks the fonts, fits single-line text and
 * places the lines; measuring and drawing both go through it, so they agree on the placement.
 * drawTextLayer() then draws the glyphs once and tints their coverage for shadows, strokes and
 * fill. Resolved font families and drawn layers are kept in two caches shared between threads,
 * each locked for lookup and insertion but not during the slow work in between.
 */
#include "render/overlay/TextTextureFactory.h"

#include "platform/gui/FontSystem.h"
#include "render/LiveCompositorFilters.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace {

// Put between two letters it stops them from forming a ligature and shows nothing itself;
// lineTexts() takes it out again.
constexpr QChar zeroWidthNonJoiner(0x200C);

// Ultra light is the lightest of the nine; Qt, as CSS, names 100 "Thin" and 200 "Extra Light".
QFont::Weight qtWeight(FontWeight weight)
{
    switch (weight) {
    case FontWeight::ultraLight:
        return QFont::Thin;
    case FontWeight::thin:
        return QFont::ExtraLight;
    case FontWeight::light:
        return QFont::Light;
    case FontWeight::regular:
        return QFont::Normal;
    case FontWeight::medium:
        return QFont::Medium;
    case FontWeight::semibold:
        return QFont::DemiBold;
    case FontWeight::bold:
        return QFont::Bold;
    case FontWeight::heavy:
        return QFont::ExtraBold;
    case FontWeight::black:
        return QFont::Black;
    }
    return QFont::Normal;
}

// Text is laid out on a device of 72 dots per inch, so one point is one layout unit.
const QPaintDevice *layoutDevice()
{
    // One image per thread, so layouts on different threads do not share a paint device. Only its
    // resolution matters: 72 / 0.0254 is 2834.6 dots per metre, rounded to 2835.
    thread_local const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMeter = int(std::lround(72 / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

QFont makeFont(const QString &family, FontWeight weight, bool italic, double size)
{
    QFont font(family);
    font.setWeight(qtWeight(weight));
    font.setItalic(italic);
    // QFont refuses a size of 0 or less and would keep its default size instead.
    font.setPointSizeF(std::max(size, 0.01));
    // Unhinted outlines keep the layout the same at every render scale.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    return font;
}

// Qt quietly substitutes another font for a family it does not have, so the family really matched
// is compared with the one asked for.
bool hasFamily(const QFont &font, const QString &family)
{
    return QFontInfo(font).family().compare(family, Qt::CaseInsensitive) == 0;
}

// The family of an installed face known by its PostScript or full name.
std::optional<QString> familyOfNamedFace(const QString &name)
{
    static std::mutex lock;
    static std::optional<std::vector<FontDescriptor>> faces;
    const std::lock_guard guard(lock);
    // Read on the first call only, under the lock, so that two threads do not both load the list.
    if (!faces)
        faces = FontSystem::allAvailableDescriptors();
    for (const FontDescriptor &face : *faces) {
        if (!face.family)
            continue;
        // A family "Example Sans" with a face "Bold" is found as "example sans bold" too, since
        // case is ignored here; the PostScript name has to match exactly.
        const QString fullName = face.faceName ? *face.family + QLatin1Char(' ') + *face.faceName : *face.family;
        if (face.postScriptName == name || fullName.compare(name, Qt::CaseInsensitive) == 0)
            return face.family;
    }
    return std::nullopt;
}

// In these scripts ligatures are a matter of style. In others, such as Arabic, joining is part of
// the writing, and a non-joiner would break words apart.
bool optionalLigatureScript(QChar::Script script)
{
    switch (script) {
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Common:
        return true;
    default:
        return false;
    }
}

// Spaces need no non-joiner, joiners already in the text are left to do their work, and a
// combining mark must stay attached to its base letter.
bool takesNonJoiner(char32_t c)
{
    if (QChar::isSpace(c) || c == 0x200C || c == 0x200D)
        return false;
    if (QChar::isMark(c))
        return false;
    return optionalLigatureScript(QChar::script(c));
}

// Lays the runs out with the given fonts; lines are placed `lineHeight` apart.
struct Layout {
    // Held by pointer because a QTextLayout can be neither copied nor moved, while a Layout is
    // returned by value.
    std::unique_ptr<QTextLayout> text;
    // From the leftmost to the rightmost ink-bearing line extent, and as high as all lines
    // together; null when there is no text.
    QRectF used;
    int lineCount = 0;
};

QString joined(const std::vector<TextTextureFactory::Run> &runs)
{
    QString text;
    for (const auto &run : runs)
        text += run.text;
    return text;
}

// The size is kept apart from the descriptor's because fitOnOneLine() may lower it. Emphasised
// runs use bold whatever the weight of the layer.
struct Fonts {
    QString family;
    FontWeight weight = FontWeight::regular;
    bool italic = false;
    double size = 0;
    QFont base() const { return TextTextureFactory::resolveFont(family, weight, italic, size); }
    QFont strong() const { return TextTextureFactory::resolveFont(family, FontWeight::bold, italic, size); }
};

// Joins the runs into one string with a font range for each, then places the lines by hand instead
// of by the font's own line height. With `singleLine` nothing wraps, but line breaks still in the
// text would start new lines.
Layout layOut(const std::vector<TextTextureFactory::Run> &runs, const Fonts &fonts, const TextMeshDescriptor &d,
    double width, double lineHeight, double baselineOffset, bool singleLine)
{
    Layout layout;
    QString text;
    QList<QTextLayout::FormatRange> formats;
    const QFont base = fonts.base();
    const QFont strong = fonts.strong();
    for (const auto &run : runs) {
        const QString shaped = TextTextureFactory::applyLigatureSetting(run.text, d.areLigaturesEnabled);
        if (shaped.isEmpty())
            continue;
        // applyLigatureSetting() sees one run at a time, so the seam between two runs gets its
        // non-joiner here, before the start of the new range is taken.
        if (!d.areLigaturesEnabled && !text.isEmpty() && takesNonJoiner(text.back().unicode())
            && takesNonJoiner(shaped.front().unicode()))
            text += zeroWidthNonJoiner;
        QTextLayout::FormatRange range;
        range.start = int(text.size());
        range.length = int(shaped.size());
        range.format.setFont(run.strong ? strong : base);
        range.format.setFontUnderline(d.isUnderlined);
        formats.append(range);
        text += shaped;
    }
    // QTextLayout breaks lines only at line separators.
    text.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
    layout.text = std::make_unique<QTextLayout>(text, base, const_cast<QPaintDevice *>(layoutDevice()));
    // The ranges still fit after the replacement above, because a line separator is one character
    // just as the newline was.
    layout.text->setFormats(formats);
    QTextOption option;
    switch (d.horizontalAlignment) {
    case VXHorizontalAlignment::leading:
        // Without AlignAbsolute Qt would mirror left and right for right-to-left text.
        option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        break;
    case VXHorizontalAlignment::center:
        option.setAlignment(Qt::AlignHCenter);
        break;
    case VXHorizontalAlignment::trailing:
        option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        break;
    }
    option.setWrapMode(singleLine ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Unrounded font metrics keep the line breaks independent of the device's resolution.
    option.setUseDesignMetrics(true);
    layout.text->setTextOption(option);
    layout.text->setCacheEnabled(true);
    layout.text->beginLayout();
    double minX = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    for (;;) {
        QTextLine line = layout.text->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(width, 1.0));
        const double top = layout.lineCount * lineHeight;
        // A line's position is its top, and its baseline lies one ascent lower. For the second
        // line at a line height of 60, a baseline offset of 48 and an ascent of 45, the position
        // is 63 and the baseline 108, so mixed fonts do not disturb the spacing.
        line.setPosition(QPointF(0, top + baselineOffset - line.ascent()));
        const QRectF natural = line.naturalTextRect();
        minX = std::min(minX, natural.left());
        maxX = std::max(maxX, natural.right());
        ++layout.lineCount;
    }
    layout.text->endLayout();
    // Without a line the two extents are still infinite and must not reach the rectangle.
    if (layout.lineCount > 0 && !text.isEmpty())
        layout.used = QRectF(minX, 0, std::max(maxX - minX, 0.0), layout.lineCount * lineHeight);
    return layout;
}

// The width of the text on one line, in points.
double singleLineWidth(
    const std::vector<TextTextureFactory::Run> &runs, const Fonts &fonts, const TextMeshDescriptor &d)
{
    // Only the first line is measured, so callers replace line breaks by spaces beforehand.
    // Leading alignment keeps the line at the left of the very wide frame.
    TextMeshDescriptor leading = d;
    leading.horizontalAlignment = VXHorizontalAlignment::leading;
    const Layout layout = layOut(runs, fonts, leading, 1e7, 1, 0, true);
    return layout.lineCount > 0 ? layout.text->lineAt(0).naturalTextWidth() : 0;
}

// Cuts the runs at the tail with an ellipsis until they fit on one line.
std::vector<TextTextureFactory::Run> truncatedAtTail(
    const std::vector<TextTextureFactory::Run> &runs, const Fonts &fonts, const TextMeshDescriptor &d, double width)
{
    if (singleLineWidth(runs, fonts, d) <= width)
        return runs;
    const QString all = joined(runs);
    // The first `count` characters across the runs, each piece keeping its emphasis, with the
    // ellipsis in the last piece. "Hello " and a strong "world" cut at 8 give "Hello " and a
    // strong "wo…".
    const auto prefix = [&](int count) {
        std::vector<TextTextureFactory::Run> cut;
        int left = count;
        for (const auto &run : runs) {
            if (left <= 0)
                break;
            cut.push_back({ run.text.left(left), run.strong });
            left -= int(run.text.size());
        }
        if (cut.empty())
            cut.push_back({ QString(), false });
        cut.back().text += QChar(0x2026);
        return cut;
    };
    int low = 0;
    int high = int(all.size());
    while (low < high) {
        // Searches for the longest prefix that fits. The middle is rounded up: with low at 3 and
        // high at 4, rounding down would try 3 again and never end. If nothing fits, low stays 0
        // and the ellipsis stands alone.
        const int mid = (low + high + 1) / 2;
        if (singleLineWidth(prefix(mid), fonts, d) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    return prefix(low);
}

// Draws a coloured copy of `coverage` into `target` at a device offset.
void drawTinted(QPainter &target, const QImage &coverage, const Color &color, QPointF offset)
{
    drawImageOnWholePixels(target, offset, colorizeCoverage(coverage, color, color.a));
}

// Shrinks the font (not below 8 points) until the text, its line breaks taken out,
// fits `width` on one line; what does not fit even then is cut later.
void fitOnOneLine(std::vector<TextTextureFactory::Run> &runs, Fonts &fonts, const TextMeshDescriptor &d, double width)
{
    // The caller's runs are changed, so the later layout sees the same text that is measured here.
    for (TextTextureFactory::Run &run : runs)
        run.text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    double size = d.sizePt;
    const double measured = singleLineWidth(runs, fonts, d);
    if (measured > 0) {
        // A 48-point text measuring 600 in a width of 300 becomes 24 points; one measuring 3000
        // would need 4.8 and stops at 8. A 6-point text stays at 6, because the lower limit may
        // not enlarge it.
        double s = width / measured < 1 ? d.sizePt * (width / measured) : d.sizePt;
        s = std::max(s, 8.0);
        if (s < d.sizePt)
            size = s;
    }
    fonts.size = size;
}

// The vertical measures of one line, in points.
struct LineMetrics {
    double height = 0;
    // From the top of a line to its baseline.
    double baselineOffset = 0;
    // How far a top-anchored line height lifts the text.
    double topAdjustment = 0;
    // How far text shrunk onto one line moves down to stay centred on its full-size line.
    double centring = 0;
};

// Needs the final font size, so it runs after fitOnOneLine(). The metrics are taken twice, at the
// size drawn and at the descriptor's full size, to know how much height the shrinking took away.
LineMetrics lineMetrics(const Fonts &fonts, const TextMeshDescriptor &d)
{
    const QFontMetricsF metrics(fonts.base(), const_cast<QPaintDevice *>(layoutDevice()));
    const QFontMetricsF unscaledMetrics(TextTextureFactory::resolveFont(fonts.family, d.weight, d.isItalic, d.sizePt),
        const_cast<QPaintDevice *>(layoutDevice()));
    const double natural = metrics.leading() + metrics.ascent() + metrics.descent();
    LineMetrics line;
    line.height = std::max(natural * d.lineSpacingMultiple, 1.0);
    double unscaledLine
        = (unscaledMetrics.leading() + unscaledMetrics.ascent() + unscaledMetrics.descent()) * d.lineSpacingMultiple;
    if (unscaledLine < 1)
        unscaledLine = 1;
    // A natural height of 60 at a multiple of 1.5 gives a line of 90, so the text is lifted by 30
    // and the first line loses its extra space on top.
    line.topAdjustment = d.usesTopAnchoredLineHeight ? line.height - natural : 0;
    // When a line of 60 has shrunk to 40, the text moves down by 10.
    line.centring
        = d.scaleToSingleLine && fonts.size < d.sizePt ? std::max((unscaledLine - line.height) * 0.5, 0.0) : 0;
    // Extra line height goes above the glyphs; the font's leading stays below them
    // when it is used.
    const bool usesLeading = d.lineSpacingMultiple >= 1;
    line.baselineOffset = line.height - metrics.descent() - (usesLeading ? metrics.leading() : 0);
    return line;
}

// How far strokes and shadows reach beyond the glyphs, in device pixels.
double decorationReach(const TextMeshDescriptor &d)
{
    // The layer is only this much larger than the text, and what reaches further is cut off at its
    // edge, so this has to keep step with the drawing. A shadow of radius 20 offset by (3, 4)
    // needs 5 + 30 + 4 = 39 pixels: the blur is run with half the radius, and three times that is
    // set aside.
    double reach = 4;
    for (const auto &stroke : d.textStrokes)
        reach = std::max(reach, stroke.width + 4);
    for (const auto &shadow : d.textShadows)
        reach = std::max(reach, std::hypot(shadow.x, shadow.y) + 3 * std::max(shadow.radius, 0.0) / 2 + 4);
    return reach;
}

// The background plate behind the text, with its soft shadow for the pill style.
void drawPlate(QPainter &out, const TextBackgroundStyle &style, const QRectF &plate, QSize layerSize,
    const QTransform &layerTransform)
{
    QImage shape = recycledPicture(layerSize, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    RGBA color;
    double radius = 0;
    bool shadow = false;
    if (const auto *pill = std::get_if<TextBackgroundStyle::Pill>(&style.value)) {
        color = pill->color;
        radius = plate.height() / 2;
        shadow = pill->shadow;
    } else {
        const auto &rect = std::get<TextBackgroundStyle::RoundedRect>(style.value);
        color = rect.color;
        radius = rect.cornerRadius;
    }
    {
        // The block ends the painter before the picture is read; the shape is drawn in opaque
        // black because only its alpha is used.
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(layerTransform);
        QPainterPath path;
        path.addRoundedRect(plate, radius, radius);
        p.fillPath(path, Qt::black);
    }
    QImage coverage = alphaCoverage(shape);
    if (shadow) {
        // The blur changes its picture in place, and the sharp coverage is still needed for the
        // plate itself, so a copy is blurred. The shadow goes down first, one device pixel lower,
        // to lie beneath the plate.
        QImage blurred = pooledCopy(coverage);
        gaussianBlurCoverage(blurred, 3.0 / 2);
        drawTinted(out, blurred, Color::rgba(0, 0, 0, 0.25), QPointF(0, 1));
    }
    drawTinted(out, coverage, Color::rgba(color.r, color.g, color.b, color.a), {});
}

// The glyphs drawn black in the layer: their alpha is the coverage the fill, strokes and
// shadows are tinted from.
QImage glyphPicture(const QTextLayout &text, QPointF origin, QSize layerSize, const QTransform &layerTransform)
{
    QImage glyphs = recycledPicture(layerSize, QImage::Format_ARGB32_Premultiplied);
    glyphs.fill(Qt::transparent);
    {
        // The painter has to be finished before the picture is returned, hence the inner block.
        QPainter p(&glyphs);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setTransform(layerTransform);
        p.setPen(Qt::black);
        text.draw(&p, origin);
    }
    return glyphs;
}

void drawShadows(QPainter &out, const QImage &coverage, const TextMeshDescriptor &d)
{
    for (const auto &shadow : d.textShadows) {
        // Each shadow starts from the sharp glyphs, not from the shadow before it. The first in
        // the list is painted first and so lies lowest.
        QImage blurred = pooledCopy(coverage);
        gaussianBlurCoverage(blurred, std::max(shadow.radius, 0.0) / 2);
        drawTinted(out, blurred, shadow.color, QPointF(shadow.x, shadow.y));
    }
}

// Each outline is the glyphs stamped around rings of offsets, at the stroke's opacity.
void drawStrokes(QPainter &out, const QImage &coverage, const TextMeshDescriptor &d, QSize layerSize)
{
    // Last stroke first, so the first one ends nearest the glyphs.
    for (auto stroke = d.textStrokes.rbegin(); stroke != d.textStrokes.rend(); ++stroke) {
        const auto rings = TextTextureFactory::strokeRings(stroke->width);
        if (rings.empty())
            continue;
        // Tinted at full opacity, because the stamps overlap: a half-transparent colour would add
        // up to a darker, uneven outline. The stroke's alpha is applied once, when the finished
        // ring is drawn into the layer.
        const QImage tinted = colorizeCoverage(coverage, stroke->color, 1);
        QImage ring = recycledPicture(layerSize, QImage::Format_ARGB32_Premultiplied);
        ring.fill(Qt::transparent);
        {
            QPainter p(&ring);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            for (const TextTextureFactory::StrokeRing &r : rings) {
                for (int j = 0; j < r.samples; ++j) {
                    // Spreads the stamps evenly around the circle; the ring of radius 0 puts them
                    // all on the glyphs themselves, which fills the inside of the outline.
                    const double phi = 2 * std::numbers::pi * j / r.samples;
                    p.drawImage(QPointF(r.radius * std::cos(phi), r.radius * std::sin(phi)), tinted);
                }
            }
        }
        out.setOpacity(std::clamp(stroke->color.a, 0.0, 1.0));
        out.drawImage(0, 0, ring);
        out.setOpacity(1);
    }
}

// The rectangle the text takes, outset for its widest stroke; null when it is empty.
QRectF textBounds(const QRectF &text, const TextMeshDescriptor &d)
{
    if (text.isNull() || text.width() <= 0 || text.height() <= 0)
        return {};
    // A widest stroke of 6 gives an outset of 8, no stroke gives 2. Shadows and the plate are not
    // counted.
    double outset = 2;
    if (!d.textStrokes.empty()) {
        double widest = 0;
        for (const auto &stroke : d.textStrokes)
            widest = std::max(widest, stroke.width);
        outset = std::max(widest + 2, 2.0);
    }
    return text.adjusted(-outset, -outset, outset, outset);
}

} // namespace

QString TextTextureFactory::systemFamily()
{
    const QString family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    return family.isEmpty() ? QStringLiteral("SF Pro") : family;
}

QString TextTextureFactory::effectiveFamily(const QString &fontFamily)
{
    return fontFamily == QLatin1String("System Default") ? systemFamily() : fontFamily;
}

namespace {

// The family a font of `family` is drawn in: the family, else a face with that PostScript
// or full name, else the system font.
QString familyDrawn(const QString &family, FontWeight weight, bool italic, double size)
{
    // Tried in order: the name as a family, then as the name of a single face. Each candidate is
    // checked against what Qt really matches, so Qt's own substitute is not mistaken for a hit.
    if (!family.isEmpty() && hasFamily(makeFont(family, weight, italic, size), family))
        return family;
    if (!family.isEmpty()) {
        if (const auto named = familyOfNamedFace(family)) {
            if (hasFamily(makeFont(*named, weight, italic, size), *named))
                return *named;
        }
    }
    return TextTextureFactory::systemFamily();
}

// The first four fields are the question, `drawn` is the answer.
struct DrawnFamily {
    QString family;
    FontWeight weight;
    bool italic;
    double size;
    QString drawn;
};

// The families fonts were found drawn in since the last registration of a font file:
// asking the font database costs more than laying out a line of text.
struct DrawnFamilies {
    std::mutex lock;
    // The registration count the list was filled at; a different count empties it.
    quint64 registrations = 0;
    std::vector<DrawnFamily> known;
};

// Bounds both the memory and the linear search through the list.
constexpr size_t maxDrawnFamilies = 64;

} // namespace

QFont TextTextureFactory::resolveFont(const QString &family, FontWeight weight, bool italic, double size)
{
    static DrawnFamilies families;
    const quint64 registrations = FontSystem::registrationCount();
    {
        const std::lock_guard guard(families.lock);
        // A newly registered font file may provide a family that was replaced by another until
        // now, so the earlier answers are dropped.
        if (families.registrations != registrations) {
            families.known.clear();
            families.registrations = registrations;
        }
        for (const DrawnFamily &known : families.known) {
            if (known.size == size && known.weight == weight && known.italic == italic && known.family == family)
                return makeFont(known.drawn, weight, italic, size);
        }
    }
    // Looked up without the lock, so that a slow query does not hold up other threads. Two threads
    // may therefore work out the same answer.
    const QString drawn = familyDrawn(family, weight, italic, size);
    {
        const std::lock_guard guard(families.lock);
        // If another thread has meanwhile moved the list on to a newer registration count, this
        // answer may come from before that font was there, and is used once but not stored.
        if (families.registrations == registrations) {
            // Sizes a text shrinks through to fit one line come and go: the oldest go first.
            if (families.known.size() >= maxDrawnFamilies)
                families.known.erase(families.known.begin());
            families.known.push_back({ family, weight, italic, size, drawn });
        }
    }
    return makeFont(drawn, weight, italic, size);
}

// Works in three passes: the string is split into text and marker tokens, markers are paired from
// left to right, and the remaining text is joined into runs. Only double markers change the look:
// "**a** b" gives a strong "a" and a plain " b", while "*a*" just loses its markers.
std::vector<TextTextureFactory::Run> TextTextureFactory::makeAttributedText(const QString &string)
{
    if (!string.contains(QLatin1Char('*')) && !string.contains(QLatin1Char('_')))
        return { { string, false } };

    // A count above 0 means a row of markers not yet used up; text has 0. For markers, `text`
    // holds as many characters as `count`.
    struct Token {
        QString text;
        QChar marker;
        int count = 0;
        bool canOpen = false;
        bool canClose = false;
        bool strong = false;
    };
    const auto isPunct = [](QChar c) { return c.isPunct() || c.isSymbol(); };
    std::vector<Token> tokens;
    const qsizetype n = string.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = string.at(i);
        // An escaped punctuation mark goes into a text token, so it is never taken for a marker. A
        // backslash before a letter or at the end stays as it is.
        if (c == QLatin1Char('\\') && i + 1 < n && isPunct(string.at(i + 1))) {
            if (tokens.empty() || tokens.back().count > 0)
                tokens.push_back({});
            tokens.back().text += string.at(i + 1);
            i += 2;
            continue;
        }
        if (c == QLatin1Char('*') || c == QLatin1Char('_')) {
            qsizetype j = i;
            while (j < n && string.at(j) == c)
                ++j;
            // The ends of the string count as spaces, so a marker at the very start can open and
            // one at the very end can close.
            const QChar before = i > 0 ? string.at(i - 1) : QChar(QChar::Space);
            const QChar after = j < n ? string.at(j) : QChar(QChar::Space);
            // In "a **b**" the first row has a space before it and a letter after it, so it can
            // open but not close; for the second row it is the other way round.
            const bool left = !after.isSpace() && (!isPunct(after) || before.isSpace() || isPunct(before));
            const bool right = !before.isSpace() && (!isPunct(before) || after.isSpace() || isPunct(after));
            Token token;
            token.marker = c;
            token.count = int(j - i);
            token.text = QString(token.count, c);
            if (c == QLatin1Char('*')) {
                token.canOpen = left;
                token.canClose = right;
            } else {
                // Underscores are stricter than asterisks, so that those inside a word, as in
                // "snake_case_name", stay as text.
                token.canOpen = left && (!right || isPunct(before));
                token.canClose = right && (!left || isPunct(after));
            }
            tokens.push_back(token);
            i = j;
            continue;
        }
        if (tokens.empty() || tokens.back().count > 0)
            tokens.push_back({});
        tokens.back().text += c;
        ++i;
    }

    for (size_t closer = 0; closer < tokens.size(); ++closer) {
        while (tokens[closer].count > 0 && tokens[closer].canClose) {
            std::optional<size_t> opener;
            // Walks back to the nearest row of the same marker that can still open; without one
            // the closer stays as text unless it opens a later pair.
            for (size_t k = closer; k-- > 0;) {
                if (tokens[k].count > 0 && tokens[k].canOpen && tokens[k].marker == tokens[closer].marker) {
                    opener = k;
                    break;
                }
            }
            if (!opener)
                break;
            // "***a***" is paired twice: first two markers from each side, which makes the text
            // strong, then the one left over. Every round uses up at least one marker, so the loop
            // ends.
            const int use = tokens[*opener].count >= 2 && tokens[closer].count >= 2 ? 2 : 1;
            tokens[*opener].count -= use;
            tokens[closer].count -= use;
            tokens[*opener].text.chop(use);
            tokens[closer].text.chop(use);
            // Markers caught inside a pair lose their say, so pairs cannot cross: "*a _b* c_"
            // becomes "a _b c_".
            for (size_t k = *opener + 1; k < closer; ++k) {
                if (use == 2)
                    tokens[k].strong = true;
                // Unmatched markers inside a matched pair stay as text.
                if (tokens[k].count > 0)
                    tokens[k].canOpen = tokens[k].canClose = false;
            }
        }
    }

    std::vector<Run> runs;
    for (const Token &token : tokens) {
        if (token.text.isEmpty())
            continue;
        // Neighbours of equal weight are merged, so a removed marker leaves no seam in the
        // shaping.
        if (!runs.empty() && runs.back().strong == token.strong)
            runs.back().text += token.text;
        else
            runs.push_back({ token.text, token.strong });
    }
    if (runs.empty())
        runs.push_back({ QString(), false });
    return runs;
}

// With ligatures off, "ffi" comes back with two non-joiners between its three letters. The text is
// walked by whole code points, so surrogate pairs are not split.
QString TextTextureFactory::applyLigatureSetting(const QString &text, bool enabled)
{
    if (enabled || text.size() < 2)
        return text;
    QString result;
    result.reserve(text.size() * 2);
    // The character before a run of combining marks stands for its whole cluster.
    char32_t previous = 0;
    for (const char32_t c : text.toUcs4()) {
        const bool mark = QChar::isMark(c);
        if (!mark && previous && takesNonJoiner(previous) && takesNonJoiner(c))
            result += zeroWidthNonJoiner;
        result += QString::fromUcs4(&c, 1);
        if (!mark)
            previous = c;
    }
    return result;
}

// Covers a stroke of width `c` with circles of stamps. For a width of 8 the step is 1 and the full
// count 56, giving radii 0 to 8; the outermost ring has 56 samples and the inner ones fewer, but
// at least 36.
std::vector<TextTextureFactory::StrokeRing> TextTextureFactory::strokeRings(double c)
{
    // Written this way round so that a NaN width also gives no rings.
    if (!(c > 0))
        return {};
    const double twoPi = 2 * std::numbers::pi;
    // One ring is enough for a thin stroke.
    if (c <= 1.25)
        return { { c, std::max(int(std::ceil(twoPi * c / 0.8)), 32) } };
    double e = std::max(0.125 * c, 0.8);
    int h = std::clamp(int(std::ceil(twoPi * c / 0.9)), 36, 256);
    int m = int(std::ceil(c / e));
    // Limits the number of stamps, since each one draws the whole layer. At a width of 40, 8 steps
    // of 256 samples make 2048: the step grows from 5 to 6.4, which leaves 7 steps, and the
    // samples drop to 1600 / 7, that is 228.
    if (m * h > 1600) {
        e = e * (m * h) / 1600.0;
        m = int(std::ceil(c / e));
        if (m * h > 1600)
            h = m >= 45 ? 36 : 1600 / m;
    }
    std::vector<StrokeRing> rings;
    for (int k = 0;; ++k) {
        const double r = k * e;
        // The tolerance keeps the last ring when rounding puts its radius a hair above the width.
        if (r > c + 0.0001)
            break;
        rings.push_back({ r, std::max(int(std::round(std::max(r / c, 0.5) * h)), 36) });
    }
    return rings;
}

namespace {

// The descriptor laid out at (x, y) in the given width, as drawText() draws it.
struct PlacedText {
    Layout layout;
    std::optional<QRectF> plate;
    // The point the text layout is drawn at; `used` is relative to it.
    QPointF origin;
};

// The order matters: fitting sets the font size, the line metrics depend on that size, and cutting
// measures at it. Positions are in layout units, with `y` the top of the block.
PlacedText placeText(const TextMeshDescriptor &d, double x, double y, double width)
{
    std::vector<TextTextureFactory::Run> runs = TextTextureFactory::makeAttributedText(d.string);
    const QString family = TextTextureFactory::effectiveFamily(d.fontFamily);
    Fonts fonts { family, d.weight, d.isItalic, d.sizePt };
    if (d.scaleToSingleLine)
        fitOnOneLine(runs, fonts, d, width);
    const LineMetrics line = lineMetrics(fonts, d);

    if (d.scaleToSingleLine)
        runs = truncatedAtTail(runs, fonts, d, std::max(width, 1.0));
    PlacedText placed { layOut(runs, fonts, d, width, line.height, line.baselineOffset, d.scaleToSingleLine), {}, {} };
    const QRectF used = placed.layout.used;

    const double top = y + line.centring - line.topAdjustment;
    double padTop = 0;
    if (d.backgroundStyle) {
        const double hPad = std::visit([](const auto &s) { return s.hPad; }, d.backgroundStyle->value);
        const double vPad = std::visit([](const auto &s) { return s.vPad; }, d.backgroundStyle->value);
        // The plate keeps the top of the block and the text moves down inside it. For text at 100,
        // 200 wide and 60 high, with paddings of 16 and 8, the plate starts at 84, is 232 by 76,
        // and the text sits 8 lower. The side padding may reach outside the frame.
        placed.plate = QRectF(x + used.left() - hPad, top, used.width() + 2 * hPad, used.height() + 2 * vPad);
        padTop = vPad;
    }
    placed.origin = QPointF(x, top + padTop);
    return placed;
}

} // namespace

// Returns the text with its stroke outset, without plate or shadows. The plate only helps decide
// whether anything is drawn, and the tests follow those in drawTextLayer(), so both give nothing
// in the same cases on an unscaled painter.
QRectF TextTextureFactory::measureText(const TextMeshDescriptor &d, double x, double y, double width)
{
    const PlacedText placed = placeText(d, x, y, width);
    const QRectF used = placed.layout.used;
    QRectF logical = used.translated(placed.origin);
    if (placed.plate)
        logical = logical.united(*placed.plate);
    if (logical.isEmpty() && !placed.plate)
        return {};
    // As drawText() on an unscaled painter, which draws nothing into an empty area.
    const double reach = decorationReach(d);
    if (logical.adjusted(-reach, -reach, reach, reach).toAlignedRect().isEmpty())
        return {};
    return textBounds(QRectF(placed.origin + used.topLeft(), used.size()), d);
}

// Measured at the descriptor's full size, without the shrinking or cutting of single-line text.
double TextTextureFactory::oneLineWidth(const TextMeshDescriptor &d)
{
    std::vector<Run> runs = makeAttributedText(d.string);
    for (Run &run : runs)
        run.text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return singleLineWidth(runs, { effectiveFamily(d.fontFamily), d.weight, d.isItalic, d.sizePt }, d);
}

// Gives the lines as shown: without emphasis markers, and with the ellipsis if the text was cut.
// Non-joiners are removed because layout may have added them.
QStringList TextTextureFactory::lineTexts(const TextMeshDescriptor &d, double width)
{
    const PlacedText placed = placeText(d, 0, 0, width);
    QStringList lines;
    const QTextLayout &text = *placed.layout.text;
    for (int i = 0; i < text.lineCount(); ++i) {
        const QTextLine line = text.lineAt(i);
        QString shown = text.text().mid(line.textStart(), line.textLength());
        shown.remove(zeroWidthNonJoiner);
        shown.remove(QChar(QChar::LineSeparator));
        lines << shown;
    }
    return lines;
}

TextTextureFactory::Layer TextTextureFactory::drawTextLayer(
    const TextMeshDescriptor &d, const QTransform &toDevice, double x, double y, double width)
{
    const PlacedText placed = placeText(d, x, y, width);
    const Layout &layout = placed.layout;
    const QRectF used = layout.used;
    const std::optional<QRectF> &plate = placed.plate;
    const QPointF origin = placed.origin;

    // Decorations are drawn in device pixels into one layer, which the painter's
    // opacity then applies to once.
    QRectF logical = used.translated(origin);
    if (plate)
        logical = logical.united(*plate);
    if (logical.isEmpty() && !plate)
        return {};
    const double reach = decorationReach(d);
    // The reach is added after mapping, because stroke widths and shadow offsets are device pixels
    // and do not scale with the text.
    const QRect area = toDevice.mapRect(logical).adjusted(-reach, -reach, reach, reach).toAlignedRect();
    if (area.isEmpty())
        return {};
    // Qt applies the left factor first: the text is brought to device pixels, then shifted so that
    // the corner of the area becomes pixel (0, 0) of the layer.
    const QTransform layerTransform = toDevice * QTransform::fromTranslate(-area.left(), -area.top());
    const QRectF bounds = textBounds(QRectF(origin + used.topLeft(), used.size()), d);

    const QImage glyphs = glyphPicture(*layout.text, origin, area.size(), layerTransform);
    // Tinted over nothing, the glyphs alone are the layer, to the byte.
    if (!plate && d.textShadows.empty() && d.textStrokes.empty())
        return { colorizeCoverage(glyphs, d.color, d.color.a), area.topLeft(), bounds };
    const QImage coverage = alphaCoverage(glyphs);

    QImage layer = recycledPicture(area.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter out(&layer);
    out.setRenderHint(QPainter::SmoothPixmapTransform);
    // Painted from the bottom up: plate, shadows, strokes, then the fill over the inner half of
    // the strokes.
    if (plate)
        drawPlate(out, *d.backgroundStyle, *plate, area.size(), layerTransform);
    drawShadows(out, coverage, d);
    drawStrokes(out, coverage, d, area.size());
    drawTinted(out, coverage, d.color, {});
    // The painter must let go of the layer before it is moved out.
    out.end();

    return { std::move(layer), area.topLeft(), bounds };
}

namespace {

// Everything but `layer` is the key and is compared exactly, so a text moved by a fraction of a
// unit is drawn anew.
struct CachedTextLayer {
    TextMeshDescriptor descriptor;
    QTransform toDevice;
    double x = 0;
    double y = 0;
    double width = 0;
    TextTextureFactory::Layer layer;
};

struct TextLayerCacheStore {
    std::mutex lock;
    // Newest first.
    std::vector<CachedTextLayer> entries;
    // The sum of the entries' picture sizes; whatever adds or removes an entry has to adjust it.
    qint64 bytes = 0;
};

TextLayerCacheStore &textLayerCacheStore()
{
    static TextLayerCacheStore store;
    return store;
}

// A text that draws nothing has a null picture and counts 0 bytes, so only the limit on the number
// of entries bounds those.
qint64 textLayerBytes(const TextTextureFactory::Layer &layer)
{
    return layer.image.sizeInBytes();
}

} // namespace

TextTextureFactory::Layer TextTextureFactory::cachedTextLayer(
    const TextMeshDescriptor &d, const QTransform &toDevice, double x, double y, double width)
{
    TextLayerCacheStore &store = textLayerCacheStore();
    {
        const std::lock_guard guard(store.lock);
        const auto found = std::find_if(store.entries.begin(), store.entries.end(), [&](const CachedTextLayer &e) {
            // The plain numbers come first, so most mismatches are found before strings are
            // compared.
            return e.x == x && e.y == y && e.width == width && e.toDevice == toDevice && e.descriptor == d;
        });
        if (found != store.entries.end()) {
            // Moves the hit to the front and keeps the order of the rest: a hit on C in A, B, C
            // gives C, A, B.
            std::rotate(store.entries.begin(), found, found + 1);
            return store.entries.front().layer;
        }
    }
    // Drawn without the lock, so other threads can use the cache meanwhile; two that miss on the
    // same text both draw it.
    Layer layer = drawTextLayer(d, toDevice, x, y, width);
    const qint64 bytes = textLayerBytes(layer);
    // A layer above a quarter of the byte limit is returned but not kept, as it would push out too
    // many others.
    if (bytes > maxCachedLayerBytes / 4)
        return layer;
    const std::lock_guard guard(store.lock);
    store.entries.insert(store.entries.begin(), CachedTextLayer { d, toDevice, x, y, width, layer });
    store.bytes += bytes;
    // Drops the layers unused for longest until both limits hold. The new one is at the front and
    // within a quarter of the byte limit, so that limit does not remove it.
    while (int(store.entries.size()) > maxCachedLayers || store.bytes > maxCachedLayerBytes) {
        store.bytes -= textLayerBytes(store.entries.back().layer);
        store.entries.pop_back();
    }
    return layer;
}

int TextTextureFactory::cachedLayerCount()
{
    TextLayerCacheStore &store = textLayerCacheStore();
    const std::lock_guard guard(store.lock);
    return int(store.entries.size());
}

void TextTextureFactory::clearCachedLayers()
{
    TextLayerCacheStore &store = textLayerCacheStore();
    const std::lock_guard guard(store.lock);
    store.entries.clear();
    store.bytes = 0;
}

// The layer is already in device pixels, so the transform that shaped it is reset while it is
// drawn; otherwise it would apply twice. The bounds returned are in the caller's units, and null
// when nothing was drawn.
QRectF TextTextureFactory::drawText(const TextMeshDescriptor &d, QPainter &painter, double x, double y, double width)
{
    const Layer layer = drawTextLayer(d, painter.worldTransform(), x, y, width);
    if (!layer.image.isNull()) {
        painter.save();
        painter.resetTransform();
        painter.drawImage(layer.topLeft, layer.image);
        painter.restore();
    }
    return layer.bounds;
}
