/*
 * Checks the publishing screen from the outside: tests write a phase, a fraction or an outcome
 * into the sheet's state, let the event loop run, then read labels, visibility and button states
 * by object name. The sheet is the shared state, and clicks and keys flow back through it or
 * through the hooks that open() installs. Time comes from a manual clock, so an animation moves
 * when a test advances the clock and then calls advance() on the widget. Further tests take the
 * emblem's painting, the counter's text and the outline's fade on their own, without the screen.
 */
#include "appstore/VXExporterASC.h"
#include "appstore/ui/ASCPublishLoader.h"
#include "appstore/ui/AnimatedCountText.h"
#include "appstore/ui/PublishCallToAction.h"
#include "appstore/ui/VXPublishingScreen.h"
#include "platform/Clock.h"
#include "tests/support/ScopedServices.h"
#include "ui/TextStyles.h"
#include "ui/UiServices.h"

#include <QApplication>
#include <QFontInfo>
#include <QGraphicsEffect>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using Sheet = VXExporterASC;

// Through the window, so that shortcuts see the key.
void keyClick(QWidget *widget, Qt::Key key)
{
    // A top-level widget has a window handle once its native window exists; before that the events
    // go straight to the widget. sendEvent() delivers before it returns, so both events can live
    // on the stack.
    QWindow *handle = widget->window()->windowHandle();
    QObject *target = handle ? static_cast<QObject *>(handle) : widget;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}
using Loader = ASCPublishLoader;

class PublishingScreenTest : public ::testing::Test
{
protected:
    bool publishing = true;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Sheet sheet { nullptr, nullptr, { [this] { return publishing; }, [this](bool value) { publishing = value; } }, {},
        clock };
    bool reduceMotion = false;
    // The lambda reads the member when it is called, so a test can still set reduceMotion in its
    // own body.
    ScopedServices<UiServices> ui { UiServices { .reduceMotion = [this] { return reduceMotion; } } };
    qint64 stored = 42;
    QStringList actions;
    std::unique_ptr<VXPublishingScreen> screen;
    // Built before SetUp() runs, this captures the default locale of that moment, which TearDown()
    // puts back. The tests run under en_US so that the expected texts do not depend on the
    // machine.
    QLocale savedLocale;

    void SetUp() override { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }
    void TearDown() override
    {
        // The screen was given the sheet and hooks that point into the fixture, so it goes first,
        // while those are alive and the test's locale is still set.
        screen.reset();
        QLocale::setDefault(savedLocale);
    }
    // State may be written before or after this call: set earlier, it is what the screen first
    // shows; set later, it arrives as a change and needs settle() before the widgets are read.
    void open()
    {
        VXPublishingScreen::Actions hooks;
        hooks.copyStatusLog = [this] { actions << "copy"; };
        hooks.openRecoveryRecords = [this] { actions << "recovery"; };
        hooks.openAppStoreConnect = [this] { actions << "connect"; };
        hooks.uploadedDesignsCount = [this] { return stored; };
        screen = std::make_unique<VXPublishingScreen>(sheet, clock, hooks);
        screen->resize(720, 520);
        screen->show();
        QApplication::setActiveWindow(screen.get());
        settle();
    }
    static void settle() { QCoreApplication::processEvents(); }
    // findChild() gives null when no child has this name and type, so the object names are a
    // contract between the screen and these tests.
    template <typename T = QWidget> T *find(const char *name) const
    {
        return screen->findChild<T *>(QString::fromLatin1(name));
    }
    [[nodiscard]] QString text(const char *name) const { return find<QLabel>(name)->text(); }
    [[nodiscard]] bool shown(const char *name) const { return find(name)->isVisible(); }
};

TEST(PublishingScreenText, PercentRoundsHalvesUpAndTheHeadlineClampsOrHidesIt)
{
    struct Case {
        double fraction;
        int percent;
    };
    // percent() rounds and may reach 100: 0.375 is 37.5 and becomes 38, 0.995 is 99.5 and becomes
    // 100. The cap at 99 belongs to the headline, which is why the same 0.995 reads 99% below.
    for (const Case c : { Case { 0.375, 38 }, Case { 0.124, 12 }, Case { 0.005, 1 }, Case { 0.995, 100 } })
        EXPECT_EQ(VXPublishingScreen::percent(c.fraction), c.percent) << c.fraction;
    const PublishPhase rendering = PublishPhase::Rendering { "en-GB", 3, 24 };
    EXPECT_EQ(VXPublishingScreen::headline(rendering, 0.375), "38% Complete: Rendering 3 of 24 (en-GB)");
    EXPECT_EQ(VXPublishingScreen::headline(rendering, 0.995), "99% Complete: Rendering 3 of 24 (en-GB)");
    EXPECT_EQ(VXPublishingScreen::headline(rendering, std::nullopt), "Rendering 3 of 24 (en-GB)");
    EXPECT_EQ(VXPublishingScreen::headline(PublishPhase::Verifying { "de-DE" }, 0.5), "Verifying screenshots (de-DE)");
}

TEST_F(PublishingScreenTest, ARunShowsItsPhaseAndCancelsOnce)
{
    CancellationToken token;
    // The test keeps the token it hands over, so that Escape can later be seen to cancel the run's
    // own token.
    sheet.state().publishTask.replace(token);
    sheet.state().publishPhase.set(PublishPhase::Rendering { "en-GB", 3, 24 });
    sheet.state().publishFraction.set(0.375);
    open();

    EXPECT_EQ(text("publishing.headline"), "38% Complete: Rendering 3 of 24 (en-GB)");
    EXPECT_EQ(text("publishing.subtitle"), "Screenshots are cooking.");
    EXPECT_TRUE(shown("publishing.progress"));
    EXPECT_FALSE(shown("publishing.outcome"));
    EXPECT_TRUE(screen->loader()->isVisible());
    EXPECT_EQ(screen->loader()->mode(), Loader::Mode::loading);
    EXPECT_TRUE(screen->loader()->isAnimating());

    // The fraction is still 0.375, but a phase that waits on the store has no percentage in its
    // headline.
    sheet.state().publishPhase.set(PublishPhase::Processing { "en-GB", 0, 0 });
    settle();
    EXPECT_EQ(text("publishing.headline"), "Waiting for App Store Connect (en-GB)");
    EXPECT_EQ(text("publishing.subtitle"), "Your images are uploaded. Waiting for Apple to finish processing.");

    find<QPushButton>("publishing.copyLog")->click();
    EXPECT_EQ(actions, QStringList { "copy" });
    // Escape is Cancel; the first press disables it until the run ends.
    find("publishing.copyLog")->setFocus();
    keyClick(screen.get(), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(token.isCancelled());
    EXPECT_TRUE(sheet.cancelRequested());
    auto *cancel = find<QPushButton>("publishing.cancel");
    EXPECT_EQ(cancel->text(), "Cancelling\u2026");
    EXPECT_FALSE(cancel->isEnabled());
    ASSERT_EQ(sheet.statusLog().size(), 1);
    EXPECT_EQ(sheet.statusLog().back().text, "Cancelling\u2026");

    // Hidden, the emblem stops its frames.
    screen->hide();
    EXPECT_FALSE(screen->loader()->isAnimating());
}

// While App Store Connect does not answer, the phase stands still and a line under it says
// why and for how long the run keeps trying; it goes once an answer comes, and with the run.
TEST_F(PublishingScreenTest, AStoreThatDoesNotAnswerIsSaidUnderThePhase)
{
    sheet.state().publishPhase.set(PublishPhase::Verifying { "it" });
    open();
    EXPECT_FALSE(shown("publishing.connection"));
    const QString notice = "App Store Connect is not answering. The connection to 127.0.0.1 was refused. Glimmet "
                           "keeps trying for up to 2 minutes.";
    sheet.state().connectionNotice.set(notice);
    settle();
    EXPECT_TRUE(shown("publishing.connection"));
    EXPECT_EQ(text("publishing.connection"), notice);
    EXPECT_EQ(text("publishing.headline"), "Verifying screenshots (it)");
    sheet.state().connectionNotice.set(std::nullopt);
    settle();
    EXPECT_FALSE(shown("publishing.connection"));
    // Put back after being cleared, so that the last check depends on resetAfterPublish() removing
    // it.
    sheet.state().connectionNotice.set(notice);
    sheet.resetAfterPublish();
    EXPECT_FALSE(sheet.connectionNotice());
}

TEST_F(PublishingScreenTest, AFinishedRunShowsItsOutcomeAndCountsUpToTheStoredTotal)
{
    open();
    sheet.state().publishOutcome.set(Sheet::PublishOutcome { true, "Done. We're golden.", "3/3 successful", 3 });
    settle();

    EXPECT_FALSE(shown("publishing.progress"));
    // The outcome fades in.
    EXPECT_NE(find("publishing.outcome")->graphicsEffect(), nullptr);
    EXPECT_EQ(text("publishing.outcomeTitle"), "Done. We're golden.");
    EXPECT_EQ(text("publishing.outcomeMessage"), "3/3 successful");
    EXPECT_TRUE(shown("publishing.note"));
    EXPECT_TRUE(shown("publishing.counters"));
    EXPECT_TRUE(shown("publishing.openAppStoreConnect"));
    EXPECT_FALSE(shown("publishing.recoveryRecords"));
    EXPECT_FALSE(shown("publishing.warning"));
    EXPECT_EQ(screen->loader()->mode(), Loader::Mode::success);
    EXPECT_EQ(text("publishing.sessionCount"), "3");

    // The all-time counter waits 0.6 s, then climbs over 1.4 s to the stored total.
    AnimatedCountText *allTime = screen->allTimeCounter();
    EXPECT_EQ(allTime->text(), "0");
    // The sheet's tally takes the stored total at once; what climbs is the text of the counter.
    EXPECT_EQ(sheet.animatedTally(), 42);
    // At 0.5 s the wait of 0.6 s is not over. At 1.3 s the climb is 0.7 s in, half of its 1.4 s,
    // so the value lies strictly between the ends. At 2.1 s the 2.0 s in total have passed and the
    // counter rests at 42.
    clock->advanceSeconds(0.5);
    allTime->advance();
    EXPECT_EQ(allTime->text(), "0");
    clock->advanceSeconds(0.8);
    allTime->advance();
    EXPECT_GT(allTime->count(), 0);
    EXPECT_LT(allTime->count(), 42);
    clock->advanceSeconds(0.8);
    allTime->advance();
    EXPECT_EQ(allTime->text(), "42");
    EXPECT_FALSE(allTime->isAnimating());

    find<QPushButton>("publishing.openAppStoreConnect")->click();
    EXPECT_EQ(actions, QStringList { "connect" });
    // Return is Done: back to the form.
    find("publishing.outcomeCopyLog")->setFocus();
    // Done ends by clearing the publishing flag, which the fixture sees through the setter it gave
    // the sheet.
    keyClick(screen.get(), Qt::Key_Return);
    EXPECT_FALSE(publishing);
}

// The screen's texts in their styles, the sizes relative to the screen's body font.
TEST_F(PublishingScreenTest, ItsTextsWearTheirStyles)
{
    open();
    const QFont body = screen->font();
    // Expected sizes are worked out from the screen's own font, so the test holds whatever default
    // font the platform picks. The slack of 0.01 absorbs rounding in the point sizes.
    const auto size = [&body](TextStyles::Style style) { return TextStyles::scale(style) * body.pointSizeF(); };
    const auto title3 = size(TextStyles::Style::title3);
    EXPECT_NEAR(find("publishing.headline")->font().pointSizeF(), title3, 0.01);
    EXPECT_EQ(find("publishing.headline")->font().weight(), QFont::Medium);
    EXPECT_NEAR(find("publishing.subtitle")->font().pointSizeF(), size(TextStyles::Style::caption), 0.01);
    sheet.state().publishOutcome.set(Sheet::PublishOutcome { true, "Done.", "3/3 successful", 3 });
    settle();
    struct Case {
        const char *name;
        double size;
    };
    for (const Case &c : { Case { "publishing.outcomeTitle", title3 },
             Case { "publishing.outcomeMessage", size(TextStyles::Style::callout) },
             Case { "publishing.note", size(TextStyles::Style::caption) },
             Case { "publishing.counters", size(TextStyles::Style::callout) },
             Case { "publishing.sessionCount", size(TextStyles::Style::callout) } }) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(find(c.name)->font().pointSizeF(), c.size, 0.01);
    }
    EXPECT_EQ(find("publishing.sessionCount")->font().weight(), QFont::DemiBold);
    // The large buttons are as tall as Done; Recovery Records is of the regular size.
    const int done = find("publishing.done")->height();
    for (const char *name :
        { "publishing.copyLog", "publishing.cancel", "publishing.outcomeCopyLog", "publishing.openAppStoreConnect" })
        EXPECT_EQ(find(name)->minimumHeight(), done) << name;
    EXPECT_LT(find("publishing.recoveryRecords")->minimumHeight(), done);
    // Open App Store Connect's arrow is of the caption's size, not a full-sized icon.
    EXPECT_EQ(find<QPushButton>("publishing.openAppStoreConnect")->iconSize().height(),
        QFontInfo(TextStyles::font(TextStyles::Style::caption, body)).pixelSize());
}

TEST_F(PublishingScreenTest, AFailedRunShowsTheWarningAndOffersTheRecoveryRecords)
{
    // Set before open(), so the failure is what the screen shows first. The note goes with the
    // uploaded count, which is 2 here, while the counters and the App Store Connect button wait
    // for a success, and the tally stays at 0.
    sheet.state().publishOutcome.set(Sheet::PublishOutcome {
        false, "Apple Watch publish incomplete", "Verified 2 of 4 Apple Watch screenshots. 2 newly uploaded.", 2 });
    open();

    EXPECT_TRUE(shown("publishing.warning"));
    EXPECT_FALSE(screen->loader()->isVisible());
    EXPECT_FALSE(screen->loader()->isAnimating());
    EXPECT_EQ(text("publishing.outcomeTitle"), "Apple Watch publish incomplete");
    EXPECT_EQ(text("publishing.outcomeMessage"), "Verified 2 of 4 Apple Watch screenshots. 2 newly uploaded.");
    EXPECT_TRUE(shown("publishing.note"));
    EXPECT_FALSE(shown("publishing.counters"));
    EXPECT_FALSE(shown("publishing.openAppStoreConnect"));
    ASSERT_TRUE(shown("publishing.recoveryRecords"));
    find<QPushButton>("publishing.recoveryRecords")->click();
    EXPECT_EQ(actions, QStringList { "recovery" });
    EXPECT_EQ(sheet.animatedTally(), 0);

    // A success that uploaded nothing: no note, no counters, but the App Store Connect button.
    sheet.state().publishOutcome.set(Sheet::PublishOutcome { true, "Done. We're golden.", "Nothing new.", 0 });
    settle();
    EXPECT_FALSE(shown("publishing.note"));
    EXPECT_FALSE(shown("publishing.counters"));
    EXPECT_TRUE(shown("publishing.openAppStoreConnect"));
    EXPECT_FALSE(shown("publishing.recoveryRecords"));
    EXPECT_TRUE(screen->loader()->isVisible());
}

// A long outcome is shown whole: the label is as tall as its wrapped text and lies inside the screen.
TEST_F(PublishingScreenTest, ALongOutcomeMessageIsShownWhole)
{
    const QString message
        = "Placed 3 of 17 screenshots in App Store Connect. Affected locales: German, French, "
          "Japanese, Spanish (Mexico), Portuguese (Brazil) \u2026. Transferred images may still be in "
          "Asset Library. Review the Status Log for processing details and retry.";
    sheet.state().publishOutcome.set(Sheet::PublishOutcome { false, "Upload not finished", message, 3 });
    open();
    auto *label = find<QLabel>("publishing.outcomeMessage");
    ASSERT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), message);
    // heightForWidth() gives the height the wrapped text needs at the present width; a shorter
    // label would cut off its last lines.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    // The label's position is relative to its parent, so mapTo() brings it into the screen's
    // coordinates before the rectangles are compared.
    const QRect inScreen(label->mapTo(screen.get(), QPoint(0, 0)), label->size());
    EXPECT_TRUE(screen->rect().contains(inScreen)) << inScreen.y() << "+" << inScreen.height();
}

// An outcome that quotes a server's reply shows its markup as written, neither a heading nor a link.
TEST_F(PublishingScreenTest, AnOutcomeQuotingTheServerShowsItsMarkupAsWritten)
{
    const QString quoted = "Apple says: <h1 style=\"color:red\">Sign in</h1><a href=\"https://example.com\">again</a>";
    sheet.state().publishOutcome.set(Sheet::PublishOutcome { false, "<b>Upload</b> not finished", quoted, 0 });
    open();
    for (const char *name : { "publishing.outcomeTitle", "publishing.outcomeMessage" }) {
        auto *label = find<QLabel>(name);
        // QLabel's default format guesses whether a text is rich, and text() returns the raw
        // string in either case, so the format has to be checked as well as the words.
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << name;
    }
    EXPECT_EQ(text("publishing.outcomeMessage"), quoted);
}

TEST_F(PublishingScreenTest, WithReducedMotionTheEmblemIsStillAndTheCounterJumps)
{
    reduceMotion = true;
    open();
    sheet.state().publishOutcome.set(Sheet::PublishOutcome { true, "Done. We're golden.", "1/1 successful", 1 });
    settle();
    EXPECT_EQ(find("publishing.outcome")->graphicsEffect(), nullptr);
    EXPECT_TRUE(screen->loader()->isVisible());
    EXPECT_FALSE(screen->loader()->isAnimating());
    // No time has passed on the clock, yet the counter is at the stored total: the wait and the
    // climb are skipped.
    EXPECT_EQ(screen->allTimeCounter()->text(), "42");
    // Still, it is drawn: the icon tile sits in the middle of its canvas.
    const QImage frame = screen->loader()->grab().toImage();
    EXPECT_GT(qAlpha(frame.pixel(frame.width() / 2, frame.height() / 2)), 200);
}

TEST(PublishLoader, TheParticleFieldIsFixedAndTheGlowIsBlurredOnce)
{
    EXPECT_TRUE(Loader::makeParticles(0).empty());
    const auto field = Loader::makeParticles(14);
    ASSERT_EQ(field.size(), 14u);
    EXPECT_EQ(field, Loader::makeParticles(14));
    EXPECT_EQ(field[0].seed, 1);
    for (const Loader::Particle &particle : field) {
        EXPECT_GE(particle.lifetime, 3.4);
        EXPECT_LE(particle.lifetime, 5.8);
        EXPECT_GE(particle.offset, 0);
        EXPECT_LT(particle.offset, particle.lifetime);
    }
    EXPECT_DOUBLE_EQ(Loader::hash(0), 0);
    EXPECT_EQ(Loader::smoothstep(-1), 0);
    // The usual curve 3x² - 2x³ gives 0.75 - 0.25 = 0.5 in the middle; the inputs -1 and 2 show
    // that values outside 0 to 1 are clamped.
    EXPECT_EQ(Loader::smoothstep(0.5), 0.5);
    EXPECT_EQ(Loader::smoothstep(2), 1);

    // Frames at the same time are the same picture; the glow is made only once.
    Loader::Scene scene;
    scene.particles = field;
    // Times are in seconds on the scale passed to paintFrame(): 101.8 lies 1.8 s after the
    // entrance and 0.3 s after the start of the flip.
    scene.entranceStart = 100;
    scene.successFlipStart = 101.5;
    scene.mode = Loader::Mode::success;
    Loader::FrameCache cache;
    const auto paint = [&](double t) {
        QImage image(216, 216, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        Loader::paintFrame(painter, QRectF(image.rect()), scene, t, cache);
        return image;
    };
    const QImage first = paint(101.8);
    // The first paint starts from an empty cache and the second from a filled one, so equal
    // pictures show that caching changes the cost and not the result.
    EXPECT_EQ(paint(101.8), first);
    EXPECT_NE(paint(105), first);
    EXPECT_EQ(cache.glowRenders, 1);
    // Before the entrance nothing shows.
    scene.entranceStart = 200;
    scene.successFlipStart.reset();
    const QImage before = paint(199);
    EXPECT_EQ(before.pixel(108, 108), 0u);

    // The icon sharpens out of a blur as it is revealed; once revealed no blur is made.
    scene.particles.clear();
    Loader::FrameCache settled;
    // The swap leaves the cache empty. The settled frame at 260 has to come before the one at
    // 200.7, because that one leaves a blurred tile in the cache and the null check would then
    // prove nothing.
    std::swap(cache, settled);
    (void)paint(260);
    EXPECT_TRUE(cache.blurredTile.isNull());
    (void)paint(200.7);
    ASSERT_FALSE(cache.blurredTile.isNull());
    EXPECT_GT(cache.blurredTile.width(), cache.tile.width());
    // cacheKey() identifies the picture's data: the same key after a second blurred frame means
    // the picture was reused, not made again.
    const qint64 blurred = cache.blurredTile.cacheKey();
    (void)paint(200.8);
    EXPECT_EQ(cache.blurredTile.cacheKey(), blurred) << "made once per tile";
}

TEST(PublishCounter, TextRoundsHalvesAwayFromZeroAndGroupsByLocale)
{
    // A default-constructed QLocale is a copy of the current default. No fixture restores it here,
    // so the last line does, and the check in between is an EXPECT, which lets the test run on to
    // that line after a failure.
    const QLocale saved;
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    struct Case {
        double count;
        const char *text;
    };
    for (const Case c : { Case { 2.5, "3" }, Case { 2.4999, "2" }, Case { -3, "0" }, Case { 1234, "1,234" },
             Case { std::nan(""), "0" } })
        EXPECT_EQ(AnimatedCountText::countText(c.count), c.text) << c.count;
    QLocale::setDefault(saved);
}

TEST(PublishCallToActionOutline, FadesInAndOutOverAFifthOfASecond)
{
    ScopedServices<UiServices> ui { UiServices { .reduceMotion = [] { return false; } } };
    auto clock = std::make_shared<ManualClock>();
    QWidget content;
    content.resize(200, 40);
    // The content is shown because Qt sends a resize event at once to a visible widget but puts it
    // off for a hidden one, and the last geometry check follows resize() without a turn of the
    // event loop.
    content.show();
    // The content is the parent, so Qt deletes the outline together with it.
    auto *outline = new PublishCallToAction(&content, clock);
    EXPECT_EQ(outline->geometry(), content.rect());
    EXPECT_EQ(outline->outlineOpacity(), 0);
    outline->setActive(true);
    clock->advanceSeconds(0.1);
    outline->advance();
    EXPECT_GT(outline->outlineOpacity(), 0);
    EXPECT_LT(outline->outlineOpacity(), 1);
    clock->advanceSeconds(0.1);
    outline->advance();
    EXPECT_EQ(outline->outlineOpacity(), 1);
    outline->setActive(false);
    clock->advanceSeconds(0.2);
    outline->advance();
    EXPECT_EQ(outline->outlineOpacity(), 0);
    // Invisible but present, and it follows the content's size.
    content.resize(300, 50);
    EXPECT_EQ(outline->geometry(), content.rect());
    // The outline covers the whole content, so it must let clicks through to what lies below.
    EXPECT_TRUE(outline->testAttribute(Qt::WA_TransparentForMouseEvents));
}

} // namespace
