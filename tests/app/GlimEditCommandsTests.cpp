/*
 * Runs edit commands against a real document and checks who takes each one: a focused text
 * control, then an active device, then the selected artboards. The fixture swaps the shared canvas
 * actions for lambdas that log into a list, so a test reads the routing from that list and the
 * effect from the document state and the undo manager. Deferred work waits in a manual scheduler,
 * so tests run it before they check undo steps.
 */
#include "TestArtboards.h"
#include "app/shell/GlimEditCommands.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/clipboard/ArtboardClipboard.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/ArtboardRowWrites.h"
#include "model/core/VXArtboard.h"
#include "platform/ManualScheduler.h"
#include "platform/UndoManager.h"
#include "tests/canvas/undo/UndoTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <gtest/gtest.h>

namespace {

// A window's view model with two artboards, one selected, its real coordinator and undo
// manager, and canvas actions that log.
class EditCommandsTest : public ::testing::Test
{
protected:
    // Declaration order matters here: the manager is built from the scheduler, and the coordinator
    // from both the document and the scheduler.
    std::shared_ptr<GlimmetDocument> document = GlimmetDocument::makeNew();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<UndoManager> manager = std::make_shared<UndoManager>(scheduler);
    std::shared_ptr<UndoCoordinator> coordinator = UndoCoordinator::make(document->viewModel(), { scheduler, {}, {} });
    bool deviceActive = false;
    QStringList canvas;
    // A copy taken before SetUp overwrites the shared actions; TearDown puts it back, and one test
    // restores it early to run the real ones.
    GlimEditCommands::CanvasActions savedActions = GlimEditCommands::canvasActions();

    void SetUp() override
    {
        auto &vm = *document->viewModel();
        addArtboards(vm, 2);
        // Numbered and laid out as a saved document is, so that a relayout moves nothing.
        for (size_t i = 0; i < vm.artboards().size(); ++i)
            vm.artboards()[i]->setSequenceIndex(qint64(i) + 1);
        ArtboardRowWrites(vm).layoutArtboardRows();
        selectFirst();
        // Bound only after the artboards are added, numbered, laid out and selected, as
        // expectUnchanged() relies on an undo stack that is still empty after setup.
        coordinator->bindUndoManager(manager);
        vm.setUndoCoordinator(coordinator);

        auto &actions = GlimEditCommands::canvasActions();
        // The return value tells the caller whether a device took the command; false lets it go on
        // to the selected artboards.
        actions.performDeviceCommand = [this](VXCanvasViewModel &, DeviceCommand command) {
            if (deviceActive)
                canvas.append(QStringLiteral("device %1").arg(int(command)));
            return deviceActive;
        };
        actions.copySelectedArtboards
            = [this](UndoCoordinator &, VXCanvasViewModel &) { canvas.append(QStringLiteral("copy artboards")); };
        actions.pasteArtboards
            = [this](UndoCoordinator &, VXCanvasViewModel &) { canvas.append(QStringLiteral("paste artboards")); };
    }
    void TearDown() override
    {
        // The logging lambdas capture this fixture, so leaving them in the shared actions would
        // let a later call reach a destroyed object.
        GlimEditCommands::canvasActions() = savedActions;
        document->close();
    }
    void selectFirst()
    {
        auto &vm = *document->viewModel();
        vm.assignSelection({ VXSelection::artboard(vm.artboards().front()->id()) });
    }
    // Fails unless the document is still `before` and no step was recorded.
    void expectUnchanged(const DocumentState &before)
    {
        // Runs deferred work first, so that a change or undo step still waiting there would show
        // up in the checks below.
        scheduler->runPending();
        EXPECT_DOCUMENT(*document->viewModel(), before);
        EXPECT_FALSE(manager->canUndo());
    }
};

} // namespace

TEST_F(EditCommandsTest, ATextFieldWithTheFocusTakesTheCommandsFirst)
{
    const DocumentState before = DocumentState::of(*document->viewModel());
    QLineEdit field(QStringLiteral("Plan your week"));
    field.selectAll();
    // The focused widget is passed in, so the field needs neither to be shown nor to hold the real
    // focus.
    GlimEditCommands commands(document->viewModel(), &field);
    commands.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Plan your week"));
    commands.cut();
    EXPECT_TRUE(field.text().isEmpty());
    commands.paste();
    // The text comes back from the clipboard, where cut left it after emptying the field.
    EXPECT_EQ(field.text(), QStringLiteral("Plan your week"));
    EXPECT_TRUE(canvas.isEmpty());
    expectUnchanged(before);
}

TEST_F(EditCommandsTest, ActiveDeviceBeforeSelectedArtboards)
{
    const DocumentState before = DocumentState::of(*document->viewModel());
    // A focused widget without the editing slots is no target.
    QLabel label;
    deviceActive = true;
    GlimEditCommands commands(document->viewModel(), &label);
    commands.copy();
    commands.paste();
    commands.cut();
    commands.duplicate();
    // The numbers are the enum values in the order called: copy 2, paste 3, cut 1, duplicate 4.
    // Renumbering DeviceCommand changes this expectation.
    EXPECT_EQ(canvas,
        (QStringList { QStringLiteral("device 2"), QStringLiteral("device 3"), QStringLiteral("device 1"),
            QStringLiteral("device 4") }));
    expectUnchanged(before);

    canvas.clear();
    deviceActive = false;
    commands.copy();
    commands.paste();
    // Copy and paste reach only the logging actions here, so the document stays as it was;
    // duplicate and cut below really edit it.
    expectUnchanged(before);
    auto &vm = *document->viewModel();
    const QUuid selected = vm.artboards().front()->id();
    commands.duplicate();
    scheduler->runPending();
    EXPECT_EQ(vm.artboards().size(), 3u);
    EXPECT_EQ(manager->undoActionName(), QStringLiteral("Duplicate"));
    manager->undo();
    EXPECT_DOCUMENT(vm, before);

    // Cut works on the selection, and the check below expects the first artboard to be the one
    // removed, so it is selected again after the undo.
    selectFirst();
    commands.cut();
    scheduler->runPending();
    ASSERT_EQ(vm.artboards().size(), 1u);
    EXPECT_NE(vm.artboards().front()->id(), selected);
    EXPECT_EQ(manager->undoActionName(), QStringLiteral("Delete Screenshot"));
    manager->undo();
    EXPECT_DOCUMENT(vm, before);
    // The third entry comes from cut, which copies through the canvas action before it deletes.
    // Duplicate adds no entry, as it does not go through these actions.
    EXPECT_EQ(canvas,
        (QStringList {
            QStringLiteral("copy artboards"), QStringLiteral("paste artboards"), QStringLiteral("copy artboards") }));
}

TEST_F(EditCommandsTest, WithoutAFocusedDocumentWindowOnlyTextControlsAct)
{
    const DocumentState before = DocumentState::of(*document->viewModel());
    GlimEditCommands commands(nullptr, nullptr);
    commands.copy();
    commands.cut();
    commands.paste();
    commands.duplicate();
    commands.selectAll();
    EXPECT_TRUE(canvas.isEmpty());
    expectUnchanged(before);
    // Having no view model leaves Duplicate enabled; a view model with an empty selection is what
    // turns it off.
    EXPECT_TRUE(commands.isDuplicateEnabled());
}

TEST_F(EditCommandsTest, DuplicateIsOffWhileTheFocusedWindowHasNothingSelected)
{
    EXPECT_TRUE(GlimEditCommands(document->viewModel(), nullptr).isDuplicateEnabled());
    document->viewModel()->assignSelection({});
    EXPECT_FALSE(GlimEditCommands(document->viewModel(), nullptr).isDuplicateEnabled());
}

// Neither the devices tab closed nor open on an artboard without a device gives a device
// the command.
TEST_F(EditCommandsTest, TheClipboardDeviceCommandLeavesTheClipboardWhenNoDeviceTakesIt)
{
    auto &vm = *document->viewModel();
    for (const VXDetailSection tab : { VXDetailSection::basics, VXDetailSection::transform }) {
        SCOPED_TRACE(int(tab));
        vm.setInspectorActiveSection(tab);
        // Set afresh for each tab, so a command that wrote to the clipboard in one pass cannot
        // hide or cause a failure in the next.
        QGuiApplication::clipboard()->setText(QStringLiteral("keep"));
        for (const DeviceCommand command :
            { DeviceCommand::copy, DeviceCommand::cut, DeviceCommand::paste, DeviceCommand::duplicate })
            EXPECT_FALSE(GlimEditCommands::performOnClipboard(vm, command)) << int(command);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("keep"));
        EXPECT_EQ(vm.artboards().size(), 2u);
    }
}

// With the devices tab showing a screen that has no device, as a variant's inspector does
// when it opens, Copy copies the screen over what the clipboard held, and Paste pastes it.
TEST_F(EditCommandsTest, OnTheDevicesTabOfAnArtboardWithoutADeviceCopyAndPasteTakeTheArtboard)
{
    // The logging actions would leave the clipboard alone, so the real ones are put back to see
    // what copy and paste do.
    GlimEditCommands::canvasActions() = savedActions;
    auto &vm = *document->viewModel();
    ASSERT_TRUE(vm.artboards().front()->models().empty());
    vm.setInspectorActiveSection(VXDetailSection::transform);
    QGuiApplication::clipboard()->setText(QStringLiteral("an earlier copy"));
    QLabel label;
    GlimEditCommands commands(document->viewModel(), &label);
    commands.copy();
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    EXPECT_TRUE(copied->hasFormat(ArtboardClipboard::pasteboardType()));
    // The earlier text is gone, so the copy replaced the clipboard's contents and did not add a
    // format beside them.
    EXPECT_FALSE(copied->hasText());
    commands.paste();
    scheduler->runPending();
    // Two artboards from SetUp plus the pasted one.
    EXPECT_EQ(vm.artboards().size(), 3u);
    EXPECT_EQ(manager->undoActionName(), QStringLiteral("Paste"));
}
