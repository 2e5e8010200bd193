// The agent, callout and linked-folder scenes: their layout numbers and what holds still.
#include "tests/support/ScopedServices.h"
#include "ui/UiServices.h"
#include "ui/illustrations/AgentIllustration.h"
#include "ui/illustrations/CalloutIllustration.h"
#include "ui/illustrations/IllustrationView.h"
#include "ui/illustrations/LinkedFolderIllustration.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Presentation = IllustrationScene::Presentation;

// Copies the scene into a view of its own and draws it at a given second, with no running clock,
// so two calls can be compared pixel by pixel.
template <typename Scene> QImage sceneAt(Scene scene, QSize size, double seconds)
{
    IllustrationView view(std::make_unique<Scene>(scene), size);
    return view.render(seconds);
}

// Hold one of these wherever a scene is expected to move; the answer to reduceMotion is then no on
// every machine.
struct MotionOn {
    ScopedServices<UiServices> ui { [](UiServices &s) { s.reduceMotion = [] { return false; }; } };
};

TEST(AgentIllustration, ThePhonesAndTheReplyFollowTheArtboardCount)
{
    struct Row {
        Presentation presentation;
        int artboards;
        int phones;
        double replyFrom;
    };
    // The banner keeps the count between one and three phones: 0 and -4 give one, 7 gives three.
    // Each phone after the first delays the reply by 0.06, from 0.78 to 0.84 to 0.90. The square
    // shows one phone whatever the count.
    for (const Row &row : { Row { Presentation::banner, 0, 1, 0.78 }, Row { Presentation::banner, -4, 1, 0.78 },
             Row { Presentation::banner, 2, 2, 0.84 }, Row { Presentation::banner, 7, 3, 0.90 },
             Row { Presentation::square, 3, 1, 0.78 } }) {
        AgentIllustration scene;
        scene.presentation = row.presentation;
        scene.artboards = row.artboards;
        EXPECT_EQ(scene.phoneCount(), row.phones) << row.artboards;
        // The timing is optional, so its presence is asserted before it is dereferenced.
        ASSERT_TRUE(scene.replyTiming());
        EXPECT_NEAR(scene.replyTiming()->first, row.replyFrom, 1e-9) << row.artboards;
        EXPECT_NEAR(scene.replyTiming()->second, row.replyFrom + 0.06, 1e-9) << row.artboards;
    }
    AgentIllustration idle;
    // With no work there is no moment at which the reply appears, and the timing is empty.
    idle.work = false;
    EXPECT_FALSE(idle.replyTiming());
}

TEST(AgentIllustration, WithoutWorkWhatTheAgentDeliversIsAlwaysShown)
{
    MotionOn motion;
    AgentIllustration banner;
    banner.presentation = Presentation::banner;
    const QRect reply(56, 78, 56, 13); // the chat window's reply lines
    // Only these two regions are compared, so movement elsewhere in the banner cannot affect the
    // result.
    const QRect appWindow(158, 44, 136, 108);
    // At 1.5 s the delivered parts are hidden while the agent works...
    EXPECT_NE(sceneAt(banner, { 340, 170 }, 1.5).copy(reply), sceneAt(banner, { 340, 170 }, 0).copy(reply));
    EXPECT_NE(sceneAt(banner, { 340, 170 }, 1.5).copy(appWindow), sceneAt(banner, { 340, 170 }, 0).copy(appWindow));
    // ...and shown when it does not.
    banner.work = false;
    // The picture at 0 s, where the delivered parts are visible, is the reference for both cases.
    EXPECT_EQ(sceneAt(banner, { 340, 170 }, 1.5).copy(reply), sceneAt(banner, { 340, 170 }, 0).copy(reply));
    EXPECT_EQ(sceneAt(banner, { 340, 170 }, 1.5).copy(appWindow), sceneAt(banner, { 340, 170 }, 0).copy(appWindow));
    // The icon never moves.
    AgentIllustration icon;
    icon.presentation = Presentation::icon;
    EXPECT_EQ(sceneAt(icon, { 56, 56 }, 1.5), sceneAt(icon, { 56, 56 }, 0));
}

TEST(CalloutIllustration, TheCalloutStartsOnThePhonesOwnCard)
{
    struct Row {
        Presentation presentation;
        double frame;
        QPointF from, to;
    };
    // The card lifts straight up, by 10 in the banner and by 4.34 in the square. A frame of 2.5
    // moves both ends by 1.55 left and up, from 14.58, 28.8 to 13.03, 27.25, and leaves the lift
    // unchanged.
    for (const Row &row : { Row { Presentation::banner, 0, { 148, 60 }, { 148, 50 } },
             Row { Presentation::square, 0, { 14.58, 28.8 }, { 14.58, 24.46 } },
             Row { Presentation::square, 2.5, { 13.03, 27.25 }, { 13.03, 22.91 } } }) {
        CalloutIllustration scene;
        scene.presentation = row.presentation;
        scene.frame = row.frame;
        const auto fly = scene.flight();
        EXPECT_NEAR(fly.from.x(), row.from.x(), 1e-9);
        EXPECT_NEAR(fly.from.y(), row.from.y(), 1e-9);
        EXPECT_NEAR(fly.to.x(), row.to.x(), 1e-9);
        EXPECT_NEAR(fly.to.y(), row.to.y(), 1e-9);
    }
    MotionOn motion;
    CalloutIllustration icon;
    icon.presentation = Presentation::icon;
    // The same second is used for icon and square, so the square's difference proves that 2.5 s is
    // a moment at which the icon could have moved.
    EXPECT_EQ(sceneAt(icon, { 52, 52 }, 2.5), sceneAt(icon, { 52, 52 }, 0));
    CalloutIllustration square;
    EXPECT_NE(sceneAt(square, { 52, 52 }, 2.5), sceneAt(square, { 52, 52 }, 0));
}

TEST(LinkedFolderIllustration, TheCardWaitsRisesLandsAndReturnsUnseen)
{
    LinkedFolderIllustration scene;
    struct Row {
        double at;
        double x, y, scale, opacity;
    };
    // The card waits small at -24, 33 until 1.2 s and lands at 44, 18 at 3.0 s, slightly too large
    // at 1.08. It has settled to 1 by 5.3 s and faded out by 5.7. At 5.9 s it is back at the start
    // with opacity 0, so the jump is not seen.
    for (const Row &row : { Row { 0, -24, 33, 0.3, 1 }, Row { 1.2, -24, 33, 0.3, 1 }, Row { 3.0, 44, 18, 1.08, 1 },
             Row { 5.3, 44, 18, 1.0, 1 }, Row { 5.7, 44, 18, 1.0, 0 }, Row { 5.9, -24, 33, 0.3, 0 } }) {
        const auto tile = scene.tile(row.at, false);
        EXPECT_NEAR(tile.x, row.x, 1e-6) << row.at;
        EXPECT_NEAR(tile.y, row.y, 1e-6) << row.at;
        // The scale follows a spring, so it gets more slack than the positions.
        EXPECT_NEAR(tile.scale, row.scale, 1e-3) << row.at;
        EXPECT_NEAR(tile.opacity, row.opacity, 1e-6) << row.at;
    }
    EXPECT_NEAR(scene.tile(2.1, false).y, -24, 1e-6); // the arc's top
    EXPECT_NEAR(scene.tile(2.1, false).rotation, -14, 1e-6);
    // The spring overshoots below 1 on its way to rest.
    double lowest = 2;
    for (double t = 3.0; t < 4.2; t += 0.01)
        lowest = std::min(lowest, scene.tile(t, false).scale);
    EXPECT_LT(lowest, 1.0);
    // Still, the card rests on the phone's screen.
    const auto still = scene.tile(2.1, true);
    // Compared exactly: the still pose is the resting place itself, not a late point on the
    // spring.
    EXPECT_EQ(std::tuple(still.x, still.y, still.scale, still.rotation), std::tuple(44.0, 18.0, 1.0, 0.0));
}

TEST(LinkedFolderIllustration, IsLetterboxedNeverStretched)
{
    ScopedServices<UiServices> reduced { [](UiServices &s) { s.reduceMotion = [] { return true; }; } };
    LinkedFolderIllustration square;
    // A 170 × 100 space shows the 170 × 170 scene at 100/170, centred.
    const QImage image = sceneAt(square, { 170, 100 }, 0);
    // At 100/170 the scene is 100 wide and centred, covering x from 35 to 135. So 20 and 150 fall
    // into the empty bands and 60 into the picture.
    EXPECT_EQ(image.pixelColor(20, 50).alpha(), 0);
    EXPECT_EQ(image.pixelColor(150, 50).alpha(), 0);
    EXPECT_EQ(image.pixelColor(60, 50).alpha(), 255);
    // With reduced motion the time must make no difference.
    EXPECT_EQ(sceneAt(square, { 170, 170 }, 3.0), sceneAt(square, { 170, 170 }, 0));
}

// Every scene draws in each presentation; GLIMMET_GRABS_DIR=docs/grabs/illustrations keeps the
// pictures for review.
TEST(Illustrations, MoreScenePicturesForReview)
{
    QTemporaryDir scratch;
    const QString folder
        = qEnvironmentVariableIsEmpty("GLIMMET_GRABS_DIR") ? scratch.path() : qEnvironmentVariable("GLIMMET_GRABS_DIR");
    MotionOn motion;
    QDir().mkpath(folder);
    const auto keep = [&folder](const QImage &image, const char *name) {
        // Counts visible pixels on a grid of every second row and column, a quarter of the image.
        // The limit is a fortieth of all pixels, about a tenth of those sampled: more than 313 of
        // 3136 at 112 × 112.
        int drawn = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                drawn += image.pixelColor(x, y).alpha() > 0;
        EXPECT_GT(drawn, image.width() * image.height() / 40) << name;
        EXPECT_TRUE(image.save(folder + "/" + name + ".png")) << name;
    };
    AgentIllustration agent;
    agent.presentation = Presentation::banner;
    CalloutIllustration callout;
    callout.presentation = Presentation::banner;
    LinkedFolderIllustration folderScene;
    folderScene.presentation = Presentation::banner;
    // Each picture has its own second, because the scenes show their content at different points
    // of their cycles.
    keep(sceneAt(agent, { 680, 340 }, 5.9), "agent-banner");
    keep(sceneAt(AgentIllustration {}, { 112, 112 }, 0), "agent-square");
    keep(sceneAt(callout, { 680, 340 }, 0), "callout-banner");
    keep(sceneAt(CalloutIllustration {}, { 104, 104 }, 0), "callout-square");
    // At 2.1 s the card is in the air, at the top of the arc tested above.
    keep(sceneAt(folderScene, { 680, 340 }, 2.1), "linked-folder-banner");
    keep(sceneAt(LinkedFolderIllustration {}, { 170, 170 }, 0), "linked-folder-square");
}

} // namespace
