#include "UndoTestSupport.h"
#include "canvas/BasicAppStoreMetadataStore.h"
#include "canvas/LanguageLayerManager.h"
#include "canvas/undo/ArtboardListEdits.h"
#include "canvas/undo/ArtboardSizeEdits.h"
#include "canvas/undo/BackgroundEdits.h"
#include "canvas/undo/LanguageDeletion.h"
#include "canvas/undo/TextEdits.h"
#include "canvas/undo/TextStyleEdits.h"
#include "model/core/VXCameraProjection.h"

namespace {

using namespace std::chrono_literals;

class EditRoundTrip;
struct EditCase {
    const char *name;
    QString actionName;
    std::function<void(EditRoundTrip &)> edit;
};

class EditRoundTrip : public UndoTest, public testing::WithParamInterface<EditCase>
{
public:
    UndoCoordinator &c() { return *coordinator; }
    std::shared_ptr<VXArtboard> home() { return at(0); }
    std::shared_ptr<VXArtboard> german() { return at(1); }
    std::shared_ptr<VXArtboard> list() { return at(2); }
    std::shared_ptr<VXArtboard> detail() { return at(3); }
    QUuid title(const std::shared_ptr<VXArtboard> &a) { return a->textBlocks().front().id; }
    void changeBackground(const QUuid &id, const QString &actionName, const Color &color)
    {
        BackgroundEdits(c()).recordBackgroundEdit({ id }, actionName);
        viewModel->artboard(id)->setBackgroundStyle(VXArtboardBackgroundStyle::color(color));
        BackgroundEdits(c()).recordBackgroundEdit({ id }, actionName);
    }
    void quiet() { scheduler->advance(UndoCoordinator::typingDebounce); }
};

// Every family's edit: done, undone, redone and undone again, with the document compared
// field by field to its state before and after.
TEST_P(EditRoundTrip, UndoRestoresAndRedoReapplies)
{
    openFixture();
    const DocumentState before = DocumentState::of(*viewModel);
    GetParam().edit(*this);
    turn();
    const DocumentState after = DocumentState::of(*viewModel);
    ASSERT_FALSE(DocumentState::differences(before, after).isEmpty()) << "the edit changes the document";
    EXPECT_EQ(manager->undoActionName(), GetParam().actionName);

    manager->undo();
    EXPECT_DOCUMENT(*viewModel, before);
    EXPECT_EQ(manager->redoActionName(), GetParam().actionName);
    EXPECT_FALSE(manager->canUndo());
    manager->redo();
    EXPECT_DOCUMENT(*viewModel, after);
    EXPECT_EQ(manager->undoActionName(), GetParam().actionName);
    manager->undo();
    EXPECT_DOCUMENT(*viewModel, before);
    manager->redo();
    EXPECT_DOCUMENT(*viewModel, after);
}

const EditCase editCases[] = {
    { "Rename", "Rename", [](EditRoundTrip &t) { ArtboardListEdits(t.c()).renameArtboard(t.list()->id(), "Browse"); } },
    { "RenameUntrimmed", "Rename",
        [](EditRoundTrip &t) { ArtboardListEdits(t.c()).renameArtboard(t.list()->id(), "  Browse "); } },
    { "RenameSeveral", "Rename",
        [](EditRoundTrip &t) {
            ArtboardListEdits(t.c()).renameArtboards({ t.home()->id(), t.list()->id() }, " Same ");
        } },
    { "Reorder", "Reorder Screenshots",
        [](EditRoundTrip &t) {
            ArtboardListEdits(t.c()).reorderArtboards({ t.detail()->id(), t.home()->id(), t.list()->id() },
                QList<QUuid> { t.home()->id(), t.list()->id(), t.detail()->id() });
        } },
    { "DeleteWithVariant", "Delete Screenshot",
        [](EditRoundTrip &t) { ArtboardListEdits(t.c()).deleteArtboards({ t.home()->id() }, "Delete Screenshot"); } },
    { "DeleteMiddle", "Delete Group",
        [](EditRoundTrip &t) { ArtboardListEdits(t.c()).deleteArtboards({ t.list()->id() }, "Delete Group"); } },
    { "DeleteTwo", "Delete Screenshot",
        [](EditRoundTrip &t) {
            ArtboardListEdits(t.c()).deleteArtboards({ t.detail()->id(), t.home()->id() }, "Delete Screenshot");
        } },
    { "BackgroundBurst", "Background Color",
        [](EditRoundTrip &t) {
            t.changeBackground(t.home()->id(), "Background Color", Color::rgba(1, 0, 0, 1));
            t.changeBackground(t.home()->id(), "Background Color", Color::rgba(0, 1, 0, 1));
            t.quiet();
        } },
    { "VariantBackground", "Gradient Top Color",
        [](EditRoundTrip &t) {
            t.changeBackground(t.german()->id(), "Gradient Top Color", Color::rgba(0, 0, 1, 1));
            t.quiet();
        } },
    { "CapturedBackgroundImage", "Background Image",
        [](EditRoundTrip &t) {
            BackgroundEdits::StyleMap before { { t.list()->id(), t.list()->backgroundStyle() } };
            const auto image = VXArtboardBackgroundStyle::image(ImageRef::document("sky.png"), FillMode::fill);
            t.list()->setBackgroundStyle(image);
            BackgroundEdits::StyleMap after { { t.list()->id(), image } };
            std::weak_ptr<UndoCoordinator> weak = t.coordinator;
            t.c().registerUndoStep("Background Image", [weak, before, after] {
                if (const auto c = weak.lock())
                    BackgroundEdits(*c).restoreBackgroundStates(before, "Background Image", after);
            });
        } },
    { "GeneratedBackground", "Dynamic Background",
        [](EditRoundTrip &t) {
            const QUuid id = t.detail()->id();
            BackgroundEdits::DynamicMap before { { id, { t.detail()->backgroundStyle(), std::nullopt } } };
            DynamicBackgroundRecipe recipe;
            recipe.seed = 7;
            const auto style = VXArtboardBackgroundStyle::image(ImageRef::document("baked.png"), FillMode::fill);
            t.detail()->setBackgroundStyle(style);
            t.detail()->setDynamicBackground(recipe);
            BackgroundEdits::DynamicMap after { { id, { style, recipe } } };
            std::weak_ptr<UndoCoordinator> weak = t.coordinator;
            t.c().registerUndoStep("Dynamic Background", [weak, before, after] {
                if (const auto c = weak.lock())
                    BackgroundEdits(*c).restoreDynamicBackgroundStates(before, "Dynamic Background", after);
            });
        } },
    { "Resize", "Resize Artboard",
        [](EditRoundTrip &t) {
            ArtboardSizeEdits(t.c()).resizeArtboards({ t.home()->id(), t.list()->id() }, 1290, std::nullopt);
        } },
    { "Camera", "Change Camera",
        [](EditRoundTrip &t) {
            ArtboardSizeEdits(t.c()).changeCamera({ t.list()->id() }, VXCameraProjection::orthographic);
        } },
    { "DeviceOverflow", "Device Overflow",
        [](EditRoundTrip &t) {
            ArtboardSizeEdits(t.c()).setDeviceOverflow({ t.home()->id(), t.detail()->id() }, true);
        } },
    { "BasicStateEdit", "Apply Preset",
        [](EditRoundTrip &t) {
            ArtboardSizeEdits(t.c()).registerBasicStateEdit("Apply Preset", [](VXCanvasViewModel &vm) {
                for (const auto &artboard : vm.artboards()) {
                    artboard->setSizePresetID(QStringLiteral("app_store_iphone"));
                    artboard->setPosition({ 9, 9, 0 });
                    for (const auto &device : artboard->models())
                        device->setScale({ 2, 2, 2 });
                }
            });
        } },
    { "Typing", "Edit Text",
        [](EditRoundTrip &t) {
            TextEdits(t.c()).recordTextEdit(t.list()->id(), t.title(t.list()), "L");
            TextEdits(t.c()).recordTextEdit(t.list()->id(), t.title(t.list()), "Li");
            t.quiet();
        } },
    { "Phrase", "Edit Translation Phrase",
        [](EditRoundTrip &t) {
            TextEdits(t.c()).recordPhraseEdit(t.home()->id(), t.title(t.home()), "P");
            TextEdits(t.c()).commitPhraseEdit(t.home()->id(), t.title(t.home()));
        } },
    { "VariantTranslation", "Edit Text",
        [](EditRoundTrip &t) {
            TextEdits(t.c()).recordVariantTextEdit(t.german()->id(), t.title(t.german()), "Startseite");
            TextEdits(t.c()).commitVariantTextEdit(t.german()->id(), t.title(t.german()));
        } },
    { "ChangeFont", "Change Font",
        [](EditRoundTrip &t) {
            TextStyleEdits(t.c()).changeFont("Change Font", { { t.list()->id(), t.title(t.list()) } }, "Avenir");
        } },
    { "StyleOfSeveralArtboards", "Edit Text Style",
        [](EditRoundTrip &t) {
            TextStyleEdits(t.c()).applyTextStyleChange("Edit Text Style",
                { { t.home()->id(), t.title(t.home()) }, { t.german()->id(), t.title(t.german()) },
                    { t.detail()->id(), t.detail()->textBlocks().back().id } },
                [](VXTextBlock &b) {
                    b.color = Color::rgba(0, 0.5, 0, 1);
                    b.textShadows = { VXTextShadow { Color::black(), 2, 1, 1 } };
                });
        } },
    { "StyleSlider", "Change Font Size",
        [](EditRoundTrip &t) {
            for (double size : { 50.0, 60.0, 70.0 })
                TextStyleEdits(t.c()).recordTextStyleEdit(
                    t.home()->id(), t.title(t.home()), "Change Font Size", [size](VXTextBlock &b) { b.sizePt = size; });
            t.quiet();
        } },
    { "DeleteLocalization", "Delete Localization",
        [](EditRoundTrip &t) {
            LanguageDeletion(t.c()).deleteLocalization({ "de", "fr" }, std::make_shared<LanguageLayerManager>(), {},
                std::make_shared<BasicAppStoreMetadataStore>());
        } },
};

INSTANTIATE_TEST_SUITE_P(Families, EditRoundTrip, testing::ValuesIn(editCases),
    [](const testing::TestParamInfo<EditCase> &info) { return std::string(info.param.name); });

// Edits whose inputs change nothing register no step and leave the document alone.
class NoStep : public EditRoundTrip
{
};

TEST_P(NoStep, LeavesNoStepAndNoChange)
{
    openFixture();
    const DocumentState before = DocumentState::of(*viewModel);
    GetParam().edit(*this);
    scheduler->advance(1s);
    EXPECT_DOCUMENT(*viewModel, before);
    EXPECT_FALSE(manager->canUndo());
}

const EditCase noStepCases[] = {
    { "RenameToSameName", "",
        [](EditRoundTrip &t) { ArtboardListEdits(t.c()).renameArtboard(t.list()->id(), "List"); } },
    { "RenameUnknown", "",
        [](EditRoundTrip &t) { ArtboardListEdits(t.c()).renameArtboard(QUuid::createUuid(), "X"); } },
    { "RenameSeveralBlank", "",
        [](EditRoundTrip &t) { ArtboardListEdits(t.c()).renameArtboards({ t.list()->id() }, "  \n"); } },
    { "ReorderEmpty", "", [](EditRoundTrip &t) { ArtboardListEdits(t.c()).reorderArtboards({}, std::nullopt); } },
    { "ReorderStartingWithVariant", "",
        [](EditRoundTrip &t) {
            ArtboardListEdits(t.c()).reorderArtboards({ t.german()->id(), t.list()->id() }, std::nullopt);
        } },
    { "ReorderAfterGroupChanged", "",
        [](EditRoundTrip &t) {
            ArtboardListEdits(t.c()).reorderArtboards({ t.detail()->id(), t.home()->id(), t.list()->id() },
                QList<QUuid> { t.list()->id(), t.home()->id(), t.detail()->id() });
        } },
    { "DeleteListWithVariant", "",
        [](EditRoundTrip &t) {
            ArtboardListEdits(t.c()).deleteArtboards({ t.list()->id(), t.german()->id() }, "Delete Screenshot");
        } },
    { "ResizeWithoutSides", "",
        [](EditRoundTrip &t) {
            ArtboardSizeEdits(t.c()).resizeArtboards({ t.home()->id() }, std::nullopt, std::nullopt);
        } },
    { "ResizeToCurrent", "",
        [](EditRoundTrip &t) { ArtboardSizeEdits(t.c()).resizeArtboards({ t.home()->id() }, 1280, 2560); } },
    { "PerspectiveAgain", "",
        [](EditRoundTrip &t) {
            ArtboardSizeEdits(t.c()).changeCamera({ t.home()->id() }, VXCameraProjection::perspective);
        } },
    { "OverflowUnchanged", "",
        [](EditRoundTrip &t) { ArtboardSizeEdits(t.c()).setDeviceOverflow({ t.home()->id() }, false); } },
    { "BasicStateUnchanged", "",
        [](EditRoundTrip &t) {
            ArtboardSizeEdits(t.c()).registerBasicStateEdit("Apply Template", [](VXCanvasViewModel &) {});
        } },
    { "BackgroundBackToStart", "",
        [](EditRoundTrip &t) {
            const Color start = t.home()->backgroundStyle().asColor()->color;
            t.changeBackground(t.home()->id(), "Background Color", Color::rgba(1, 0, 0, 1));
            t.changeBackground(t.home()->id(), "Background Color", start);
        } },
    { "TypingBackToStart", "",
        [](EditRoundTrip &t) {
            const QString start = t.list()->textBlocks().front().string;
            TextEdits(t.c()).recordTextEdit(t.list()->id(), t.title(t.list()), "x");
            TextEdits(t.c()).recordTextEdit(t.list()->id(), t.title(t.list()), start);
        } },
    { "TypingUnknownBlock", "",
        [](EditRoundTrip &t) { TextEdits(t.c()).recordTextEdit(t.list()->id(), QUuid::createUuid(), "x"); } },
    { "LocalizationWithoutVariants", "",
        [](EditRoundTrip &t) {
            LanguageDeletion(t.c()).deleteLocalization(
                { "fr" }, std::make_shared<LanguageLayerManager>(), {}, std::make_shared<BasicAppStoreMetadataStore>());
        } },
    { "StyleBackToStart", "",
        [](EditRoundTrip &t) {
            const double start = t.home()->textBlocks().front().sizePt;
            for (double size : { 50.0, start })
                TextStyleEdits(t.c()).recordTextStyleEdit(
                    t.home()->id(), t.title(t.home()), "Change Font Size", [size](VXTextBlock &b) { b.sizePt = size; });
        } },
    { "CommitWithoutRecord", "",
        [](EditRoundTrip &t) { TextEdits(t.c()).commitTextEdit(t.list()->id(), t.title(t.list())); } },
};

INSTANTIATE_TEST_SUITE_P(Families, NoStep, testing::ValuesIn(noStepCases),
    [](const testing::TestParamInfo<EditCase> &info) { return std::string(info.param.name); });

} // namespace
