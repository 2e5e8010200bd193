/*
 * Checks that edits of artboard size, preset, template and device placement undo and redo across
 * the whole document, including artboards that were not targeted but got renumbered or moved. The
 * tests prepare artboards with direct setters, which are not meant as steps, take a snapshot, run
 * one edit through ArtboardSizeEdits and compare snapshots around undo and redo. Preparation
 * therefore has to be complete before the first snapshot. Two tests change an artboard after the
 * edit without a step, and that change has to survive the undo.
 */
#include "UndoTestSupport.h"
#include "canvas/undo/ArtboardSizeEdits.h"
#include "canvas/writes/ArtboardRowWrites.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/templates/VXTemplate.h"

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
    // The rows are laid out before the snapshot, so that the places it holds are those of a
    // settled layout and a later move can be put down to the edit.
    ArtboardRowWrites(*viewModel).layoutArtboardRows();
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

// Only the exact width and height keep the preset: swapping the two drops it, and so does a single
// extra pixel of width.
TEST_F(SizeEdits, AResizeToThePresetsPixelsKeepsThePreset)
{
    struct Case {
        qint64 width;
        qint64 height;
        bool keepsPreset;
    };
    // The pixel size comes from the catalogue, so the cases follow it if the preset changes. The
    // check below is needed because the iterator is dereferenced from there on.
    const auto preset = std::ranges::find_if(ArtboardSizePreset::all(),
        [](const ArtboardSizePreset &p) { return p.id == QStringLiteral("app_store_iphone"); });
    ASSERT_NE(preset, ArtboardSizePreset::all().end());
    for (const Case c : { Case { preset->width, preset->height, true }, Case { preset->height, preset->width, false },
             Case { preset->width + 1, preset->height, false } }) {
        at(2)->setSizePresetID(QStringLiteral("app_store_iphone"));
        // Starts each case 10 pixels too wide, so that a resize to the preset's own width is a
        // real change. This size drops the preset, which is why it is set once more on the next
        // line.
        at(2)->setPixelSize(preset->width + 10, preset->height);
        at(2)->setSizePresetID(QStringLiteral("app_store_iphone"));
        ArtboardSizeEdits(*coordinator).resizeArtboards({ at(2)->id() }, c.width, c.height);
        EXPECT_EQ(at(2)->sizePresetID().has_value(), c.keepsPreset) << c.width << "x" << c.height;
    }
}

// The preset batch renumbers and moves artboards beyond the targeted one, and device
// transforms touch every selected artboard: undo puts every one back, devices with their
// identifiers, and an edit that changes nothing leaves no step.
TEST_F(SizeEdits, PresetAndDeviceTransformEditsUndoTheWholeDocument)
{
    const auto preset = std::ranges::find_if(ArtboardSizePreset::all(),
        [](const ArtboardSizePreset &p) { return p.id == QStringLiteral("app_store_iphone"); });
    ASSERT_NE(preset, ArtboardSizePreset::all().end());
    VXTemplate turned;
    VXModelSpec placement;
    // A turn of 45 degrees and half scale, so that applying the template visibly changes the
    // devices; an edit without effect would leave no step to undo.
    placement.rotationEulerDeg = std::vector<float> { 0, 45, 0 };
    placement.scale = 0.5f;
    turned.models = { placement };
    turned.spanDevicesEnabled = true;
    struct Case {
        const char *name;
        QString actionName;
        std::function<void(ArtboardSizeEdits &, const QList<QUuid> &)> edit;
    };
    const std::vector<Case> cases {
        { "preset", QStringLiteral("Apply Preset"),
            [&](ArtboardSizeEdits &edits, const QList<QUuid> &ids) { edits.applyPreset(*preset, ids); } },
        { "device transforms", QStringLiteral("Apply Device Transforms"),
            [&](ArtboardSizeEdits &edits, const QList<QUuid> &) { edits.applyDeviceTransforms(turned); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openFixture();
        const QList<QUuid> ids { at(2)->id(), at(3)->id() };
        // The preset gets its targets as IDs while the device transforms get none and work from
        // the selection, so the selection names the same two artboards.
        viewModel->assignSelection({ VXSelection::artboard(ids[0]), VXSelection::artboard(ids[1]) });
        // Remembered because an undo that rebuilt the device under a new ID would break whatever
        // refers to it by ID.
        const QUuid deviceID = at(2)->models().front()->id();
        const DocumentState before = DocumentState::of(*viewModel);
        ArtboardSizeEdits edits(*coordinator);
        c.edit(edits, ids);
        turn();
        ASSERT_EQ(manager->undoActionName(), c.actionName);
        const DocumentState after = DocumentState::of(*viewModel);
        EXPECT_FALSE(DocumentState::differences(before, after).isEmpty());
        manager->undo();
        EXPECT_DOCUMENT(*viewModel, before);
        EXPECT_EQ(at(2)->models().front()->id(), deviceID);
        manager->redo();
        EXPECT_DOCUMENT(*viewModel, after);
        // The same edit again changes nothing and registers nothing.
        manager->undo();
        // After this redo the document is back in the edited state with one step to undo, which is
        // where the repeated edit starts.
        manager->redo();
        c.edit(edits, ids);
        turn();
        EXPECT_TRUE(manager->canUndo());
        // A single undo has to reach the start. Had the repeat registered a step, this undo would
        // take back only the repeat and canUndo() would still be true afterwards.
        manager->undo();
        EXPECT_DOCUMENT(*viewModel, before);
        EXPECT_FALSE(manager->canUndo()) << "a second step was registered";
    }
}

TEST_F(SizeEdits, APresetOnNoArtboardsDoesNothing)
{
    ArtboardSizeEdits(*coordinator).applyPreset(ArtboardSizePreset::all().front(), {});
    turn();
    EXPECT_FALSE(manager->canUndo());
}

// A resize that leaves the preset moves the artboard out of its group; undo puts it back
// with its preset, the purpose the preset gave it and its place, and redo takes it out again.
TEST_F(SizeEdits, UndoingAResizeThatLeftThePresetPutsThePresetBack)
{
    const auto preset = std::ranges::find_if(ArtboardSizePreset::all(),
        [](const ArtboardSizePreset &p) { return p.id == QStringLiteral("app_store_iphone"); });
    ASSERT_NE(preset, ArtboardSizePreset::all().end());
    for (int i : { 0, 2, 3 }) {
        at(i)->setSizePresetID(preset->id);
        // This is the preset's own size, so unlike a size that is off by some pixels it leaves the
        // preset set on the line above in place.
        at(i)->setPixelSize(preset->width, preset->height);
    }
    // The change is announced by hand, then the rows are laid out and a turn passes, so that
    // effects of the setters have settled before the snapshot and do not mix with the edit.
    viewModel->artboardChangeSubject().send(at(0)->id());
    ArtboardRowWrites(*viewModel).layoutArtboardRows();
    turn();
    const DocumentState before = DocumentState::of(*viewModel);
    // Only a width is given; 100 pixels more than the preset's is enough to leave it.
    ArtboardSizeEdits(*coordinator).resizeArtboards({ at(2)->id() }, preset->width + 100, std::nullopt);
    turn();
    ASSERT_EQ(at(2)->sizePresetID(), std::nullopt);
    const DocumentState after = DocumentState::of(*viewModel);
    // The second round undoes a step that was redone, so the redo has to leave the preset, number
    // and place ready to be restored again.
    for (int round = 0; round < 2; ++round) {
        manager->undo();
        EXPECT_EQ(at(2)->sizePresetID(), preset->id);
        EXPECT_DOCUMENT(*viewModel, before);
        manager->redo();
        EXPECT_DOCUMENT(*viewModel, after);
    }
}

// Like "Custom Size", a resize that makes a screenshot leave its preset numbers the group it
// left and the group it joined again, so no two screenshots of a group share a number.
TEST_F(SizeEdits, AResizeOutOfThePresetNumbersBothGroupsAgain)
{
    const auto preset = std::ranges::find_if(ArtboardSizePreset::all(),
        [](const ArtboardSizePreset &p) { return p.id == QStringLiteral("app_store_iphone"); });
    ASSERT_NE(preset, ArtboardSizePreset::all().end());
    for (int i : { 0, 2, 3 }) {
        at(i)->setSizePresetID(preset->id);
        at(i)->setPixelSize(preset->width, preset->height);
    }
    viewModel->artboardChangeSubject().send(at(0)->id());
    ArtboardRowWrites(*viewModel).layoutArtboardRows();
    turn();
    const DocumentState before = DocumentState::of(*viewModel);
    ArtboardSizeEdits(*coordinator).resizeArtboards({ at(0)->id() }, preset->width + 100, std::nullopt);
    turn();
    EXPECT_EQ(at(0)->sizePresetID(), std::nullopt);
    // Numbers are unique within a group only. The first screenshot starts a new group at 1, and
    // the two that stay behind close the gap and count 1 and 2, so two artboards of different
    // groups both hold number 1.
    EXPECT_EQ(at(0)->sequenceIndex(), 1) << "the first of its new group";
    EXPECT_EQ(at(2)->sequenceIndex(), 1) << "the group it left counts from one again";
    EXPECT_EQ(at(3)->sequenceIndex(), 2);
    manager->undo();
    EXPECT_DOCUMENT(*viewModel, before);
}

// A translation lands with no step of its own, after the edit; undoing the edit puts back
// every field the edit wrote and keeps the translation, and redo keeps it too.
TEST_F(SizeEdits, UndoingAWholeDocumentEditKeepsTranslationsThatLandedAfterIt)
{
    const auto preset = std::ranges::find_if(ArtboardSizePreset::all(),
        [](const ArtboardSizePreset &p) { return p.id == QStringLiteral("app_store_iphone"); });
    ASSERT_NE(preset, ArtboardSizePreset::all().end());
    VXTemplate turned;
    VXModelSpec placement;
    placement.rotationEulerDeg = std::vector<float> { 0, 45, 0 };
    placement.scale = 0.5f;
    turned.models = { placement };
    turned.spanDevicesEnabled = true;
    // Gives the template a preset as well as a device placement. The template and the device
    // transform cases share this one object.
    turned.sizePresetIDs = QStringList { QStringLiteral("app_store_iphone") };
    struct Case {
        const char *name;
        QString actionName;
        std::function<void(ArtboardSizeEdits &, const QList<QUuid> &)> edit;
    };
    const std::vector<Case> cases {
        { "custom size", QStringLiteral("Custom Size"),
            [](ArtboardSizeEdits &edits, const QList<QUuid> &ids) { edits.applyCustomSize(ids.front()); } },
        { "preset", QStringLiteral("Apply Preset"),
            [&](ArtboardSizeEdits &edits, const QList<QUuid> &ids) { edits.applyPreset(*preset, ids); } },
        { "template", QStringLiteral("Apply Template"),
            [&](ArtboardSizeEdits &edits, const QList<QUuid> &) { edits.applyTemplate(turned); } },
        { "device transforms", QStringLiteral("Apply Device Transforms"),
            [&](ArtboardSizeEdits &edits, const QList<QUuid> &) { edits.applyDeviceTransforms(turned); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openFixture();
        // All four get the preset, the translation at index 1 included, because the custom size
        // case needs a preset to leave.
        for (int i : { 0, 1, 2, 3 })
            at(i)->setSizePresetID(QStringLiteral("app_store_iphone"));
        ArtboardRowWrites(*viewModel).layoutArtboardRows();
        // The same two artboards are passed as IDs and selected, as some of the edits read the one
        // and some the other; custom size takes just the first.
        const QList<QUuid> ids { at(0)->id(), at(2)->id() };
        viewModel->assignSelection({ VXSelection::artboard(ids[0]), VXSelection::artboard(ids[1]) });
        const DocumentState before = DocumentState::of(*viewModel);
        ArtboardSizeEdits edits(*coordinator);
        c.edit(edits, ids);
        turn();
        ASSERT_EQ(manager->undoActionName(), c.actionName);

        const auto german = at(1);
        // Copies the blocks, changes the second and sets them all back on the artboard directly,
        // so nothing is registered with the undo manager.
        const auto setSubtitleTranslation = [&](const std::optional<QString> &text) {
            auto blocks = german->textBlocks();
            blocks.at(1).translatedString = text;
            german->setTextBlocks(blocks);
        };
        setSubtitleTranslation(QStringLiteral("Schnell"));
        manager->undo();
        EXPECT_EQ(german->textBlocks().at(1).translatedString, "Schnell");
        // The first block had its translation before the edit; it has to stay too, so undo may not
        // clear or swap translations while it keeps the new one.
        EXPECT_EQ(german->textBlocks().at(0).translatedString, "de translation");
        manager->redo();
        EXPECT_EQ(german->textBlocks().at(1).translatedString, "Schnell");
        manager->undo();
        // Removing the landed text has to give exactly the first snapshot: it was the only
        // difference left, and every field the edit wrote is back.
        setSubtitleTranslation(std::nullopt);
        EXPECT_DOCUMENT(*viewModel, before);
    }
}

// An artboard the edit left alone keeps what changed on it since, with no step of its own.
TEST_F(SizeEdits, UndoLeavesAloneTheArtboardsTheEditDidNotChange)
{
    VXTemplate turned;
    VXModelSpec placement;
    placement.rotationEulerDeg = std::vector<float> { 0, 45, 0 };
    turned.models = { placement };
    // Only the artboard at index 3 is selected, so the edit does not touch the one at index 2 that
    // is changed below.
    viewModel->assignSelection({ VXSelection::artboard(at(3)->id()) });
    const Float3 rotation = at(3)->models().front()->rotationEuler();
    ArtboardSizeEdits(*coordinator).applyDeviceTransforms(turned);
    turn();
    ASSERT_EQ(manager->undoActionName(), "Apply Device Transforms");
    auto blocks = at(2)->textBlocks();
    blocks.front().translatedString = QStringLiteral("landed");
    // The size changes along with the translation, which shows that undo leaves the whole artboard
    // alone and does not merely keep translations.
    blocks.front().sizePt = 31;
    at(2)->setTextBlocks(blocks);
    manager->undo();
    EXPECT_EQ(at(2)->textBlocks(), blocks);
    // The rotation was read before the edit, so this shows that the undo did act on the artboard
    // the edit changed.
    EXPECT_EQ(at(3)->models().front()->rotationEuler(), rotation);
}

} // namespace
