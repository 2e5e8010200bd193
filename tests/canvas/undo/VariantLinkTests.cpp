/*
 * Covers linking a language variant's text styles, images, callouts and background to its base,
 * and adding callouts, each through undo and redo. Edits go through the coordinator; turn() then
 * closes them into one step for the undo manager to take back or repeat.
 */
#include "UndoTestSupport.h"
#include "canvas/undo/BackgroundEdits.h"
#include "canvas/undo/CalloutInsertion.h"
#include "canvas/undo/VariantLinkToggles.h"
#include "canvas/writes/VariantWrites.h"

namespace {

class VariantLinks : public UndoTest
{
public:
    // Does without the base set-up, since open(), called by openFixture(), makes a new view model
    // and binds a coordinator to it.
    void SetUp() override { openFixture(); }
    std::shared_ptr<VXArtboard> home() { return at(0); }
    std::shared_ptr<VXArtboard> german() { return at(1); }
    Color titleColor(const std::shared_ptr<VXArtboard> &a) { return a->textBlocks().front().color; }
};

TEST_F(VariantLinks, RedoWritesTheSourceStylesOfTheMomentOfLinking)
{
    const Color own = titleColor(german());
    const Color source = titleColor(home());
    VariantLinkToggles(*coordinator).setLinkTextStyles(german()->id(), true);
    turn();
    EXPECT_EQ(titleColor(german()), source);
    EXPECT_TRUE(german()->langPayload().linkTextStyles);

    // Written to the artboard itself, not through the coordinator, so the next undo still takes
    // back the link. Redo must then bring the colour the source had at linking, not this red.
    auto blocks = home()->textBlocks();
    blocks.front().color = Color::rgba(1, 0, 0, 1);
    home()->setTextBlocks(blocks);
    manager->undo();
    EXPECT_EQ(titleColor(german()), own);
    EXPECT_FALSE(german()->langPayload().linkTextStyles);
    manager->redo();
    EXPECT_EQ(titleColor(german()), source);
    manager->undo();
    EXPECT_EQ(titleColor(german()), own);
}

TEST_F(VariantLinks, UnlinkingChangesOnlyTheFlag)
{
    VariantLinkToggles(*coordinator).setLinkImages(german()->id(), true);
    turn();
    const DocumentState linked = DocumentState::of(*viewModel);
    VariantLinkToggles(*coordinator).setLinkImages(german()->id(), false);
    turn();
    EXPECT_EQ(manager->undoActionName(), "Unlink Images");
    EXPECT_FALSE(german()->langPayload().linkImages);
    // Linking replaced the variant's first image, at xPct 10, with the base's at 40; unlinking
    // keeps that copy and does not bring the old one back.
    EXPECT_EQ(german()->imageBlocks(), home()->imageBlocks());
    manager->undo();
    EXPECT_DOCUMENT(*viewModel, linked);
}

TEST_F(VariantLinks, LinkedCalloutsTakeTheSourceLookButKeepTheirCrop)
{
    const auto device = german()->models().front();
    auto callouts = device->callouts();
    // A crop unlike the source's shows that linking keeps it, while the scale, 2 from the fixture,
    // has to change.
    callouts.front().sourceRect = QRectF(0.2, 0.2, 0.1, 0.1);
    device->setCallouts(callouts);
    VariantLinkToggles(*coordinator).setLinkCallouts(german()->id(), true);
    const VXCallout linked = device->callouts().front();
    EXPECT_EQ(linked.scale, home()->models().front()->callouts().front().scale);
    EXPECT_EQ(linked.sourceRect, QRectF(0.2, 0.2, 0.1, 0.1));
    turn();
    manager->undo();
    EXPECT_EQ(device->callouts().front().scale, 2);
}

TEST_F(VariantLinks, AnAddedCalloutGoesWhereAsked)
{
    struct Case {
        std::optional<qsizetype> position;
        qsizetype expected;
    };
    // The device starts with one callout, so no position appends at 1, 10 is held to 1 and -1 to
    // 0. The last undo of each round leaves one callout again for the next case.
    for (const Case c : { Case { std::nullopt, 1 }, Case { 10, 1 }, Case { -1, 0 } }) {
        const auto device = home()->models().front();
        VXCallout callout;
        CalloutInsertion(*coordinator).addCallout(device->id(), home()->id(), callout, c.position, "Add Callout");
        const auto callouts = device->callouts();
        const auto it = std::ranges::find(callouts, callout.id, &VXCallout::id);
        EXPECT_EQ(it - callouts.begin(), c.expected);
        turn();
        manager->undo();
        EXPECT_EQ(device->callouts().size(), 1u);
        manager->redo();
        EXPECT_EQ(device->callouts().at(size_t(c.expected)).id, callout.id) << "back at its place";
        manager->undo();
    }
}

// An unlink keeps what the variant shows then; redone right after the edit of the source
// that had reached the variant before, so that this time the change has not reached it yet,
// the variant still shows the same.
TEST_F(VariantLinks, RedoOfAnUnlinkShowsWhatTheVariantKeptThen)
{
    using namespace std::chrono_literals;
    VariantWrites(*viewModel).startVariantPropagation();
    VariantLinkToggles(*coordinator).setLinkBackground(german()->id(), true);
    turn();
    scheduler->advance(1s);
    const auto red = VXArtboardBackgroundStyle::color(Color::rgba(1, 0, 0, 1));
    BackgroundEdits::StyleMap before { { home()->id(), home()->backgroundStyle() } };
    BackgroundEdits(*coordinator)
        .restoreBackgroundStates({ { home()->id(), red } }, QStringLiteral("Background Color"), before);
    turn();
    scheduler->advance(1s);
    ASSERT_EQ(german()->backgroundStyle(), red) << "the source's colour reached the linked variant";
    VariantLinkToggles(*coordinator).setLinkBackground(german()->id(), false);
    turn();
    // The undos take back the unlink, then the red. No time passes between the two redos, so
    // propagation cannot bring the red to the variant before the unlink is redone; redoing the
    // unlink has to supply it. The second round starts from a state that redo made.
    for (int round = 0; round < 2; ++round) {
        manager->undo();
        manager->undo();
        scheduler->advance(1s);
        manager->redo();
        manager->redo();
        scheduler->advance(1s);
        EXPECT_FALSE(german()->langPayload().linkBackground);
        EXPECT_EQ(german()->backgroundStyle(), red);
    }
}

} // namespace
