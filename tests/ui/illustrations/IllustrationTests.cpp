/*
 * Tests the timing functions behind the animated illustrations, then the scenes drawn with them.
 * The timing functions take a time in seconds and a still flag and return a pose, so they are
 * checked as plain numbers over a six-second cycle. Scenes are drawn by an IllustrationView at a
 * chosen second, and the resulting images are compared with each other, mostly with the one at 0
 * s. Tests that expect movement hold a MotionAllowed for as long as they draw, so the machine's
 * own motion setting cannot decide the result.
 */
#include "tests/support/ScopedServices.h"
#include "ui/UiServices.h"
#include "ui/illustrations/CaptureIllustration.h"
#include "ui/illustrations/IlloTimeline.h"
#include "ui/illustrations/IllustrationView.h"
#include "ui/illustrations/TranslateIllustration.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Illo;

namespace {

constexpr double tolerance = 1e-6;

// Reports each part of the pose separately with its time, so one failing row shows all that is
// off.
void expectPose(const FlyPose &pose, const FlyPose &expected, double at)
{
    EXPECT_NEAR(pose.x, expected.x, tolerance) << "at " << at;
    EXPECT_NEAR(pose.y, expected.y, tolerance) << "at " << at;
    EXPECT_NEAR(pose.scale, expected.scale, tolerance) << "at " << at;
    EXPECT_NEAR(pose.opacity, expected.opacity, tolerance) << "at " << at;
}

TEST(IlloTimeline, AFlightRestsFadesJumpsBackFliesAndBouncesOnItsCycle)
{
    // Poses are offsets from the start point: from 10, 40 to 110, 20 gives 100, -20 at the
    // landing. The last two values are the landing scale and the height of the arc's top.
    const Fly fly { QPointF(10, 40), QPointF(110, 20), 2, -30 };
    const double dx = 100, dy = -20, s = 2;
    struct Row {
        double at;
        FlyPose pose;
    };
    // The rows sit on the borders between phases, where the pose is exact. The headline rests at
    // its target until 1.08 s, has faded by 1.44, is back at the start unseen at 1.5 and full
    // there at 2.04. It arrives at 3.84 with scale 1 + 0.115 * (2 - 1) = 1.115, overshoots to
    // 2.12, dips to 1.956 and rests at 2.
    for (const Row &row : {
             Row { 0, { dx, dy, s, 1 } }, Row { 1.08, { dx, dy, s, 1 } }, Row { 1.44, { dx, dy, s, 0 } },
             Row { 1.5, { 0, 0, 0.85, 0 } }, Row { 2.04, { 0, 0, 1.0, 1 } },
             Row { 3.84, { dx, dy, 1 + 0.115 * (s - 1), 1 } }, Row { 4.32, { dx, dy, 1.06 * s, 1 } },
             Row { 4.74, { dx, dy, 0.978 * s, 1 } }, Row { 5.16, { dx, dy, s, 1 } },
             Row { 6.0 + 1.5, { 0, 0, 0.85, 0 } }, // the next cycle repeats it
         }) {
        expectPose(flyPose(fly, row.at, false), row.pose, row.at);
    }
    // Mid-flight only the arc's top is fixed; x is on its way.
    const FlyPose top = flyPose(fly, 2.94, false);
    EXPECT_NEAR(top.y, -30, tolerance);
    EXPECT_GT(top.x, 0);
    EXPECT_LT(top.x, dx);
}

TEST(IlloTimeline, StillPartsShowTheirFinishedPicture)
{
    const Fly fly { QPointF(0, 0), QPointF(30, 10), 1.5, -8 };
    // The times fall in different phases of the moving cycle, yet the still pose has to be the
    // landed one at each of them.
    for (const double at : { 0.0, 1.5, 2.5, 4.0 }) {
        expectPose(flyPose(fly, at, true), { 30, 10, 1.5, 1 }, at);
        EXPECT_EQ(appearPose(0.66, 0.72, at, true), (AppearPose { 1, 1 }));
        EXPECT_EQ(pressScale(at, true), 1);
    }
}

TEST(IlloTimeline, AFlightInPlaceStillFadesRisesAndFalls)
{
    // With equal ends there is no sideways travel, so the arc, the fade and the bounce must not be
    // derived from the distance.
    const Fly fly { QPointF(5, 5), QPointF(5, 5), 1, -10 };
    EXPECT_NEAR(flyPose(fly, 1.44, false).opacity, 0, tolerance);
    EXPECT_NEAR(flyPose(fly, 2.94, false).y, -10, tolerance);
    EXPECT_NEAR(flyPose(fly, 3.84, false).y, 0, tolerance);
    EXPECT_NEAR(flyPose(fly, 4.32, false).scale, 1.06, tolerance);
}

TEST(IlloTimeline, AppearHidesUntilItsMomentAndPressPulsesOnce)
{
    struct Row {
        double at;
        AppearPose appear;
        double press;
    };
    // The window 0.66 to 0.72 is a share of the six-second cycle: 3.96 s to 4.32 s. Content from
    // the last round stays until 1.08 s, is gone by 1.5 and remains hidden up to 3.96. The press
    // is down to 0.9 at 1.5 s and back at 1 by 1.86, which the last row checks one cycle later.
    for (const Row &row : {
             Row { 0, { 1, 1 }, 1 },
             Row { 1.08, { 1, 1 }, 1 },
             Row { 1.5, { 0, 0.85 }, 0.9 },
             Row { 3.0, { 0, 0.85 }, 1 },
             Row { 3.96, { 0, 0.85 }, 1 },
             Row { 4.32, { 1, 1 }, 1 },
             Row { 6.0 + 1.86, { 0, 0.85 }, 1 },
         }) {
        const AppearPose appear = appearPose(0.66, 0.72, row.at, false);
        EXPECT_NEAR(appear.opacity, row.appear.opacity, tolerance) << row.at;
        EXPECT_NEAR(appear.scale, row.appear.scale, tolerance) << row.at;
        EXPECT_NEAR(pressScale(row.at, false), row.press, tolerance) << row.at;
    }
    // Between the moments the content is on its way back.
    const AppearPose coming = appearPose(0.66, 0.72, 4.14, false);
    EXPECT_GT(coming.opacity, 0);
    EXPECT_LT(coming.opacity, 1);
}

TEST(IlloTimeline, TheCurvesRunFromZeroToOneWithoutTurningBack)
{
    for (const Ease curve : { Ease::linear, Ease::flight, Ease::rise, Ease::fall, Ease::settle }) {
        // The ends are compared exactly, because a part has to start and land on its position with
        // no remainder.
        EXPECT_EQ(eased(curve, 0), 0);
        EXPECT_EQ(eased(curve, 1), 1);
        double last = 0;
        for (int step = 1; step <= 50; ++step) {
            const double value = eased(curve, step / 50.0);
            // The tiny slack forgives rounding only; a real step backwards fails.
            EXPECT_GE(value, last - 1e-9) << int(curve) << " at " << step;
            last = value;
        }
    }
    EXPECT_NEAR(eased(Ease::linear, 0.3), 0.3, tolerance);
    // The settle curve is well past half-way at half the time.
    EXPECT_GT(eased(Ease::settle, 0.5), 0.8);
}

TEST(IlloStage, TheDotGridIsFixedToSceneSpace)
{
    // Dots lie 14 apart starting at 7, so 56 units hold 7, 21, 35 and 49 in each direction: 16
    // dots. A crop from 46, 10 therefore begins at 49, 21 and does not restart the grid at its own
    // corner.
    EXPECT_EQ(dotCentres(QRectF(0, 0, 56, 56)).size(), 16);
    const auto cropped = dotCentres(QRectF(46, 10, 248, 124));
    ASSERT_FALSE(cropped.isEmpty());
    EXPECT_EQ(cropped.front(), QPointF(49, 21));
    // A row and a column exactly on the view box's edges are drawn.
    const auto edge = dotCentres(QRectF(0, 0, 49, 49));
    EXPECT_EQ(edge.back(), QPointF(49, 49));
}

TEST(IlloStage, FitsTheViewBoxAspectInsideWhatItIsOffered)
{
    const Stage banner = Stage::banner(QRectF(0, 0, 340, 170));
    // The box is 2 : 1. In 680 × 1000 the width limits it and gives 680 × 340; in 680 × 100 the
    // height does and gives 200 × 100.
    EXPECT_EQ(banner.fittedSize(QSizeF(680, 1000)), QSizeF(680, 340));
    EXPECT_EQ(banner.fittedSize(QSizeF(680, 100)), QSizeF(200, 100));
    EXPECT_EQ(Stage::small().fittedSize(QSizeF(56, 80)), QSizeF(56, 56));
}

// A scene's picture in a view of its own, at a time into its cycle.
template <typename Scene> QImage picture(Scene scene, QSize size, double seconds)
{
    // The view owns a heap copy of the scene, so the caller can go on changing its own and draw it
    // again.
    IllustrationView view(std::make_unique<Scene>(scene), size);
    return view.render(seconds);
}

struct MotionAllowed {
    ScopedServices<UiServices> ui { [](UiServices &s) { s.reduceMotion = [] { return false; }; } };
};

TEST(TranslateIllustration, TheSquareHasRoundCornersAndMovesOnlyWhenAnimated)
{
    MotionAllowed motion;
    TranslateIllustration square;
    const QImage rest = picture(square, { 56, 56 }, 0);
    EXPECT_EQ(rest.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(rest.pixelColor(55, 55).alpha(), 0);
    EXPECT_EQ(rest.pixelColor(28, 28).alpha(), 255);
    // At 1.5 s the flown headline is hidden at the source.
    EXPECT_NE(picture(square, { 56, 56 }, 1.5), rest);

    TranslateIllustration icon = square;
    // Each variant changes one field of the same square. The icon and the unanimated scene must
    // match the resting picture even at 1.5 s, where the square differs, and spacing must have no
    // effect on a square.
    icon.presentation = IllustrationScene::Presentation::icon;
    EXPECT_EQ(picture(icon, { 56, 56 }, 1.5), rest);
    TranslateIllustration still = square;
    still.animated = false;
    EXPECT_EQ(picture(still, { 56, 56 }, 1.5), rest);
    TranslateIllustration spaced = square;
    spaced.spacing = 300;
    EXPECT_EQ(picture(spaced, { 56, 56 }, 0), rest);
}

TEST(TranslateIllustration, TheBannerHeadlineLandsOnTheUntranslatedPhone)
{
    TranslateIllustration banner;
    banner.presentation = IllustrationScene::Presentation::banner;
    EXPECT_EQ(banner.flight().to, QPointF(139 + 74 + 9, 46));
    // Without spacing both ends of the flight coincide, the in-place case that the timeline test
    // covers.
    banner.spacing = 0;
    EXPECT_EQ(banner.flight().from, banner.flight().to);
    banner.cropped = true;
    EXPECT_EQ(banner.stage().viewBox, QRectF(46, 10, 248, 124));
}

TEST(CaptureIllustration, ReducedMotionAndIconsHoldTheFinishedPicture)
{
    CaptureIllustration square;
    {
        MotionAllowed motion;
        const QImage rest = picture(square, { 56, 56 }, 0);
        EXPECT_NE(picture(square, { 56, 56 }, 1.5), rest);
        CaptureIllustration icon = square;
        icon.presentation = IllustrationScene::Presentation::icon;
        EXPECT_EQ(picture(icon, { 56, 56 }, 1.5), rest);
    }
    ScopedServices<UiServices> reduced { [](UiServices &s) { s.reduceMotion = [] { return true; }; } };
    EXPECT_EQ(picture(square, { 56, 56 }, 1.5), picture(square, { 56, 56 }, 0));
}

TEST(CaptureIllustration, WithoutPressTheToolNeverPulses)
{
    MotionAllowed motion;
    CaptureIllustration banner;
    banner.presentation = IllustrationScene::Presentation::banner;
    banner.press = false;
    // At 1.5 s the tile is hidden either way, so only the tool could differ from 1.45 s.
    const QImage withoutPress = picture(banner, { 340, 170 }, 1.5);
    banner.press = true;
    const QImage pressed = picture(banner, { 340, 170 }, 1.5);
    EXPECT_NE(pressed, withoutPress);
    // The tool's area near the bottom edge. Everything above y = 140 has to be identical, so the
    // press may change nothing but the tool.
    const QRect tool(55, 145, 40, 13);
    EXPECT_EQ(pressed.copy(0, 0, 340, 140), withoutPress.copy(0, 0, 340, 140));
    EXPECT_NE(pressed.copy(tool), withoutPress.copy(tool));
}

TEST(IllustrationView, RunsOnlyWhileShownAndMotionIsWanted)
{
    MotionAllowed motion;
    IllustrationView view(std::make_unique<CaptureIllustration>(), { 56, 56 });
    EXPECT_FALSE(view.isRunning());
    view.show();
    EXPECT_TRUE(view.isRunning());
    // The cast holds because the view was built with a CaptureIllustration. After each change to
    // the scene, sceneChanged() is called so that the view decides anew whether to run.
    static_cast<CaptureIllustration &>(view.scene()).animated = false;
    view.sceneChanged();
    EXPECT_FALSE(view.isRunning());
    static_cast<CaptureIllustration &>(view.scene()).animated = true;
    view.sceneChanged();
    EXPECT_TRUE(view.isRunning());
    view.hide();
    EXPECT_FALSE(view.isRunning());
    EXPECT_EQ(view.focusPolicy(), Qt::NoFocus);
}

// Every scene draws in each presentation; GLIMMET_GRABS_DIR=docs/grabs/illustrations keeps the
// pictures for review.
TEST(Illustrations, PicturesForReview)
{
    QTemporaryDir scratch;
    // Without the variable the pictures go to a temporary folder that is removed when the test
    // ends.
    const QString folder
        = qEnvironmentVariableIsEmpty("GLIMMET_GRABS_DIR") ? scratch.path() : qEnvironmentVariable("GLIMMET_GRABS_DIR");
    QDir().mkpath(folder);
    const auto keep = [&folder](const QImage &image, const char *name) {
        // Every second pixel in both directions is a quarter of the image, so the limit of a
        // fortieth asks for about a tenth of the samples: more than 5780 of 57800 at 680 × 340.
        // This catches a scene that draws nothing or almost nothing.
        int drawn = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                drawn += image.pixelColor(x, y).alpha() > 0;
        EXPECT_GT(drawn, image.width() * image.height() / 40) << name;
        EXPECT_TRUE(image.save(folder + "/" + name + ".png")) << name;
    };
    TranslateIllustration translate;
    translate.presentation = IllustrationScene::Presentation::banner;
    CaptureIllustration capture;
    capture.presentation = IllustrationScene::Presentation::banner;
    keep(picture(translate, { 680, 340 }, 3.0), "translate-banner");
    keep(picture(TranslateIllustration {}, { 112, 112 }, 0), "translate-square");
    keep(picture(capture, { 680, 340 }, 3.0), "capture-banner");
    keep(picture(CaptureIllustration {}, { 112, 112 }, 0), "capture-square");
}

} // namespace
