/*
 * Draws short texts through TextTextureFactory onto transparent images, then checks both the
 * rectangle it returns and the pixels it left. In the drawing tests a descriptor is built and
 * adjusted, painted by draw, and its image boiled down to a bounding box by inked, while
 * naturalLine supplies the expected line heights. The tests of stroke rings, emphasis markers,
 * ligatures and fonts call the factory's static functions directly and compare values. The last
 * test holds measureText to the rectangle that drawText returns. Tests share no state, but the
 * expected numbers hold only while descriptor and naturalLine use the same font family.
 */
#include "render/overlay/TextTextureFactory.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

// Gives each test a plain starting style, so that it sets only the fields it is about. Changing
// the family here means changing it in naturalLine too, or the expected heights no longer match.
TextMeshDescriptor descriptor(QString string, double size = 20)
{
    TextMeshDescriptor d;
    d.string = std::move(string);
    d.fontFamily = QStringLiteral("DejaVu Sans");
    d.sizePt = size;
    d.color = Color::black();
    return d;
}

// The pixels and the rectangle reported for them. Tests compare the two directly, which works
// because those reading rect draw at scale 1, where a point is a pixel.
struct Drawn {
    QImage image;
    QRectF rect;
};

// Draws at (x, y) with the given width on a transparent canvas; one point is `scale` pixels.
Drawn draw(
    const TextMeshDescriptor &d, double x, double y, double width, QSize canvas = QSize(300, 200), double scale = 1)
{
    Drawn drawn { QImage(canvas, QImage::Format_ARGB32_Premultiplied), {} };
    // A new QImage holds uninitialised memory, and inked counts any alpha above 0 as ink, so the
    // canvas has to be cleared first.
    drawn.image.fill(Qt::transparent);
    QPainter painter(&drawn.image);
    painter.scale(scale, scale);
    drawn.rect = TextTextureFactory::drawText(d, painter, x, y, width);
    return drawn;
}

// The height one unscaled line should take, worked out from font metrics and not from the layout
// under test. Leading is counted once per line, so three lines are expected to take three times
// this.
double naturalLine(double size)
{
    // The metrics are taken for a device of 72 dots per inch, where a point is a pixel: 72 /
    // 0.0254 rounds to 2835 dots per metre. At 96 dots per inch a 20 point font would measure as
    // about 26.7 pixels.
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    device.setDotsPerMeterX(int(std::lround(72 / 0.0254)));
    device.setDotsPerMeterY(int(std::lround(72 / 0.0254)));
    const QFontMetricsF metrics(
        TextTextureFactory::resolveFont("DejaVu Sans", FontWeight::regular, false, size), &device);
    return metrics.leading() + metrics.ascent() + metrics.descent();
}

// The bounding box of pixels with any coverage.
QRect inked(
    const QImage &image, std::function<bool(QColor)> match = [](QColor c) { return c.alpha() > 0; })
{
    // Starts null, and uniting a null rectangle with a pixel gives that pixel, so the origin is
    // not drawn in by mistake. With no match the result stays null. As in any QRect, right and
    // bottom are the last matching pixels, not one past them.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (match(image.pixelColor(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST(TextTexture, AlignmentPlacesTheLineBetweenTheInsets)
{
    struct Case {
        VXHorizontalAlignment alignment;
        double expectedCentre;
    };
    const double x = 20;
    const double width = 200;
    TextMeshDescriptor d = descriptor("Hi");
    // The returned rectangle reaches 2 beyond the text on each side, hence the 4 taken off here
    // and in later tests. Only the width is used, so this draw's alignment does not matter.
    const double lineWidth = draw(d, x, 10, width).rect.width() - 4;
    for (const auto [alignment, centre] : { Case { VXHorizontalAlignment::leading, x + lineWidth / 2 },
             Case { VXHorizontalAlignment::center, x + width / 2 },
             Case { VXHorizontalAlignment::trailing, x + width - lineWidth / 2 } }) {
        d.horizontalAlignment = alignment;
        const Drawn drawn = draw(d, x, 10, width);
        EXPECT_NEAR(drawn.rect.center().x(), centre, 1.0) << toString(alignment).toStdString();
        // Looser than the check above because ink is not the advance width: the space beside the
        // glyphs shifts the ink's centre a little.
        EXPECT_NEAR(inked(drawn.image).center().x(), centre, 3.0) << toString(alignment).toStdString();
    }
}

TEST(TextTexture, ReturnedRectIsTheUsedRectOutsetForStrokes)
{
    TextMeshDescriptor d = descriptor("Line");
    d.horizontalAlignment = VXHorizontalAlignment::leading;
    const QRectF plain = draw(d, 10, 20, 250).rect;
    EXPECT_NEAR(plain.left(), 10 - 2, 0.5);
    EXPECT_NEAR(plain.top(), 20 - 2, 0.01);
    EXPECT_NEAR(plain.height(), naturalLine(20) + 4, 0.01);

    // The rectangle grows by 3 on each side, not by 3 + 1: the top moves from 20 - 2 to 20 - 5,
    // and the width gains 6.
    d.textStrokes = { { Color::rgba(1, 0, 0), 3 }, { Color::rgba(0, 0, 1), 1 } };
    const QRectF stroked = draw(d, 10, 20, 250).rect;
    EXPECT_NEAR(stroked.top(), 20 - 5, 0.01);
    EXPECT_NEAR(stroked.width(), plain.width() + 6, 0.01);

    // Empty text gives a null rectangle, not one of 4 by 4 made from the outset alone.
    EXPECT_TRUE(draw(descriptor(""), 0, 0, 100).rect.isNull());
}

TEST(TextTexture, LineHeights)
{
    const double natural = naturalLine(20);
    struct Case {
        double multiple;
        double expectedLine;
    };
    // The last case shows the lower limit: a hundredth of a 20 point line is less than 1, so each
    // line counts as 1 and the three lines make 3.
    for (const auto [multiple, line] : { Case { 1, natural }, Case { 1.5, natural * 1.5 }, Case { 0.01, 1 } }) {
        TextMeshDescriptor d = descriptor("A\nB\nC");
        d.lineSpacingMultiple = multiple;
        EXPECT_NEAR(draw(d, 0, 0, 250).rect.height() - 4, 3 * line, 0.01) << multiple;
    }

    // Top-anchored with multiple 2 draws one natural line higher.
    TextMeshDescriptor tall = descriptor("A");
    tall.lineSpacingMultiple = 2;
    // Drawn at 80 so that the anchored text, about one line higher, still lies inside the canvas
    // and its ink is not cut.
    const QRect normalInk = inked(draw(tall, 0, 80, 250).image);
    tall.usesTopAnchoredLineHeight = true;
    const QRect anchoredInk = inked(draw(tall, 0, 80, 250).image);
    EXPECT_NEAR(normalInk.top() - anchoredInk.top(), natural, 1.5);
}

TEST(TextTexture, WrapsWithinTheWidthAndShrinksToOneLine)
{
    TextMeshDescriptor d = descriptor("one two three four five six");
    // The room is wider than the 300 pixel canvas, which does no harm because only the rectangle
    // is read, not the pixels.
    const double singleWidth = draw(d, 0, 0, 1000).rect.width() - 4;
    const Drawn wrapped = draw(d, 0, 0, singleWidth / 2 + 10);
    EXPECT_GT(wrapped.rect.height() - 4, 1.5 * naturalLine(20));
    EXPECT_LE(wrapped.rect.width() - 4, singleWidth / 2 + 10 + 0.5);

    // Twice as wide as the room: half the size, on one line, centred in the unshrunk line.
    d.scaleToSingleLine = true;
    const Drawn shrunk = draw(d, 0, 0, singleWidth / 2);
    EXPECT_NEAR(shrunk.rect.width() - 4, singleWidth / 2, 2.0);
    EXPECT_NEAR(shrunk.rect.height() - 4, naturalLine(10), 0.6);
    EXPECT_NEAR(shrunk.rect.top() + 2, (naturalLine(20) - naturalLine(10)) / 2, 0.6);

    // Line feeds become spaces.
    TextMeshDescriptor breaks = descriptor("one\ntwo");
    breaks.scaleToSingleLine = true;
    // A kept line feed would give two lines. The room of 1000 is wide enough that no shrinking
    // happens, so the height is that of a full 20 point line.
    EXPECT_NEAR(draw(breaks, 0, 0, 1000).rect.height() - 4, naturalLine(20), 0.01);

    // Never below 8 points: far too wide text is cut at the tail.
    TextMeshDescriptor huge = descriptor(QString(60, QLatin1Char('W')), 40);
    huge.scaleToSingleLine = true;
    // Sixty letters in 100 points leave each about 1.7 points, far less than an 8 point W needs,
    // so shrinking alone cannot make the text fit.
    const Drawn cut = draw(huge, 0, 0, 100);
    EXPECT_NEAR(cut.rect.height() - 4, naturalLine(8), 0.6);
    EXPECT_LE(cut.rect.width() - 4, 100.5);
}

TEST(TextTexture, BackgroundPlatesStartAtTheGivenTop)
{
    TextMeshDescriptor d = descriptor("Pill");
    d.color = Color::rgba(1, 1, 1);
    d.horizontalAlignment = VXHorizontalAlignment::leading;
    d.backgroundStyle = TextBackgroundStyle::pill({ 0, 0, 1, 1 }, 10, 6, false);
    const Drawn pill = draw(d, 40, 30, 250);
    // The text is white, so asking for little red as well as much blue picks out the plate and
    // leaves the letters out.
    const QRect plate = inked(pill.image, [](QColor c) { return c.blue() > 200 && c.red() < 50; });
    // The plate grows left of x by the 10 of padding, from 40 to 30, but its top stays at the
    // given 30. The 6 above and 6 below go into its height, pushing the text down.
    EXPECT_NEAR(plate.top(), 30, 1);
    EXPECT_NEAR(plate.height(), naturalLine(20) + 12, 1.5);
    EXPECT_NEAR(plate.left(), 30, 1.5);
    // Fully round ends: the corner pixel of the plate's box stays clear.
    EXPECT_EQ(pill.image.pixelColor(plate.left(), plate.top()).alpha(), 0);
    // The text starts vPad below the plate.
    EXPECT_NEAR(pill.rect.top() + 2, 36, 0.01);

    d.backgroundStyle = TextBackgroundStyle::roundedRect(RGBA { 0, 0, 1, 1 }, 10, 6, 0);
    const Drawn square = draw(d, 40, 30, 250);
    const QRect squarePlate = inked(square.image, [](QColor c) { return c.blue() > 200 && c.red() < 50; });
    EXPECT_EQ(square.image.pixelColor(squarePlate.left(), squarePlate.top()).blue(), 255);

    // The pill's own shadow darkens below the plate.
    d.backgroundStyle = TextBackgroundStyle::pill({ 0, 0, 1, 1 }, 10, 6, true);
    const Drawn shadowed = draw(d, 40, 30, 250);
    EXPECT_GT(shadowed.image.pixelColor(plate.center().x(), plate.bottom() + 2).alpha(), 0);
    // The same point under the shadowless pill is clear, so the alpha found above can only come
    // from the shadow.
    EXPECT_EQ(pill.image.pixelColor(plate.center().x(), plate.bottom() + 2).alpha(), 0);
}

TEST(TextTexture, StrokesAndShadowsSurroundTheGlyphs)
{
    TextMeshDescriptor d = descriptor("I", 60);
    d.horizontalAlignment = VXHorizontalAlignment::leading;
    d.color = Color::rgba(0, 0, 0);
    const QRect glyph = inked(draw(d, 50, 20, 200).image);

    d.textStrokes = { { Color::rgba(1, 0, 0), 4 } };
    const Drawn stroked = draw(d, 50, 20, 200);
    const QRect red = inked(stroked.image, [](QColor c) { return c.red() > 200 && c.alpha() > 200; });
    // A stroke of 4 reaches 4 pixels out from the glyph on either side; it is not split between
    // the inside and the outside of the outline.
    EXPECT_NEAR(red.left(), glyph.left() - 4, 1.5);
    EXPECT_NEAR(red.right(), glyph.right() + 4, 1.5);
    // The glyph itself stays on top.
    EXPECT_EQ(stroked.image.pixelColor(glyph.center()), QColor(Qt::black));

    // The strokes go first, so that the shadow's edges can be compared with the bare glyph's box
    // measured at the start.
    d.textStrokes.clear();
    d.textShadows = { { Color::rgba(0, 0, 1), 0, 10, 15 } };
    const Drawn shadowed = draw(d, 50, 20, 200);
    const QRect blue = inked(shadowed.image, [](QColor c) { return c.blue() > 200; });
    EXPECT_NEAR(blue.left(), glyph.left() + 10, 1.5);
    EXPECT_NEAR(blue.bottom(), glyph.bottom() + 15, 1.5);

    // Offsets are device pixels: at twice the scale the shadow still moves 10 pixels.
    const Drawn doubled = draw(d, 25, 10, 100, QSize(300, 200), 2);
    // At scale 2, (25, 10) with width 100 lands on the same pixels as (50, 20) with width 200.
    // Near-opaque dark pixels are the glyph, which keeps its blue shadow out of the box.
    const QRect doubledGlyph = inked(doubled.image, [](QColor c) { return c.alpha() > 200 && c.blue() < 50; });
    const QRect doubledBlue = inked(doubled.image, [](QColor c) { return c.blue() > 200; });
    // An offset that followed the painter's scale would give 20 here.
    EXPECT_NEAR(doubledBlue.right() - doubledGlyph.right(), 10, 1.5);
}

TEST(TextTexture, StrokeSampling)
{
    using Ring = TextTextureFactory::StrokeRing;
    EXPECT_TRUE(TextTextureFactory::strokeRings(0).empty());
    EXPECT_EQ(TextTextureFactory::strokeRings(1), (std::vector<Ring> { Ring { 1, 32 } }));
    const auto two = TextTextureFactory::strokeRings(2);
    ASSERT_EQ(two.size(), 3u);
    EXPECT_DOUBLE_EQ(two[1].radius, 0.8);
    EXPECT_EQ(two[0].samples, 36);
    int passes = 0;
    for (const Ring &ring : TextTextureFactory::strokeRings(80))
        passes += ring.samples;
    // Bounds the work for a wide stroke. Rings 0.8 apart with 32 samples each would already need
    // 100 × 32 = 3200 samples at radius 80, so wide strokes must be sampled more coarsely.
    EXPECT_LE(passes, 1700);
}

TEST(TextTexture, InlineEmphasis)
{
    using Run = TextTextureFactory::Run;
    // A backslash keeps a marker as text.
    EXPECT_EQ(TextTextureFactory::makeAttributedText("plain \\*text"), (std::vector<Run> { { "plain *text", false } }));
    EXPECT_EQ(TextTextureFactory::makeAttributedText("no markers \\ here"),
        (std::vector<Run> { { "no markers \\ here", false } }));
    EXPECT_EQ(TextTextureFactory::makeAttributedText("a **bold** word"),
        (std::vector<Run> { { "a ", false }, { "bold", true }, { " word", false } }));
    // Single markers are removed without making the text bold, and what they enclosed joins the
    // plain text around it in one run. Only double markers start a bold run.
    EXPECT_EQ(TextTextureFactory::makeAttributedText("__also__ *single* _one_"),
        (std::vector<Run> { { "also", true }, { " single one", false } }));
    // Underscores inside a word and an asterisk between spaces are ordinary text, so names and
    // sums survive unchanged.
    EXPECT_EQ(TextTextureFactory::makeAttributedText("snake_case_name and 2 * 3"),
        (std::vector<Run> { { "snake_case_name and 2 * 3", false } }));
    EXPECT_EQ(TextTextureFactory::makeAttributedText("**unclosed"), (std::vector<Run> { { "**unclosed", false } }));
}

TEST(TextTexture, LigaturesOffKeepTheLayout)
{
    EXPECT_EQ(TextTextureFactory::applyLigatureSetting("fi", true), QStringLiteral("fi"));
    EXPECT_EQ(TextTextureFactory::applyLigatureSetting("fi", false), QStringLiteral("f\u200Ci"));
    // Scripts that join are left to their shaping.
    const QString arabic = QStringLiteral("\u0644\u0627");
    EXPECT_EQ(TextTextureFactory::applyLigatureSetting(arabic, false), arabic);
    // No non-joiner before a combining mark.
    EXPECT_EQ(
        TextTextureFactory::applyLigatureSetting(QStringLiteral("e\u0301t"), false), QStringLiteral("e\u0301\u200Ct"));

    // Lays the text out on one line and returns how many glyphs have a visible box, with the
    // line's width. The non-joiner has no width to show and is not counted, so "fi" gives 2 when
    // its letters stay apart.
    const auto glyphs = [](const QString &text) {
        QTextLayout layout(text, TextTextureFactory::resolveFont("DejaVu Sans", FontWeight::regular, false, 40));
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        int visible = 0;
        for (const QGlyphRun &run : layout.glyphRuns())
            for (const QRectF &box : [&] {
                     QList<QRectF> boxes;
                     for (quint32 index : run.glyphIndexes())
                         boxes.append(run.rawFont().boundingRect(index));
                     return boxes;
                 }())
                visible += box.width() > 0 ? 1 : 0;
        return std::pair { visible, line.naturalTextWidth() };
    };
    EXPECT_EQ(glyphs(TextTextureFactory::applyLigatureSetting("fi", false)).first, 2);
    // Kerning still applies across the non-joiner.
    EXPECT_NEAR(
        glyphs(TextTextureFactory::applyLigatureSetting("AVAVAV", false)).second, glyphs("AVAVAV").second, 0.01);
}

TEST(TextTexture, FontResolution)
{
    const QString system = TextTextureFactory::systemFamily();
    EXPECT_FALSE(system.isEmpty());
    EXPECT_EQ(TextTextureFactory::effectiveFamily("System Default"), system);
    EXPECT_EQ(TextTextureFactory::effectiveFamily("DejaVu Serif"), QStringLiteral("DejaVu Serif"));
    // QFont keeps the family it was asked for, so the fallback is checked through QFontInfo, which
    // reports the font actually matched. The weight must survive the fallback.
    const QFont missing = TextTextureFactory::resolveFont("No Such Family 123", FontWeight::bold, false, 12);
    EXPECT_EQ(QFontInfo(missing).family(),
        QFontInfo(TextTextureFactory::resolveFont(system, FontWeight::bold, false, 12)).family());
    EXPECT_EQ(missing.weight(), QFont::Bold);
    const QFont serif = TextTextureFactory::resolveFont("DejaVu Serif", FontWeight::regular, true, 12);
    EXPECT_EQ(QFontInfo(serif).family(), QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(QFontInfo(serif).italic());
}

// The weight menu reads lightest first: Ultra Light asks for a lighter face than Thin.
TEST(TextTexture, WeightsAskForFacesInTheMenusOrder)
{
    int previous = 0;
    for (const FontWeight weight : allFontWeights) {
        const int asked = TextTextureFactory::resolveFont("DejaVu Sans", weight, false, 12).weight();
        // Strictly greater, so two menu entries may not share a weight either. Only the weight
        // asked for is tested; an installed family may have fewer faces.
        EXPECT_GT(asked, previous) << toString(weight).toStdString();
        previous = asked;
    }
}

// The editor's frame is measured without drawing; it must be the rectangle drawing returns.
TEST(TextTexture, MeasuringGivesTheRectDrawingReturns)
{
    // A name for the failure trace and a change applied to a fresh descriptor, so no style carries
    // over into the next case.
    struct Case {
        const char *name;
        std::function<void(TextMeshDescriptor &)> style;
    };
    const std::vector<Case> cases {
        { "plain", [](TextMeshDescriptor &) {} },
        { "empty", [](TextMeshDescriptor &d) { d.string.clear(); } },
        { "two lines, trailing",
            [](TextMeshDescriptor &d) {
                d.string = QStringLiteral("Plan your week\nin one glance");
                d.horizontalAlignment = VXHorizontalAlignment::trailing;
                d.lineSpacingMultiple = 0.8;
            } },
        { "wrapped",
            [](TextMeshDescriptor &d) { d.string = QStringLiteral("A longer line that wraps twice or more"); } },
        { "one line",
            [](TextMeshDescriptor &d) {
                d.string = QStringLiteral("A longer line that shrinks onto one line");
                d.scaleToSingleLine = true;
            } },
        { "stroked and shadowed",
            [](TextMeshDescriptor &d) {
                d.textStrokes = { { Color::rgba(1, 0, 0), 4 } };
                d.textShadows = { { Color::rgba(0, 0, 1), 8, 3, 5 } };
            } },
        { "pill",
            [](TextMeshDescriptor &d) {
                d.backgroundStyle = TextBackgroundStyle::pill({ 0, 0, 1, 1 }, 10, 6, false);
            } },
        { "emphasis", [](TextMeshDescriptor &d) { d.string = QStringLiteral("Some **strong** words"); } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TextMeshDescriptor d = descriptor(QStringLiteral("Headline"), 28);
        c.style(d);
        const QRectF measured = TextTextureFactory::measureText(d, 12, 30, 180);
        EXPECT_EQ(measured, draw(d, 12, 30, 180).rect);
        // Without this, two null rectangles would pass as equal: only the empty text may measure
        // as null.
        EXPECT_EQ(measured.isNull(), d.string.isEmpty());
    }
}
