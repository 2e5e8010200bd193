#include "UndoTestSupport.h"
#include "canvas/undo/ArtboardSizeEdits.h"
#include "model/catalogs/ArtboardSizePreset.h"

namespace {

class SizeEdits : public UndoTest
{
public:
    void SetUp() override { openFixture(); }
};

// Leaving a preset may renumber and move artboards beyond the one edited; undo puts every
// one of them back.
TEST_F(SizeEdits, CustomSizeUndoRestoresEveryArtboard)
{
    for (int i : { 0, 2, 3 })
        at(i)->setSizePresetID(QStringLiteral("app_store_iphone"));
    at(1)->setSizePresetID(QStringLiteral("app_store_iphone"));
    ArtboardRowOperations(*viewModel).layoutArtboardRows();
    const DocumentState before = DocumentState::of(*viewModel);
    ArtboardSizeEdits(*coordinator).applyCustomSize(at(2)->id());
    turn();
    EXPECT_EQ(at(2)->sizePresetID(), std::nullopt);
    EXPECT_EQ(manager->undoActionName(), "Custom Size");
    const DocumentState after = DocumentState::of(*viewModel);
    manager->undo();
    EXPECT_DOCUMENT(*viewModel, before);
    manager->redo();
    EXPECT_DOCUMENT(*viewModel, after);
}

TEST_F(SizeEdits, AResizeToThePresetsPixelsKeepsThePreset)
{
    struct Case {
        qint64 width;
        qint64 height;
        bool keepsPreset;
    };
    const auto preset = std::ranges::find_if(ArtboardSizePreset::all(),
        [](const ArtboardSizePreset &p) { return p.id == QStringLiteral("app_store_iphone"); });
    ASSERT_NE(preset, ArtboardSizePreset::all().end());
    for (const Case c : { Case { preset->width, preset->height, true }, Case { preset->height, preset->width, false },
             Case { preset->width + 1, preset->height, false } }) {
        at(2)->setSizePresetID(QStringLiteral("app_store_iphone"));
        at(2)->setPixelSize(preset->width + 10, preset->height);
        at(2)->setSizePresetID(QStringLiteral("app_store_iphone"));
        ArtboardSizeEdits(*coordinator).resizeArtboards({ at(2)->id() }, c.width, c.height);
        EXPECT_EQ(at(2)->sizePresetID().has_value(), c.keepsPreset) << c.width << "x" << c.height;
    }
}

} // namespace
