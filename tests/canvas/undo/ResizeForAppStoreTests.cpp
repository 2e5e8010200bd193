/*
 * Checks that the App Store resize takes every screenshot from 1290 × 2796 to 1206 × 2622 as a
 * single undo step. The tests run the edit on the fixture, let a turn pass and compare
 * DocumentState snapshots of the whole document. A true return goes with one named step, a false
 * return with an unchanged document and an empty history.
 */
#include "UndoTestSupport.h"
#include "canvas/undo/ResizeForAppStoreEdits.h"

namespace {

// The fixture's four artboards as 6.9-inch iPhone screenshots at 1290 × 2796.
class ResizeForAppStore : public UndoTest
{
public:
    void SetUp() override
    {
        openFixture();
        for (const auto &artboard : viewModel->artboards()) {
            // The pixel size first: a size off the preset's own drops the preset.
            artboard->setPixelSize(1290, 2796);
            artboard->setSizePresetID(QStringLiteral("app_store_iphone"));
        }
        turn();
        // Setting up may reach the engine as well, so its calls are dropped here; the count of 4
        // in the first test, one for each artboard, then covers the resize alone.
        engine->calls.clear();
    }
};

TEST_F(ResizeForAppStore, OneStepResizesEveryScreenshotAndUndoRestoresThemExactly)
{
    const DocumentState before = DocumentState::of(*viewModel);
    EXPECT_TRUE(ResizeForAppStoreEdits(*coordinator).applyResizeForAppStore());
    turn();
    for (const auto &artboard : viewModel->artboards()) {
        EXPECT_EQ(artboard->sizePresetID(), "app_store_iphone_medium");
        EXPECT_EQ(IPhoneScreenshotResize::pixelSize(artboard->size()), std::pair(1206LL, 2622LL));
        EXPECT_FALSE(viewModel->isPropagating(artboard->id()));
    }
    // Rendered again at once, without the preset animation.
    EXPECT_EQ(engine->callsNamed("markPresetDirty").size(), 4);
    EXPECT_TRUE(engine->callsNamed("markPresetDirty").front().endsWith(" 1"));
    EXPECT_EQ(manager->undoActionName(), ResizeForAppStoreEdits::actionName);
    // Nothing is left to resize: the command would now be disabled.
    EXPECT_FALSE(IPhoneScreenshotResize::makePlan(viewModel->artboards(), viewModel->baseLanguageCode()));

    const DocumentState after = DocumentState::of(*viewModel);
    manager->undo();
    EXPECT_DOCUMENT(*viewModel, before);
    EXPECT_EQ(manager->redoActionName(), ResizeForAppStoreEdits::actionName);
    manager->redo();
    EXPECT_DOCUMENT(*viewModel, after);
}

// A translation that lands after the resize stays through its undo and redo.
TEST_F(ResizeForAppStore, UndoKeepsATranslationThatLandedAfterTheResize)
{
    const DocumentState before = DocumentState::of(*viewModel);
    ASSERT_TRUE(ResizeForAppStoreEdits(*coordinator).applyResizeForAppStore());
    turn();
    const auto german = at(1);
    ASSERT_TRUE(german->variation());
    // Writes straight to the artboard, past the coordinator, so the translation lands without a
    // step of its own.
    const auto setSubtitleTranslation = [&](const std::optional<QString> &text) {
        auto blocks = german->textBlocks();
        blocks.at(1).translatedString = text;
        german->setTextBlocks(blocks);
    };
    setSubtitleTranslation(QStringLiteral("Schnell"));
    manager->undo();
    EXPECT_EQ(german->textBlocks().at(1).translatedString, "Schnell");
    manager->redo();
    EXPECT_EQ(german->textBlocks().at(1).translatedString, "Schnell");
    manager->undo();
    // With the landed text taken out again the document has to equal the first snapshot, so that
    // text is all the undo may leave behind.
    setSubtitleTranslation(std::nullopt);
    EXPECT_DOCUMENT(*viewModel, before);
}

TEST_F(ResizeForAppStore, NothingHappensWhileLoadingWithoutAPlanOrWithoutAnUndoManager)
{
    const std::vector<std::pair<const char *, std::function<void()>>> cases {
        { "loading", [this] { viewModel->setIsLoading(true); } },
        { "no plan",
            [this] {
                // A single screenshot at 1320 × 2868 beside three at 1290 × 2796 is enough to
                // leave no plan.
                at(2)->setPixelSize(1320, 2868);
                at(2)->setSizePresetID(QStringLiteral("app_store_iphone"));
            } },
        { "no undo manager",
            [this] {
                coordinator = UndoCoordinator::make(viewModel, { scheduler, {}, [this] { ++beeps; } });
            } },
    };
    for (const auto &[name, prepare] : cases) {
        SCOPED_TRACE(name);
        // Opens the fixture afresh for each case; the loading flag or the odd size would otherwise
        // carry over into the next one.
        SetUp();
        prepare();
        const DocumentState before = DocumentState::of(*viewModel);
        EXPECT_FALSE(ResizeForAppStoreEdits(*coordinator).applyResizeForAppStore());
        turn();
        EXPECT_DOCUMENT(*viewModel, before);
        EXPECT_FALSE(manager->canUndo());
    }
}

} // namespace
