/*
 * Checks the colours of the app's chrome and the life of a tip card, from its stored closed state
 * to its painted pixels. The colour tests compare plain functions with literal RGB values. The tip
 * tests put a TipStore on a named UserDefaults, build cards from a Content struct, and read the
 * outcome back through child widgets found by object name, so those names have to change together
 * with the tests. A card learns that it was closed from the store, which is why every test that
 * uses a store resets it first.
 */
#include "platform/UserDefaults.h"
#include "ui/StudioChrome.h"
#include "ui/ThemedPaletteColor.h"
#include "ui/TipInline.h"
#include "ui/TipStore.h"

#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace StudioChrome;

TEST(StudioChromeTest, HandleColorsFollowSchemeActiveThenHovered)
{
    const auto rgb = [](int r, int g, int b) { return QColor::fromRgb(r, g, b); };
    struct Case {
        ColorScheme scheme;
        bool active;
        bool hovered;
        HandleColors expected;
    };
    // The two dark active rows differ only in hovered and expect the same three colours, so active
    // has to be decided before hovered. Without active, hovering changes the first colour alone:
    // in dark it goes from 48, 50, 54 to 66, 68, 72 while the other two stay.
    const Case cases[] = {
        { ColorScheme::dark, true, false, { rgb(227, 229, 232), rgb(37, 39, 43), rgb(245, 246, 247) } },
        { ColorScheme::dark, true, true, { rgb(227, 229, 232), rgb(37, 39, 43), rgb(245, 246, 247) } },
        { ColorScheme::light, true, true, { rgb(59, 61, 65), Qt::white, rgb(48, 50, 54) } },
        // Hovered but not active: the hover fill, not the active one.
        { ColorScheme::dark, false, true, { rgb(66, 68, 72), rgb(243, 244, 245), rgb(112, 115, 121) } },
        { ColorScheme::dark, false, false, { rgb(48, 50, 54), rgb(243, 244, 245), rgb(112, 115, 121) } },
        { ColorScheme::light, false, true, { rgb(236, 237, 239), rgb(52, 54, 58), rgb(183, 186, 191) } },
        { ColorScheme::light, false, false, { rgb(247, 247, 247), rgb(52, 54, 58), rgb(183, 186, 191) } },
    };
    for (const auto &c : cases) {
        const auto colors = handleColors(c.scheme, c.active, c.hovered);
        EXPECT_EQ(colors, c.expected) << int(c.scheme) << c.active << c.hovered;
    }
}

TEST(StudioChromeTest, FixedColoursAndSurfaces)
{
    // QColor equality compares the colour model as well as the channels, so these functions have
    // to return RGB colours; the same shade built as HSV would not match.
    EXPECT_EQ(warmInkColor(), QColor::fromRgb(46, 42, 33));
    EXPECT_EQ(lightChromeColor(), QColor::fromRgb(236, 236, 236));
    EXPECT_EQ(primaryInkColor(ColorScheme::dark), QColor::fromRgb(243, 244, 245));
    EXPECT_EQ(secondaryInkColor(ColorScheme::light), QColor::fromRgb(129, 133, 140));
    EXPECT_EQ(surfaceColor(ColorScheme::light, true), QColor(Qt::white));
    EXPECT_EQ(surfaceColor(ColorScheme::light, false), QColor(Qt::white));
    EXPECT_EQ(surfaceColor(ColorScheme::dark, true), QColor::fromRgb(36, 36, 36));
    EXPECT_EQ(chromeBackgroundFill(ColorScheme::dark, false), QColor::fromRgb(28, 28, 28));
    EXPECT_EQ(chromeBackgroundFill(ColorScheme::light, true), lightChromeColor());
    // Light with false gives no fill at all, so a caller has to handle an empty result as well as
    // a colour.
    EXPECT_FALSE(chromeBackgroundFill(ColorScheme::light, false));
    // The slack lets the alpha be kept in eight bits: 128 of 255 is 0.50196, just within 0.002 of
    // a half.
    EXPECT_NEAR(workspaceBorderColor(ColorScheme::dark, true).alphaF(), 0.5f, 0.002f);
    // 25 of 255 is an alpha of about 10 %.
    EXPECT_EQ(columnEdgeHairlineColor(ColorScheme::light).alpha(), 25);
}

TEST(TipStoreTest, AClosedTipStaysClosedUntilAPendingResetAtLaunch)
{
    UserDefaults defaults("tip-store-tests");
    TipStore tips(defaults);
    // The named defaults may still hold what an earlier run closed; the reset gives a known start.
    tips.reset();
    tips.invalidate("export.formats");
    EXPECT_TRUE(tips.isInvalidated("export.formats"));
    EXPECT_FALSE(tips.isInvalidated("device.screens"));

    // Without the flag a launch leaves the store alone.
    TipStore(defaults).applyPendingReset();
    EXPECT_TRUE(tips.isInvalidated("export.formats"));

    defaults.setValue(TipStore::pendingResetKey, true);
    // A temporary store plays the part of a new launch. The older tips object has to see its
    // effect, so the closed state must be shared through the defaults and not kept per object.
    TipStore(defaults).applyPendingReset();
    EXPECT_FALSE(tips.isInvalidated("export.formats"));
    // The reset uses up its flag; left in place, it would reopen closed tips at every launch.
    EXPECT_FALSE(defaults.contains(TipStore::pendingResetKey));
}

TEST(TipInlineTest, TheMessageAreaAndPictureSizeFollowWhatTheCardHas)
{
    using A = TipInline::MessageArea;
    using L = TipInline::LinkStyle;
    struct Case {
        bool message;
        bool url;
        L style;
        bool plain;
        A expected;
    };
    // Each row settles one decision. A link without a message shows nothing, and a message without
    // a link is plain whatever the style. With both, the arrow style wins even when plain is true;
    // the text style flows inline only when plain is true and otherwise puts the link beside the
    // message.
    const Case cases[] = {
        { false, true, L::text, true, A::none },
        { true, false, L::arrow, false, A::plain },
        { true, true, L::arrow, true, A::arrowLink },
        { true, true, L::text, true, A::inlineLink },
        { true, true, L::text, false, A::sideBySide },
    };
    for (const auto &c : cases)
        EXPECT_EQ(TipInline::messageArea(c.message, c.url, c.style, c.plain), c.expected);
    EXPECT_EQ(TipInline::imageSize(true, true), 52);
    EXPECT_EQ(TipInline::imageSize(true, false), 36);
    EXPECT_EQ(TipInline::imageSize(false, false), 28);
}

TEST(TipInlineTest, ClosingACardHidesItForGoodUntilAReset)
{
    UserDefaults defaults("tip-inline-tests");
    TipStore store(defaults);
    store.reset();
    TipInline::Content content;
    content.id = "export.formats";
    content.title = "Pick a format";
    content.message = "PNG keeps every pixel.";
    content.messagePlain = "PNG keeps every pixel.";
    content.learnMoreURL = QUrl("https://example.com/formats");
    TipInline card(content, store);
    card.show();
    EXPECT_TRUE(card.isVisible());
    // The link flows inline after the message, labelled "Learn more" by default.
    EXPECT_EQ(card.findChild<QLabel *>("tip.message")->text(),
        "PNG keeps every pixel. <a href=\"https://example.com/formats\">Learn more</a>");
    // click() emits its signal before it returns, so the next line can check the card without
    // running an event loop.
    card.findChild<QToolButton *>("tip.close")->click();
    EXPECT_FALSE(card.isVisible());
    // Both checks build a new card with the same id, so staying closed, and coming back after the
    // reset, can only be due to the store.
    EXPECT_TRUE(TipInline(content, store).isHidden());
    store.reset();
    EXPECT_FALSE(TipInline(content, store).isHidden());
}

TEST(TipInlineTest, TheArrowFormLinksTheWholeMessageAndATintedPictureTakesTheSecondaryColour)
{
    UserDefaults defaults("tip-inline-tests");
    TipStore store(defaults);
    store.reset();
    // One solid colour, so a single sample is enough to tell whether the picture was tinted.
    QPixmap red(28, 28);
    red.fill(Qt::red);
    TipInline::Content content;
    content.id = "callouts.intro";
    content.icon = red;
    content.title = "Callouts";
    content.message = "Draw attention to details.";
    content.learnMoreURL = QUrl("https://example.com/callouts");
    content.learnMoreLabel = "Learn more";
    content.linkPresentation = TipInline::LinkStyle::arrow;

    // Samples the middle of the 28 × 28 picture, away from edges that scaling could soften.
    const auto pixelOf = [](const TipInline &card) {
        return card.findChild<QLabel *>("tip.image")->pixmap().toImage().pixelColor(14, 14);
    };
    EXPECT_EQ(pixelOf(TipInline(content, store)).rgb(), QColor(Qt::red).rgb()) << "untinted keeps its own colours";

    content.tintIcon = true;
    TipInline card(content, store);
    // The expected tint is read from the card's own palette, so the test holds in a light and in a
    // dark theme.
    const QColor secondary = card.palette().color(QPalette::PlaceholderText);
    const QColor pixel = pixelOf(card);
    // Two steps of slack per channel absorb the rounding of blending the tint.
    EXPECT_NEAR(pixel.red(), secondary.red(), 2);
    EXPECT_NEAR(pixel.green(), secondary.green(), 2);
    EXPECT_NEAR(pixel.blue(), secondary.blue(), 2);

    // One link from the message's first word to the arrow, so a click anywhere on it opens the address.
    const auto *message = card.findChild<QLabel *>("tip.message");
    const QString text = message->text();
    ASSERT_TRUE(text.startsWith("<a href=\"https://example.com/callouts\"")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("</a>")) << text.toStdString();
    EXPECT_EQ(text.count("<a "), 1);
    EXPECT_TRUE(text.contains("Draw attention to details."));
    // A screen reader gets the message and the link label as plain words, without the markup of
    // the visible text.
    EXPECT_EQ(message->accessibleName(), "Draw attention to details. Learn more");
}

TEST(TipInlineTest, AMessageMeasuresAsAFreshLabelOfTheSameTextAndFontEvenWhenShownAgain)
{
    UserDefaults defaults("tip-inline-tests");
    TipStore store(defaults);
    store.reset();
    TipInline::Content content;
    content.id = "screens.folder";
    content.title = "Link a folder";
    content.message = "Point the studio at a folder of screenshots to apply them across languages and devices.";
    content.learnMoreURL = QUrl("https://example.com/folders");
    content.learnMoreLabel = "Learn more";
    content.linkPresentation = TipInline::LinkStyle::arrow;
    // The reference is a plain word-wrapped QLabel with the same text and font. Two heights are
    // packed into one number so that a single comparison covers both widths: 80 at width 120 and
    // 32 at width 400 give 800032. This stays unambiguous while heights are below 10000.
    const auto fresh = [](const QLabel &message) {
        QLabel label(message.text());
        label.setWordWrap(true);
        label.setFont(message.font());
        return label.heightForWidth(120) * 10000 + label.heightForWidth(400);
    };
    const auto measured
        = [](const QLabel &message) { return message.heightForWidth(120) * 10000 + message.heightForWidth(400); };
    // The second round builds another card from the same content, so sizes remembered from the
    // first must still be right for the second.
    for (int shown = 0; shown < 2; ++shown) {
        TipInline card(content, store);
        const auto *message = card.findChild<QLabel *>("tip.message");
        EXPECT_EQ(measured(*message), fresh(*message)) << "shown " << shown + 1;
        EXPECT_GT(message->heightForWidth(120), message->heightForWidth(400)) << "narrower wraps into more lines";
    }
    // A larger font is measured anew, not answered from the smaller one's sizes.
    TipInline card(content, store);
    auto *message = card.findChild<QLabel *>("tip.message");
    const int before = message->heightForWidth(400);
    QFont larger = message->font();
    // Doubling needs a font sized in points; pointSizeF() is -1 for one sized in pixels.
    larger.setPointSizeF(larger.pointSizeF() * 2);
    message->setFont(larger);
    EXPECT_GT(message->heightForWidth(400), before);
    EXPECT_EQ(measured(*message), fresh(*message));
}

// The card as drawn: an 18-point rounded outline of 12 % ink over its material, corners
// left clear, a round close button holding its symbol, the message in secondary ink.
TEST(TipInlineTest, TheCardIsARoundedOutlinedPanelWithARoundCloseButton)
{
    UserDefaults defaults("tip-inline-tests");
    TipStore store(defaults);
    store.reset();
    TipInline::Content content;
    content.id = "export.look";
    content.title = "Pick a format";
    content.message = "PNG keeps every pixel.";
    QWidget host;
    // The host paints a strong red, so wherever the card leaves a pixel clear the red shows in the
    // picture.
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, QColor(200, 40, 40));
    host.setPalette(palette);
    // The host owns the card and deletes it. The store is declared before the host and so outlives
    // both.
    auto *card = new TipInline(content, store, &host);
    card->setGeometry(10, 10, 300, card->sizeHint().height());
    host.resize(320, card->height() + 20);
    host.show();
    const QImage picture = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double ratio = picture.devicePixelRatio();
    // Takes positions in widget points and scales them to the picture's pixels, so the checks also
    // hold on a high-density screen.
    const auto at = [&](double x, double y) { return QColor(picture.pixel(int(x * ratio), int(y * ratio))); };
    // The rounded corner shows the window behind; the middle of the top edge is the outline.
    // (Its faint shadow may darken it a shade.)
    EXPECT_NEAR(at(11, 11).red(), 200, 12);
    EXPECT_NEAR(at(11, 11).green(), 40, 6);
    // 160 is the card's middle, 10 + 300 / 2. Half a point below the top edge falls on the
    // outline, four points below it on the material.
    const QColor edge = at(160, 10.5);
    const QColor inside = at(160, 14);
    EXPECT_NE(edge, inside);
    EXPECT_NE(inside, QColor(200, 40, 40));

    auto *close = card->findChild<QToolButton *>("tip.close");
    ASSERT_TRUE(close);
    EXPECT_EQ(close->size(), QSize(22, 22));
    EXPECT_TRUE(close->text().isEmpty());
    const QImage button = close->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double r = button.devicePixelRatio();
    // Round: its corner shows the card, inside the rim lies the circle, the centre the glyph.
    const QRgb corner = button.pixel(0, 0);
    // Middle column, two points below the top of the 22-point button: inside the circle but above
    // the glyph, which is sampled at 11, 11.
    const QRgb circle = button.pixel(int(11 * r), int(2 * r));
    EXPECT_NE(corner, circle);
    EXPECT_NE(button.pixel(int(11 * r), int(11 * r)), circle);
    const auto *message = card->findChild<QLabel *>("tip.message");
    // Compared with the scheme in force during the run, so the test does not depend on the
    // desktop's theme.
    EXPECT_EQ(message->palette().color(QPalette::WindowText),
        StudioChrome::secondaryInkColor(ThemedPaletteColor::currentScheme()));
}
