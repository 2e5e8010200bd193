/*
 * Runs a whole document window and checks that studio, canvas, inspector and Edit menu follow the
 * document and its selection. Tests change state through the view model, the undo coordinator or
 * the inspector's own controllers, let the event loop turn, then read the widgets or the model.
 * Those turns matter, because the interface catches up and undo steps close only when events run.
 * Widgets are looked up by object name or type, so renaming one breaks its lookup here.
 */
#include "app/shell/DocumentRoot.h"
#include "app/shell/MainMenuBar.h"
#include "app/shell/ShellHooks.h"
#include "app/studio/StudioSelectionPane.h"
#include "app/studio/VXStudioView.h"
#include "backgrounds/ui/BackgroundPickerPanel.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/ui/VXCanvasExperimental.h"
#include "canvas/undo/ArtboardListEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/SelectionWrites.h"
#include "inspector/devices/ui/VXInspectorDevices.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "platform/UndoManager.h"
#include "tests/app/TestArtboards.h"
#include "tests/app/WaitUntil.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test runs without the shell's hooks and closes its window at the end.
class DocumentStudioTest : public ::testing::Test
{
protected:
    // savedHooks is initialised before this body runs, so it holds the hooks as they were before
    // being cleared.
    DocumentStudioTest() { ShellHooks::current() = {}; }
    ~DocumentStudioTest() override
    {
        if (window)
            window->close();
        // Events left over from closing run while the hooks are still empty; restoring the hooks
        // first would let that work reach the shell.
        QApplication::processEvents();
        ShellHooks::current() = savedHooks;
    }

    // Shows a window over a new document of `count` artboards; its inspector pane.
    StudioSelectionPane *showWithArtboards(int count)
    {
        auto document = GlimmetDocument::makeNew();
        // The artboards are in place before the window exists, so it is built over a filled
        // document.
        addArtboards(*document->viewModel(), count);
        window = new DocumentRoot(document, {});
        window->show();
        QApplication::processEvents();
        // Null if the window has no such pane, which is why callers assert the result before using
        // it.
        return window->studio()->findChild<StudioSelectionPane *>("studio.inspectorPane");
    }

    const ShellHooks savedHooks = ShellHooks::current();
    QPointer<DocumentRoot> window;
};

} // namespace

TEST_F(DocumentStudioTest, AnOpenedDocumentShowsItsStudioAndARevertKeepsItCurrent)
{
    QTemporaryDir folder;
    const QString package = folder.filePath("Studio.glimmet");
    {
        // The inner scope drops this document once it is saved and closed, so the window below
        // reads the package from disk instead of sharing this object.
        auto document = GlimmetDocument::makeNew();
        addArtboards(*document->viewModel(), 2);
        document->saveAs(package);
        document->close();
    }
    window = new DocumentRoot(GlimmetDocument::open(package), {});
    window->show();
    // Opening returns before the content is there, so the canvas may be inspected only after this
    // wait.
    waitUntilLoaded(*window->viewModel());
    QApplication::processEvents();
    ASSERT_TRUE(window->studio());
    EXPECT_EQ(window->centralWidget(), window->studio());
    EXPECT_EQ(window->studio()->viewModel(), window->viewModel());
    EXPECT_EQ(window->studio()->findChild<VXCanvasExperimental *>("studio.canvas")->visibleArtboardIDs().size(), 2);

    // This third artboard is never saved, so the revert must bring the canvas back to the two in
    // the package.
    addArtboards(*window->viewModel(), 1);
    window->document()->revert();
    waitUntilLoaded(*window->viewModel());
    QApplication::processEvents();
    // Ask the window afresh for both after a revert; a pointer kept from before may belong to the
    // replaced studio.
    EXPECT_EQ(window->studio()->viewModel(), window->viewModel());
    // The new studio's canvas shows once the window lays it out.
    EXPECT_TRUE(waitUntil([&] {
        // The canvas is looked up again on every poll, since the one found earlier may not be the
        // one that ends up shown.
        return window->studio()->findChild<VXCanvasExperimental *>("studio.canvas")->visibleArtboardIDs().size() == 2;
    }));
}

TEST_F(DocumentStudioTest, TheEditMenuUndoesAndRedoesTheWindowsStepsByName)
{
    auto document = GlimmetDocument::makeNew();
    addArtboards(*document->viewModel(), 1);
    window = new DocumentRoot(document, {});
    auto *menu = new MainMenuBar({}, window);
    window->setMenuBar(menu);
    window->show();
    QApplication::processEvents();

    const auto artboard = window->viewModel()->artboards().front();
    const QString original = artboard->name();
    ASSERT_TRUE(window->undoCoordinator());
    // Window and view model must share one coordinator, or edits made through one would be missing
    // from the history of the other.
    EXPECT_EQ(window->viewModel()->undoCoordinator(), window->undoCoordinator());
    menu->refreshUndoItems();
    // Filling the document before the window opened has left no step to undo, so the menu starts
    // with its plain title.
    EXPECT_FALSE(menu->undoAction()->isEnabled());
    EXPECT_EQ(menu->undoAction()->text(), "Undo");

    ArtboardListEdits(*window->undoCoordinator()).renameArtboard(artboard->id(), "Renamed");
    // The step closes at the end of the event-loop turn.
    QApplication::processEvents();
    menu->refreshUndoItems();
    EXPECT_EQ(menu->undoAction()->text(), "Undo Rename");
    menu->undoAction()->trigger();
    // Undo writes the old name back into the same artboard object, so the pointer taken earlier
    // stays valid for these checks.
    EXPECT_EQ(artboard->name(), original);
    menu->refreshUndoItems();
    EXPECT_EQ(menu->redoAction()->text(), "Redo Rename");
    menu->redoAction()->trigger();
    EXPECT_EQ(artboard->name(), "Renamed");
}

TEST_F(DocumentStudioTest, TheInspectorPicksTheSelectedArtboardsBackgroundAsOneUndoStep)
{
    auto *pane = showWithArtboards(2);
    ASSERT_TRUE(pane);
    EXPECT_FALSE(pane->backgroundPicker());

    // A copy of the list whose shared pointers keep naming the same artboards, whatever the
    // selection does later.
    const auto artboards = window->viewModel()->artboards();
    SelectionWrites(*window->viewModel()).selectArtboards({ artboards[1]->id() }, true);
    QApplication::processEvents();
    EXPECT_FALSE(pane->backgroundPicker()) << "the Basics section shows first";
    window->viewModel()->setInspectorActiveSection(VXDetailSection::appearance);
    QApplication::processEvents();
    ASSERT_TRUE(pane->backgroundPicker());
    const auto before = artboards[1]->backgroundStyle();
    const auto untouched = artboards[0]->backgroundStyle();
    pane->backgroundPicker()->actions().selectColorPreset({ "Test", "#123456" });
    // Lets the undo step close as well as the interface update, so that the undo below meets a
    // finished step.
    QApplication::processEvents();
    EXPECT_NE(artboards[1]->backgroundStyle(), before);
    EXPECT_EQ(artboards[0]->backgroundStyle(), untouched);
    // A single undo has to restore the style completely; a choice recorded as two steps would
    // leave it half way.
    window->undoCoordinator()->undoManager()->undo();
    EXPECT_EQ(artboards[1]->backgroundStyle(), before);

    // Another selection gets pickers of its own.
    const auto *first = pane->backgroundPicker();
    // From here on the earlier picker serves only as an address to compare: the new selection may
    // have destroyed it, so it must not be dereferenced.
    SelectionWrites(*window->viewModel()).selectArtboards({ artboards[0]->id() }, true);
    QApplication::processEvents();
    EXPECT_NE(pane->backgroundPicker(), first);
}

TEST_F(DocumentStudioTest, AVariantsBackgroundTabHasItsOwnTitlesAndNoLinkToMoreBackgrounds)
{
    auto document = GlimmetDocument::makeNew();
    addArtboards(*document->viewModel(), 1);
    const auto base = document->viewModel()->artboards().front();
    VXArtboard::Init init;
    init.name = base->name();
    // The parent and the variation make this artboard a variant of the base; name, order, position
    // and size are simply copied from it.
    init.parentID = base->id();
    init.variation = VXVariation { VXVariationKind::language, QStringLiteral("de") };
    init.sequenceIndex = base->sequenceIndex();
    init.position = base->position();
    init.size = base->size();
    const auto german = VXArtboard::make(std::move(init));
    // setArtboards takes the complete list, so the variant is appended to a copy and the base goes
    // back in with it.
    auto artboards = document->viewModel()->artboards();
    artboards.push_back(german);
    document->viewModel()->setArtboards(artboards);
    window = new DocumentRoot(document, {});
    window->show();
    QApplication::processEvents();
    window->viewModel()->setInspectorActiveSection(VXDetailSection::appearance);
    auto *pane = window->studio()->findChild<StudioSelectionPane *>("studio.inspectorPane");
    ASSERT_TRUE(pane);
    const auto texts = [&] {
        QStringList shown;
        for (const auto *label : pane->findChildren<QLabel *>()) {
            // Hidden labels can remain in the pane, so only those that would show with it count;
            // otherwise the absence checks below could fail on leftovers.
            if (label->isVisibleTo(pane))
                shown << label->text();
        }
        return shown;
    };
    const auto moreLink = [&] {
        const auto *link = pane->findChild<QLabel *>("inspector.background.moreLink");
        // A missing link and a hidden one count the same.
        return link && link->isVisibleTo(pane);
    };

    SelectionWrites(*window->viewModel()).selectArtboards({ base->id() }, true);
    QApplication::processEvents();
    EXPECT_TRUE(texts().contains("My Project Images"));
    EXPECT_TRUE(texts().contains("Built-in Backgrounds"));
    EXPECT_TRUE(moreLink());

    SelectionWrites(*window->viewModel()).selectArtboards({ german->id() }, true);
    QApplication::processEvents();
    // The second turn runs work that the first one queued, such as widgets rebuilt after the
    // selection change.
    QApplication::processEvents();
    // One snapshot, so all the title checks describe the same moment.
    const QStringList variant = texts();
    EXPECT_TRUE(variant.contains("Image"));
    EXPECT_TRUE(variant.contains("Panoramic Backgrounds"));
    EXPECT_FALSE(variant.contains("My Project Images"));
    EXPECT_FALSE(variant.contains("Built-in Backgrounds"));
    EXPECT_FALSE(variant.contains("No images added yet."));
    EXPECT_FALSE(moreLink());
}

// In the window, the Devices tab stays across a selection of artboards with the same
// devices and edits the one selected.
TEST_F(DocumentStudioTest, TheDevicesTabFollowsTheSelectionInPlaceAndEditsTheSelectedArtboard)
{
    auto *pane = showWithArtboards(2);
    ASSERT_TRUE(pane);
    const auto artboards = window->viewModel()->artboards();
    window->viewModel()->setInspectorActiveSection(VXDetailSection::transform);
    // Selects one artboard and returns the Devices tab shown for it, which may be the earlier
    // widget or a new one, or null if there is none.
    const auto tabFor = [&](int index) {
        SelectionWrites(*window->viewModel()).selectArtboards({ artboards[size_t(index)]->id() }, true);
        QApplication::processEvents();
        QApplication::processEvents();
        return pane->findChild<VXInspectorDevices *>();
    };
    for (int index : { 0, 1 }) {
        auto *tab = tabFor(index);
        ASSERT_TRUE(tab);
        // Both artboards must end up with exactly one device of the same kind, as the tab is kept
        // only between matching devices; one that already has a device is left alone.
        if (artboards[size_t(index)]->models().empty())
            tab->controller().addDevice(QStringLiteral("iPhone16Pro"));
        QApplication::processEvents();
        ASSERT_EQ(artboards[size_t(index)]->models().size(), 1u);
    }
    // A row is named after the id of its device, in upper case without braces. Two devices of the
    // same kind still differ in id, so the name tells whose row is showing.
    const auto rowOf = [&](QWidget *tab, int index) {
        return tab->findChild<QWidget *>(QStringLiteral("inspector.device.")
            + artboards[size_t(index)]->models().front()->id().toString(QUuid::WithoutBraces).toUpper());
    };
    // A QPointer turns null when its widget is deleted, which is how the check after the next
    // selection notices a tab that was rebuilt.
    QPointer<VXInspectorDevices> first = tabFor(0);
    ASSERT_TRUE(first);
    EXPECT_TRUE(rowOf(first, 0));
    auto *second = tabFor(1);
    ASSERT_TRUE(first) << "the same devices keep the tab";
    EXPECT_EQ(second, first.data());
    EXPECT_TRUE(rowOf(second, 1));
    // The kept tab must also have let go of the earlier artboard's row, or an edit could reach the
    // wrong device.
    EXPECT_FALSE(rowOf(second, 0));

    const float untouched = artboards[0]->models().front()->positionOffset().y;
    const float before = artboards[1]->models().front()->positionOffset().y;
    // Index 1 is the y axis, and the value is the new position itself, not a step: from 0.5 it
    // would be set to 0.75.
    second->controller().setShownPosition(1, double(before) + 0.25);
    QApplication::processEvents();
    EXPECT_FLOAT_EQ(artboards[1]->models().front()->positionOffset().y, before + 0.25f);
    EXPECT_FLOAT_EQ(artboards[0]->models().front()->positionOffset().y, untouched);
    // One undo takes back just the move: the devices added earlier are still there to be read
    // below.
    window->undoCoordinator()->undoManager()->undo();
    EXPECT_FLOAT_EQ(artboards[1]->models().front()->positionOffset().y, before);
    EXPECT_FLOAT_EQ(artboards[0]->models().front()->positionOffset().y, untouched);
}
