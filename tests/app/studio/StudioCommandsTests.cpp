/*
 * Drives the menu commands without a menu or a window. Each test fills a Focus with a view model,
 * an undo coordinator and callbacks, as a focused window would publish them, and passes it to the
 * static functions; what the focus lacks decides which items are enabled and which commands do
 * nothing. Zooming is observed through notifications, presentation commands through a log of
 * callbacks, and deletes by comparing the document before the command, after it and after undo.
 * Deletes are followed by a run of the manual scheduler before anything is checked.
 */
#include "StudioFixture.h"
#include "app/studio/StudioCommands.h"
#include "canvas/VXDetailSection.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "platform/NotificationCenter.h"
#include "tests/canvas/undo/UndoTestSupport.h"

#include <QLineEdit>

namespace {

using Cmd = StudioCommands::Command;

class StudioCommandsTest : public StudioFixture
{
protected:
    // The view model and the coordinator come together; a test that needs one without the other
    // clears it afterwards. The callbacks capture this fixture and only log their names, so a
    // focus must not be used after the test has ended.
    StudioCommands::Focus focus(bool withViewModel, bool withActions)
    {
        StudioCommands::Focus focus;
        if (withViewModel) {
            focus.viewModel = viewModel;
            focus.undo = coordinator;
        }
        if (withActions) {
            focus.presentation.newArtboard = [this] { ran << "newArtboard"; };
            focus.presentation.preview = [this] { ran << "preview"; };
            focus.presentation.saveImages = [this] { ran << "saveImages"; };
        }
        return focus;
    }
    // Collects the names in the order of items(), so the comparisons in the tests pin the menu
    // order as well as the enabled state.
    QStringList enabled(const StudioCommands::Focus &focus) const
    {
        QStringList names;
        for (const auto &item : StudioCommands::items()) {
            if (StudioCommands::isEnabled(item.command, focus))
                names << item.objectName;
        }
        return names;
    }

    // The callbacks that have run, in call order. A command that was ignored leaves no entry.
    QStringList ran;
};

} // namespace

TEST_F(StudioCommandsTest, ItemsAreEnabledByWhatTheFocusedWindowPublishes)
{
    addArtboards(2);
    const QStringList zooms { "menu.zoomIn", "menu.zoomOut", "menu.actualSize", "menu.zoomToFit" };
    EXPECT_EQ(enabled({}), QStringList());
    // Loading: the presentation actions are gone, zooming stays.
    EXPECT_EQ(enabled(focus(true, false)), zooms);
    // A panel is up: neither the view model nor the actions.
    EXPECT_EQ(enabled(focus(false, false)), QStringList());
    select(0);
    EXPECT_EQ(enabled(focus(true, true)),
        (QStringList { "menu.newArtboard", "menu.saveImages", "menu.delete", "menu.deselect", "menu.preview" }
            + zooms));
    auto adding = focus(true, true);
    // Each presentation item depends on its own callback: taking this one away leaves the preview
    // enabled.
    adding.presentation.newArtboard = nullptr;
    EXPECT_FALSE(StudioCommands::isEnabled(Cmd::newArtboard, adding));
    EXPECT_TRUE(StudioCommands::isEnabled(Cmd::preview, adding));
}

TEST_F(StudioCommandsTest, ItemsCarryTheCatalogShortcuts)
{
    for (const auto &item : StudioCommands::items())
        EXPECT_FALSE(keyboardShortcut(item.shortcut).isEmpty()) << item.objectName.toStdString();
    // Delete is the third item, after New Artboard and Save Images. If items() is reordered, the
    // next line fails before the wrong item's key is judged.
    const auto &deleteItem = StudioCommands::items()[2];
    EXPECT_EQ(deleteItem.command, Cmd::deleteSelection);
    EXPECT_EQ(keyboardShortcut(deleteItem.shortcut), QKeySequence(Qt::Key_Backspace));
}

TEST_F(StudioCommandsTest, ZoomCommandsPostOneRequestForTheFocusedViewModel)
{
    const std::pair<Cmd, QString> cases[] = {
        { Cmd::zoomIn, "CanvasZoomInRequested" },
        { Cmd::zoomOut, "CanvasZoomOutRequested" },
        { Cmd::actualSize, "CanvasZoomResetRequested" },
        { Cmd::zoomToFit, "CanvasZoomFitRequested" },
    };
    for (const auto &[command, name] : cases) {
        // Declared before the observation and therefore destroyed after it, since the callback
        // writes into this list by reference.
        QList<Notification> posted;
        Cancellable observation = NotificationCenter::defaultCenter().addObserver(
            name, nullptr, [&posted](const Notification &note) { posted << note; });
        StudioCommands::perform(command, focus(true, true));
        ASSERT_EQ(posted.size(), 1) << name.toStdString();
        // The observer was registered with a null sender, so the check that the request belongs to
        // the focused view model is made here.
        EXPECT_EQ(posted[0].sender, viewModel.get());
        EXPECT_TRUE(posted[0].userInfo.isEmpty());
        // An empty focus has no view model to post for, so the count stays at 1.
        StudioCommands::perform(command, {});
        EXPECT_EQ(posted.size(), 1);
    }
}

TEST_F(StudioCommandsTest, PresentationAndSelectionCommandsActOnTheFocusedWindow)
{
    addArtboards(2);
    select(1);
    StudioCommands::perform(Cmd::preview, focus(true, true));
    StudioCommands::perform(Cmd::newArtboard, focus(true, true));
    // This focus carries no callbacks, so the command is dropped silently and "saveImages" is
    // missing from the log below.
    StudioCommands::perform(Cmd::saveImages, focus(true, false));
    EXPECT_EQ(ran, (QStringList { "preview", "newArtboard" }));
    StudioCommands::perform(Cmd::deselect, focus(true, true));
    EXPECT_TRUE(viewModel->selection().isEmpty());
}

TEST_F(StudioCommandsTest, DeleteEditsTextInAFieldElseDeletesTheSelectionAsOneStep)
{
    addArtboards(2);
    arrangeAsSaved();
    // Bound only after the artboards are in place, so that the setup leaves no step behind;
    // canUndo() below would otherwise be true already.
    coordinator->bindUndoManager(manager);
    const DocumentState before = DocumentState::of(*viewModel);
    const QUuid kept = viewModel->artboards()[1]->id();
    select(0);
    // A QLineEdit built with text has its cursor at the end, so deleting backwards takes the last
    // letter: "name" becomes "nam".
    QLineEdit field("name");
    // An artboard is selected as well, but the text field wins: the document stays as it was and
    // no undo step appears.
    StudioCommands::performDelete(focus(true, true), &field);
    scheduler->runPending();
    EXPECT_EQ(field.text(), "nam");
    EXPECT_DOCUMENT(*viewModel, before);
    EXPECT_FALSE(manager->canUndo());

    // The same focus and selection, now without a focused widget, so the delete reaches the
    // artboard at index 0.
    StudioCommands::performDelete(focus(true, true), nullptr);
    scheduler->runPending();
    ASSERT_EQ(viewModel->artboards().size(), 1u);
    EXPECT_EQ(viewModel->artboards().front()->id(), kept);
    EXPECT_EQ(manager->undoActionName(), "Delete Screenshot");
    manager->undo();
    EXPECT_DOCUMENT(*viewModel, before);
}

// A delete is always a step: a focus that carries no coordinator deletes nothing.
TEST_F(StudioCommandsTest, DeleteWithoutACoordinatorDeletesNothing)
{
    addArtboards(2);
    arrangeAsSaved();
    const DocumentState before = DocumentState::of(*viewModel);
    select(0);
    auto bare = focus(true, true);
    // All else is as in the delete that works, so the missing coordinator is the only reason left
    // for nothing to happen.
    bare.undo = nullptr;
    StudioCommands::performDelete(bare, nullptr);
    scheduler->runPending();
    EXPECT_DOCUMENT(*viewModel, before);
}

TEST_F(StudioCommandsTest, DeleteRemovesTheActiveDeviceBeforeTheArtboard)
{
    addArtboards(1);
    const auto artboard = viewModel->artboards().front();
    artboard->setModels(VXModelInstance::defaultDeviceList());
    ASSERT_FALSE(artboard->models().empty());
    // The id is noted now, because after the delete the front of the list is no longer this
    // device.
    const QUuid removed = artboard->models().front()->id();
    select(0);
    // With this section active, the delete takes the first device of the selected artboard and
    // leaves the artboard itself in place.
    viewModel->setInspectorActiveSection(VXDetailSection::transform);
    viewModel->setUndoCoordinator(coordinator);
    coordinator->bindUndoManager(manager);
    // Taken after the devices and the section are set, as this is the state that undo has to bring
    // back.
    const DocumentState before = DocumentState::of(*viewModel);

    StudioCommands::performDelete(focus(true, true), nullptr);
    scheduler->runPending();
    ASSERT_EQ(viewModel->artboards().size(), 1u);
    EXPECT_EQ(artboard->models().size(), before.artboards.front().values.models.size() - 1);
    EXPECT_TRUE(std::ranges::none_of(artboard->models(), [&](const auto &d) { return d->id() == removed; }));
    EXPECT_EQ(manager->undoActionName(), "Delete Device");
    manager->undo();
    EXPECT_DOCUMENT(*viewModel, before);
}
