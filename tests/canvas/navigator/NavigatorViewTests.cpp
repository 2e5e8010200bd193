#include "NavigatorTestSupport.h"
#include "canvas/ui/navigator/NavigatorHeaderAddButton.h"
#include "canvas/ui/navigator/SidebarHoverFade.h"
#include "canvas/ui/navigator/VXFrameNavigator.h"
#include "canvas/undo/ArtboardListEdits.h"
#include "canvas/writes/LanguageLayerWrites.h"
#include "canvas/writes/SelectionWrites.h"
#include "tests/support/PaintedRegion.h"
#include "tests/support/ScopedServices.h"
#include "ui/RichTipModifier.h"
#include "ui/UiServices.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QEasingCurve>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QVariantAnimation>

namespace {

// The navigator widget over the real coordinator, in a window of its own.
class NavigatorViewTest : public NavigatorTest
{
protected:
    std::unique_ptr<QWidget> window;
    VXFrameNavigator *view = nullptr;
    bool canAdd = true;

    void show(VXCanvasViewModel::ArtboardList artboards)
    {
        open(std::move(artboards));
        window = std::make_unique<QWidget>();
        window->resize(300, 700);
        FrameNavigatorController::Inputs inputs;
        inputs.onOpenScreenshots = [this] { calls << QStringLiteral("openScreenshots"); };
        inputs.canAddArtboard = [this] { return canAdd; };
        inputs.onAddArtboardToGroup
            = [this](const QUuid &anchor) { calls << QStringLiteral("add after ") + anchor.toString(); };
        inputs.undoCoordinator = [this] { return coordinator; };
        view = new VXFrameNavigator(vm, languages, std::move(inputs), window.get());
        view->resize(300, 700);
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        settle();
    }
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QApplication::processEvents();
            scheduler->runPending();
        }
    }
    // Lets a loading document install its next batch; false for a turn that added none.
    bool installNextBatch()
    {
        const size_t before = vm->artboards().size();
        scheduler->advance(std::chrono::milliseconds(10));
        settle();
        return vm->artboards().size() != before;
    }
    // A sidebar built anew over the same document, to hold the kept one against.
    std::unique_ptr<VXFrameNavigator> freshNavigator()
    {
        FrameNavigatorController::Inputs inputs;
        inputs.canAddArtboard = [this] { return canAdd; };
        inputs.undoCoordinator = [this] { return coordinator; };
        auto navigator = std::make_unique<VXFrameNavigator>(vm, languages, std::move(inputs), nullptr);
        navigator->resize(300, 700);
        navigator->show();
        settle();
        return navigator;
    }
    QModelIndex row(const std::shared_ptr<VXArtboard> &artboard) const
    {
        return view->indexWithIdentifier(VXFrameNavigator::artboardRowIdentifier(artboard->id()));
    }
    void press(QWidget *target, int key)
    {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &down);
        settle();
    }
    void pointerAt(const QPoint &position)
    {
        QWidget *viewport = view->list()->viewport();
        QMouseEvent move(QEvent::MouseMove, QPointF(position), QPointF(viewport->mapToGlobal(position)), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    void pointerLeaves()
    {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(view->list()->viewport(), &leave);
    }
    void drop(const QModelIndex &source, const QModelIndex &target)
    {
        auto *list = view->list();
        list->selectionModel()->select(source, QItemSelectionModel::ClearAndSelect);
        list->setCurrentIndex(source);
        // Where the list's drop lands: below the target row.
        view->dropSelectedRows(target, true);
        settle();
    }
};

TEST_F(NavigatorViewTest, RowsCarryTheirIdentifiersAndFollowTheCanvasSelection)
{
    const auto home = iphone(QStringLiteral("Home"), 1);
    const auto list = iphone(QStringLiteral("List"), 2);
    show({ home, list });
    EXPECT_EQ(view->list()->objectName(), QStringLiteral("studio.frameNavigatorList"));
    const QModelIndex homeRow = row(home);
    ASSERT_TRUE(homeRow.isValid());
    EXPECT_EQ(homeRow.data(VXFrameNavigator::IdentifierRole).toString(),
        QStringLiteral("studio.artboardRow.") + home->id().toString(QUuid::WithoutBraces).toUpper());
    EXPECT_TRUE(view->indexWithIdentifier(QStringLiteral("studio.metadataButton")).isValid());
    EXPECT_TRUE(view->indexWithIdentifier(QStringLiteral("studio.add.header")).isValid());
    EXPECT_FALSE(view->isShowingEmptyState());
    // Saved for review when GLIMMET_GRAB_DIR names a folder.
    const QImage grab = view->grab().toImage();
    EXPECT_EQ(grab.width(), 300 * grab.devicePixelRatio());
    if (const QString dir = qEnvironmentVariable("GLIMMET_GRAB_DIR"); !dir.isEmpty()) {
        EXPECT_TRUE(grab.save(QDir(dir).filePath(QStringLiteral("navigator-sidebar.png"))));
    }

    SelectionWrites(*vm).setSelection({ VXSelection::artboard(list->id()) });
    settle();
    EXPECT_TRUE(view->list()->selectionModel()->isSelected(row(list)));
    EXPECT_FALSE(view->list()->selectionModel()->isSelected(row(home)));

    // A click on a row (as the list reports it) selects on the canvas.
    view->list()->selectionModel()->select(row(home), QItemSelectionModel::ClearAndSelect);
    settle();
    EXPECT_EQ(selectedIDs(), QSet<QUuid> { home->id() });
}

// A rename retitles the renamed row without reading the list again; whatever else the same
// turn changes still reaches every row. After each case the rows read as a navigator built
// anew over the document shows them, with its selection, in a document of 300 numbered
// screenshots and 60 of one number (which sort by name) below them; the frames reported
// for the rows on screen are theirs.
TEST_F(NavigatorViewTest, AfterARenameEveryRowReadsAsAFreshListShowsIt)
{
    VXCanvasViewModel::ArtboardList boards;
    for (int i = 0; i < 300; ++i)
        boards.push_back(iphone(QStringLiteral("Screen %1").arg(i), i < 298 ? i + 1 : 298));
    for (int i = 0; i < 60; ++i)
        boards.push_back(iphone(QStringLiteral("Extra %1").arg(i, 2, 10, QLatin1Char('0')), 1000));
    show(boards);
    const auto texts = [](const VXFrameNavigator &navigator) {
        QStringList seen;
        const QAbstractItemModel *model = navigator.list()->model();
        const QItemSelectionModel *selection = navigator.list()->selectionModel();
        for (int s = 0; s < model->rowCount(); ++s) {
            const QModelIndex section = model->index(s, 0);
            seen << section.data().toString();
            for (int r = 0; r < model->rowCount(section); ++r) {
                const QModelIndex row = model->index(r, 0, section);
                // With its board: two boards may have one title.
                seen << (selection->isSelected(row) ? QStringLiteral("[selected] ") : QString()) + row.data().toString()
                        + QStringLiteral(" @") + row.data(VXFrameNavigator::ArtboardIDRole).toString();
            }
        }
        return seen;
    };
    const auto fresh = [&] { return freshNavigator(); };
    // A large document loads over several turns; each batch's rows join the list as a
    // list built after it shows them.
    for (int i = 0; i < 100 && vm->isLoading(); ++i) {
        scheduler->advance(std::chrono::seconds(1));
        settle();
        if (i % 5 == 0) {
            SCOPED_TRACE(i);
            EXPECT_EQ(texts(*view), texts(*fresh()));
        }
    }
    ASSERT_EQ(vm->artboards().size(), boards.size());
    // Every artboard row on screen is reported with its frame.
    const auto expectFramesOnScreen = [&] {
        const QAbstractItemView *list = view->list();
        const auto &frames = view->hover().rowFrames();
        int shown = 0;
        for (int y = 1; y < list->viewport()->height(); y += 7) {
            const QModelIndex row = list->indexAt(QPoint(40, y));
            if (!row.isValid()
                || row.data(VXFrameNavigator::KindRole).toInt() != int(VXFrameNavigator::RowKind::artboard))
                continue;
            const QRectF frame = frames.value(row.data(VXFrameNavigator::SectionIDRole).toString())
                                     .value(row.data(VXFrameNavigator::ArtboardIDRole).toString().toUpper());
            EXPECT_EQ(frame, QRectF(list->visualRect(row))) << row.data().toString().toStdString();
            ++shown;
        }
        EXPECT_GT(shown, 0);
    };
    struct Case {
        const char *name;
        std::function<void()> edit;
        size_t renamed;
        QString expectedName;
    };
    ArtboardListEdits edits(*coordinator);
    const std::vector<Case> cases {
        { "one rename", [&] { edits.renameArtboard(boards[10]->id(), QStringLiteral("Paywall")); }, 10, "Paywall" },
        { "two renames in one turn",
            [&] {
                edits.renameArtboard(boards[20]->id(), QStringLiteral("Settings"));
                edits.renameArtboard(boards[10]->id(), QStringLiteral("Onboarding"));
            },
            10, "Onboarding" },
        { "a rename that changes the order among equal numbers",
            [&] { edits.renameArtboard(boards[298]->id(), QStringLiteral("A first")); }, 298, "A first" },
        { "a rename, then another change of the same board",
            [&] {
                edits.renameArtboard(boards[10]->id(), QStringLiteral("Moved"));
                boards[10]->setSequenceIndex(400);
            },
            10, "Moved" },
        { "a name that ties with the board beside it",
            [&] { edits.renameArtboard(boards[297]->id(), QStringLiteral("Screen 299")); }, 297, "Screen 299" },
        // The list shows the rows of one number from here on, about "Extra 20" in the middle.
        { "a row on screen that moves below it",
            [&] {
                view->list()->scrollTo(row(boards[320]), QAbstractItemView::PositionAtCenter);
                settle();
                edits.renameArtboard(boards[320]->id(), QStringLiteral("Extra 99"));
            },
            320, "Extra 99" },
        { "a row above the screen that moves onto it",
            [&] { edits.renameArtboard(boards[302]->id(), QStringLiteral("Extra 21 b")); }, 302, "Extra 21 b" },
        { "a row below the screen that moves above it",
            [&] { edits.renameArtboard(boards[350]->id(), QStringLiteral("Extra 00 b")); }, 350, "Extra 00 b" },
        { "a selected row that moves across the screen, and one selected that stays",
            [&] {
                SelectionWrites(*vm).setSelection(
                    { VXSelection::artboard(boards[318]->id()), VXSelection::artboard(boards[322]->id()) });
                settle();
                edits.renameArtboard(boards[318]->id(), QStringLiteral("Extra 55 b"));
            },
            318, "Extra 55 b" },
        { "a selected row that moves back onto the screen",
            [&] { edits.renameArtboard(boards[318]->id(), QStringLiteral("Extra 23 b")); }, 318, "Extra 23 b" },
        { "a row that moves to a name of a board earlier in the document",
            [&] { edits.renameArtboard(boards[340]->id(), QStringLiteral("Extra 10")); }, 340, "Extra 10" },
        { "a row that moves to a name of a board later in the document",
            [&] { edits.renameArtboard(boards[305]->id(), QStringLiteral("Extra 45")); }, 305, "Extra 45" },
        // Boards of one name stand in the document's order, the renamed one placed among them.
        { "a name one board has", [&] { edits.renameArtboard(boards[325]->id(), QStringLiteral("Extra 30")); }, 325,
            "Extra 30" },
        { "a name two boards have, from a board after them",
            [&] { edits.renameArtboard(boards[335]->id(), QStringLiteral("Extra 30")); }, 335, "Extra 30" },
        { "a name three boards have, from a board between them",
            [&] { edits.renameArtboard(boards[328]->id(), QStringLiteral("Extra 30")); }, 328, "Extra 30" },
        // Last: a delete numbers the boards again.
        { "a rename, then a deleted board",
            [&] {
                edits.renameArtboard(boards[10]->id(), QStringLiteral("Kept"));
                edits.deleteArtboards({ boards[5]->id() }, QStringLiteral("Delete"));
            },
            10, "Kept" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.edit();
        settle();
        const QStringList shown = texts(*view);
        EXPECT_EQ(shown, texts(*fresh()));
        expectFramesOnScreen();
        EXPECT_TRUE(boards[c.renamed]->displayTitle().endsWith(QStringLiteral(". ") + c.expectedName));
        const auto showsTitle = [&](const std::shared_ptr<VXArtboard> &board) {
            const QString title
                = board->displayTitle() + QStringLiteral(" @") + board->id().toString(QUuid::WithoutBraces);
            return shown.contains(title) || shown.contains(QStringLiteral("[selected] ") + title);
        };
        EXPECT_TRUE(showsTitle(boards[c.renamed]));
        // A board no edit touched keeps its title.
        EXPECT_EQ(boards[150]->name(), QStringLiteral("Screen 150"));
        EXPECT_TRUE(showsTitle(boards[150]));
    }
}

// What a user gets of the list: each header with its detail and its accessible value, each
// row with its board, kind and selection, and the frames reported for the rows on screen.
QStringList listedRows(VXFrameNavigator &navigator)
{
    QStringList seen;
    const QAbstractItemModel *model = navigator.list()->model();
    const QItemSelectionModel *selection = navigator.list()->selectionModel();
    for (int s = 0; s < model->rowCount(); ++s) {
        const QModelIndex section = model->index(s, 0);
        seen << section.data().toString() + QStringLiteral(" | ") + section.data(Qt::ToolTipRole).toString()
                + QStringLiteral(" | ") + section.data(Qt::AccessibleDescriptionRole).toString();
        for (int r = 0; r < model->rowCount(section); ++r) {
            const QModelIndex row = model->index(r, 0, section);
            seen << (selection->isSelected(row) ? QStringLiteral("[selected] ") : QString()) + row.data().toString()
                    + QStringLiteral(" @") + row.data(VXFrameNavigator::ArtboardIDRole).toString()
                    + QStringLiteral(" #") + row.data(VXFrameNavigator::KindRole).toString()
                    + (row.data(Qt::UserRole).toBool() ? QStringLiteral(" base") : QString());
        }
    }
    QStringList frames;
    const auto &reported = navigator.hover().rowFrames();
    for (auto section = reported.begin(); section != reported.end(); ++section) {
        for (auto frame = section->begin(); frame != section->end(); ++frame) {
            const QRect rect = frame.value().toRect();
            frames << QStringLiteral("frame %1 %2 %3,%4 %5x%6")
                          .arg(section.key(), frame.key())
                          .arg(rect.x())
                          .arg(rect.y())
                          .arg(rect.width())
                          .arg(rect.height());
        }
    }
    frames.sort();
    return seen + frames;
}

// A loading document's batches join the list one by one; after each, and after each change
// made meanwhile, the list reads as one built anew over the document shows it. Most batches
// only add rows at the ends of their groups, others inside them (a lower number, names
// that sort above the last); some add a new group, a board of another size or two boards
// whose order the batch turns around.
TEST_F(NavigatorViewTest, WhileADocumentLoadsEveryBatchShowsAsAFreshListShowsIt)
{
    VXCanvasViewModel::ArtboardList boards;
    const auto plain = [&](int number) { boards.push_back(iphone(QStringLiteral("Screen %1").arg(number), number)); };
    for (int i = 1; i <= 22; ++i)
        plain(i);
    boards.push_back(variant(boards[2], QStringLiteral("de")));
    for (int i = 23; i <= 31; ++i)
        plain(i);
    // Inside the group's rows, not at its end.
    boards.push_back(iphone(QStringLiteral("Late"), 5));
    for (int i = 32; i <= 40; ++i)
        plain(i);
    boards.push_back(board(QStringLiteral("Tablet 1"), QStringLiteral("app_store_ipad"), 2064, 2752, 1));
    for (int i = 41; i <= 44; ++i)
        plain(i);
    boards.push_back(board(QStringLiteral("Tablet 2"), QStringLiteral("app_store_ipad"), 2064, 2752, 2));
    for (int i = 45; i <= 53; ++i)
        plain(i);
    // One batch: a tie on the number that the names order the other way round.
    boards.push_back(iphone(QStringLiteral("Zeta"), 60));
    boards.push_back(iphone(QStringLiteral("Alpha"), 60));
    for (int i = 61; i <= 70; ++i)
        plain(i);
    for (int i = 72; i <= 80; ++i)
        plain(i);
    boards.push_back(board(QStringLiteral("Unnumbered"), QStringLiteral("app_store_iphone_medium"), 1206, 2622));
    for (int i = 81; i <= 85; ++i)
        plain(i);
    // A tie with a listed board: the document's order puts it below.
    boards.push_back(iphone(QStringLiteral("Screen 20"), 20));
    // Unnumbered boards sort by name: "Extra 10" lands above "Extra 9".
    for (int i = 7; i <= 18; ++i)
        boards.push_back(
            board(QStringLiteral("Extra %1").arg(i), QStringLiteral("app_store_iphone_medium"), 1206, 2622));
    // Another size in the group: its detail changes.
    boards.push_back(board(QStringLiteral("Wide"), QStringLiteral("app_store_iphone_medium"), 1290, 2796, 71));
    for (int i = 86; i <= 90; ++i)
        plain(i);
    show(boards);
    ASSERT_TRUE(vm->isLoading());
    const auto fresh = [&] { return freshNavigator(); };
    int batches = 0;
    for (int i = 0; i < 100 && vm->isLoading(); ++i) {
        if (!installNextBatch())
            continue;
        ++batches;
        SCOPED_TRACE(int(vm->artboards().size()));
        const QStringList shown = listedRows(*view);
        ASSERT_EQ(
            shown.join(QLatin1Char('\n')).toStdString(), listedRows(*fresh()).join(QLatin1Char('\n')).toStdString());
        // The list is at its top: the rows on screen report frames.
        EXPECT_TRUE(shown.last().startsWith(QStringLiteral("frame ")));
    }
    EXPECT_GT(batches, 10);
    ASSERT_EQ(vm->artboards().size(), boards.size());
}

// A loading document's batches join the sidebar in place: after each, the window shows what
// a sidebar built anew over the same document paints, whether the batch's rows land on
// screen (inside a group, a new group) or below it.
TEST_F(NavigatorViewTest, AfterEveryBatchTheSidebarShowsWhatAFreshSidebarPaints)
{
    VXCanvasViewModel::ArtboardList boards;
    for (int i = 1; i <= 30; ++i)
        boards.push_back(iphone(QStringLiteral("Screen %1").arg(i), i));
    boards.push_back(iphone(QStringLiteral("Late"), 3));
    for (int i = 31; i <= 60; ++i)
        boards.push_back(iphone(QStringLiteral("Screen %1").arg(i), i));
    boards.push_back(board(QStringLiteral("Tablet"), QStringLiteral("app_store_ipad"), 2064, 2752, 1));
    for (int i = 61; i <= 90; ++i)
        boards.push_back(iphone(QStringLiteral("Screen %1").arg(i), i));
    boards.push_back(iphone(QStringLiteral("Early"), 0));
    show(boards);
    ASSERT_TRUE(vm->isLoading());
    const auto onScreen = [&] {
        return window->screen()
            ->grabWindow(window->winId(), 0, 0, view->width(), view->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    QImage before = onScreen();
    int batches = 0;
    int changed = 0;
    for (int i = 0; i < 100 && vm->isLoading(); ++i) {
        if (!installNextBatch())
            continue;
        ++batches;
        SCOPED_TRACE(int(vm->artboards().size()));
        const QImage shown = onScreen();
        const QImage fresh = freshNavigator()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(shown.isNull());
        ASSERT_EQ(shown.size(), fresh.size());
        EXPECT_EQ(shown, fresh);
        changed += shown != before ? 1 : 0;
        before = shown;
    }
    ASSERT_EQ(vm->artboards().size(), boards.size());
    EXPECT_GT(batches, 5);
    // Some batches land on screen, so the pictures compared hold their rows.
    EXPECT_GE(changed, 2);
}

// Changes made between a loading document's batches: the batches after them still show as
// a list built anew shows them.
TEST_F(NavigatorViewTest, AChangeBetweenBatchesStillShowsAsAFreshList)
{
    struct Case {
        const char *name;
        std::function<void(VXCanvasViewModel::ArtboardList &)> change;
        // The same on a list built anew, where the list keeps it itself.
        std::function<void(VXFrameNavigator &, VXCanvasViewModel::ArtboardList &)> keptByTheList = {};
    };
    const auto collapse = [](VXFrameNavigator &navigator, VXCanvasViewModel::ArtboardList &boards) {
        for (const QString &id : NavigatorSection::sectionIDs(*boards[0]))
            navigator.controller().toggleSection(id);
    };
    ArtboardListEdits *edits = nullptr;
    const std::vector<Case> cases {
        { "a selected board",
            [&](auto &boards) { SelectionWrites(*vm).setSelection({ VXSelection::artboard(boards[7]->id()) }); } },
        { "a collapsed section", [&](auto &boards) { collapse(*view, boards); }, collapse },
        { "a rename that moves a row",
            [&](auto &boards) {
                boards[3]->setSequenceIndex(9);
                edits->renameArtboard(boards[3]->id(), QStringLiteral("Moved"));
            } },
        { "a title-only rename",
            [&](auto &boards) { edits->renameArtboard(boards[4]->id(), QStringLiteral("Renamed")); } },
        { "a deleted board",
            [&](auto &boards) { edits->deleteArtboards({ boards[2]->id() }, QStringLiteral("Delete")); } },
        { "a board renumbered", [&](auto &boards) { boards[1]->setSequenceIndex(500); } },
        { "a language layer",
            [&](auto &) { LanguageLayerWrites(*languages).setActiveLanguage(QStringLiteral("de")); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VXCanvasViewModel::ArtboardList boards;
        for (int i = 1; i <= 40; ++i) {
            boards.push_back(iphone(QStringLiteral("Screen %1").arg(i), i));
            if (i % 7 == 0)
                boards.push_back(variant(boards.back(), QStringLiteral("de")));
        }
        languages = std::make_shared<LanguageLayerManager>();
        show(boards);
        ArtboardListEdits listEdits(*coordinator);
        edits = &listEdits;
        int step = 0;
        const auto fresh = [&] {
            auto navigator = freshNavigator();
            if (step >= 3 && c.keptByTheList) {
                c.keptByTheList(*navigator, boards);
                settle();
            }
            return navigator;
        };
        for (int i = 0; i < 100 && vm->isLoading(); ++i) {
            if (!installNextBatch())
                continue;
            if (++step == 3) {
                c.change(boards);
                settle();
            }
            SCOPED_TRACE(int(vm->artboards().size()));
            ASSERT_EQ(listedRows(*view).join(QLatin1Char('\n')).toStdString(),
                listedRows(*fresh()).join(QLatin1Char('\n')).toStdString());
        }
        EXPECT_GT(step, 5);
        window.reset();
        view = nullptr;
        vm->tearDown();
        scheduler->runPending();
    }
}

TEST_F(NavigatorViewTest, ReturnRenamesTheSelectedArtboardAsOneStep)
{
    const auto home = iphone(QStringLiteral("Home"), 1);
    show({ home });
    SelectionWrites(*vm).setSelection({ VXSelection::artboard(home->id()) });
    settle();
    view->list()->setFocus();
    press(view->list(), Qt::Key_Return);
    auto *field = view->findChild<QLineEdit *>(QStringLiteral("studio.artboardRow.renameField"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), QStringLiteral("Home"));
    EXPECT_EQ(view->controller().renamingArtboardID(), home->id());
    field->setText(QStringLiteral("  Welcome  "));
    press(field, Qt::Key_Return);
    EXPECT_EQ(home->name(), QStringLiteral("Welcome"));
    EXPECT_EQ(manager->undoActionName(), QStringLiteral("Rename"));
    EXPECT_FALSE(view->controller().renamingArtboardID());

    EXPECT_EQ(row(home).data().toString(), QStringLiteral("1. Welcome"));

    // Escape gives up without a change.
    press(view->list(), Qt::Key_Return);
    field = view->findChild<QLineEdit *>(QStringLiteral("studio.artboardRow.renameField"));
    ASSERT_TRUE(field);
    field->setText(QStringLiteral("Other"));
    press(field, Qt::Key_Escape);
    EXPECT_EQ(home->name(), QStringLiteral("Welcome"));

    // So does Tab, as any other way out of the field, and no other row opens for renaming.
    press(view->list(), Qt::Key_Return);
    field = view->findChild<QLineEdit *>(QStringLiteral("studio.artboardRow.renameField"));
    ASSERT_TRUE(field);
    field->setText(QStringLiteral("Tabbed"));
    press(field, Qt::Key_Tab);
    settle();
    EXPECT_EQ(home->name(), QStringLiteral("Welcome"));
    EXPECT_FALSE(view->controller().renamingArtboardID());
    field = view->findChild<QLineEdit *>(QStringLiteral("studio.artboardRow.renameField"));
    EXPECT_FALSE(field && field->isVisible()) << "no field is left open";
    EXPECT_EQ(manager->undoActionName(), QStringLiteral("Rename")) << "one rename step, the first";
}

// A rename from elsewhere (an agent, the canvas) repaints the renamed row alone: each one
// repainted every row of the list.
TEST_F(NavigatorViewTest, ARenameFromElsewhereRepaintsOnlyTheRenamedRow)
{
    const auto home = iphone(QStringLiteral("Home"), 1);
    const auto list = iphone(QStringLiteral("List"), 2);
    const auto more = iphone(QStringLiteral("More"), 3);
    show({ home, list, more });
    SelectionWrites(*vm).setSelection({ VXSelection::artboard(home->id()) });
    settle();
    PaintedRegion recorder(view->list()->viewport());
    ArtboardListEdits(*coordinator).renameArtboard(list->id(), QStringLiteral("Browse"));
    settle();
    EXPECT_EQ(row(list).data().toString(), QStringLiteral("2. Browse"));
    const QRect renamed = view->list()->visualRect(row(list));
    ASSERT_TRUE(recorder.painted.intersects(renamed));
    EXPECT_TRUE((recorder.painted - QRegion(renamed)).isEmpty()) << recorder.painted.boundingRect().height();
}

// A rename that changes the order moves the renamed row alone: the list was built anew,
// every row of a large document with it, and then laid out every row again.
TEST_F(NavigatorViewTest, ARenameThatChangesTheOrderMovesOnlyTheRenamedRow)
{
    // Artboards of one sequence index sort by name.
    const auto alpha = iphone(QStringLiteral("Alpha"), 1);
    const auto beta = iphone(QStringLiteral("Beta"), 1);
    const auto gamma = iphone(QStringLiteral("Gamma"), 1);
    const auto delta = iphone(QStringLiteral("Delta"), 1);
    show({ alpha, beta, gamma, delta });
    auto *model = qobject_cast<QStandardItemModel *>(view->list()->model());
    ASSERT_TRUE(model);
    SelectionWrites(*vm).setSelection({ VXSelection::artboard(alpha->id()), VXSelection::artboard(gamma->id()) });
    settle();
    const auto texts = [&] {
        const QModelIndex section = row(beta).parent();
        QStringList seen;
        for (int r = 0; r < model->rowCount(section); ++r)
            seen << model->index(r, 0, section).data().toString();
        return seen;
    };
    ASSERT_EQ(texts(),
        (QStringList { QStringLiteral("1. Alpha"), QStringLiteral("1. Beta"), QStringLiteral("1. Delta"),
            QStringLiteral("1. Gamma") }));
    const auto items = [&] {
        const QModelIndex section = row(beta).parent();
        QList<const QStandardItem *> placed;
        for (int r = 0; r < model->rowCount(section); ++r)
            placed << model->itemFromIndex(model->index(r, 0, section));
        return placed;
    };
    const auto placed = items();
    int resets = 0;
    int moved = 0;
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, [&] { ++moved; });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { ++moved; });

    // The first row goes last; one between goes first.
    ArtboardListEdits(*coordinator).renameArtboard(alpha->id(), QStringLiteral("Omega"));
    settle();
    EXPECT_EQ(texts(),
        (QStringList { QStringLiteral("1. Beta"), QStringLiteral("1. Delta"), QStringLiteral("1. Gamma"),
            QStringLiteral("1. Omega") }));
    ArtboardListEdits(*coordinator).renameArtboard(gamma->id(), QStringLiteral("Aleph"));
    settle();
    EXPECT_EQ(texts(),
        (QStringList { QStringLiteral("1. Aleph"), QStringLiteral("1. Beta"), QStringLiteral("1. Delta"),
            QStringLiteral("1. Omega") }));
    // No row leaves the list, which would lay out every row again: each place keeps its
    // item and shows its new board.
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(items(), placed);
    // The moved rows keep their selection, on the list and on the canvas.
    EXPECT_TRUE(view->list()->selectionModel()->isSelected(row(alpha)));
    EXPECT_TRUE(view->list()->selectionModel()->isSelected(row(gamma)));
    EXPECT_FALSE(view->list()->selectionModel()->isSelected(row(beta)));
    EXPECT_EQ(selectedIDs(), (QSet<QUuid> { alpha->id(), gamma->id() }));

    // Undone, the rows go back where a first build puts them.
    manager->undo();
    manager->undo();
    settle();
    EXPECT_EQ(texts(),
        (QStringList { QStringLiteral("1. Alpha"), QStringLiteral("1. Beta"), QStringLiteral("1. Delta"),
            QStringLiteral("1. Gamma") }));
    EXPECT_EQ(resets, 0);
}

// A row that moves repaints the places on screen it passed, not the rest of the list.
TEST_F(NavigatorViewTest, AMovedRowRepaintsOnlyThePlacesItPassed)
{
    // Artboards of one sequence index sort by name.
    const auto alpha = iphone(QStringLiteral("Alpha"), 1);
    const auto beta = iphone(QStringLiteral("Beta"), 1);
    const auto delta = iphone(QStringLiteral("Delta"), 1);
    const auto epsilon = iphone(QStringLiteral("Epsilon"), 1);
    const auto gamma = iphone(QStringLiteral("Gamma"), 1);
    show({ alpha, beta, delta, epsilon, gamma });
    const auto rect
        = [&](const std::shared_ptr<VXArtboard> &artboard) { return view->list()->visualRect(row(artboard)); };
    const QRegion passed = QRegion(rect(alpha)) + rect(beta) + rect(delta);
    const QRegion still = QRegion(rect(epsilon)) + rect(gamma) + view->list()->visualRect(row(alpha).parent());
    PaintedRegion recorder(view->list()->viewport());

    ArtboardListEdits(*coordinator).renameArtboard(alpha->id(), QStringLiteral("Dog"));
    settle();
    EXPECT_EQ(row(beta).row(), 0);
    EXPECT_EQ(row(alpha).row(), 2);
    EXPECT_EQ(row(alpha).data().toString(), QStringLiteral("1. Dog"));
    EXPECT_EQ(row(delta).data().toString(), QStringLiteral("1. Delta"));
    EXPECT_EQ(recorder.painted.intersected(passed), passed);
    EXPECT_TRUE(recorder.painted.intersected(still).isEmpty()) << recorder.painted.boundingRect().height();
}

TEST_F(NavigatorViewTest, DeleteAndBackspaceEachDeleteTheSelectedArtboardAsOneStep)
{
    const auto home = iphone(QStringLiteral("Home"), 1);
    const auto list = iphone(QStringLiteral("List"), 2);
    const auto detail = iphone(QStringLiteral("Detail"), 3);
    show({ home, list, detail });
    for (const auto &[artboard, key] :
        { std::pair { home, int(Qt::Key_Delete) }, std::pair { list, int(Qt::Key_Backspace) } }) {
        SelectionWrites(*vm).setSelection({ VXSelection::artboard(artboard->id()) });
        settle();
        view->list()->setFocus();
        press(view->list(), key);
        EXPECT_FALSE(vm->artboard(artboard->id())) << key;
        EXPECT_FALSE(manager->undoActionName().isEmpty()) << key;
    }
    EXPECT_EQ(vm->artboards().size(), 1u);
    manager->undo();
    settle();
    EXPECT_EQ(vm->artboards().size(), 2u);
}

TEST_F(NavigatorViewTest, ArtboardsAddedAndDeletedAgainLeaveNoRowNamesBehind)
{
    const auto home = iphone(QStringLiteral("Home"), 1);
    show({ home });
    const auto kept = view->rowNameCount();
    // An agent adds and deletes screenshots for hours; each one gets a row while it lives.
    for (int cycle = 0; cycle < 20; ++cycle) {
        const auto added = ArtboardListEdits(*coordinator)
                               .addArtboard(QStringLiteral("app_store_iphone_medium"), std::nullopt, home->id());
        ASSERT_TRUE(added) << cycle;
        settle();
        ASSERT_TRUE(row(added).isValid()) << cycle;
        ArtboardListEdits(*coordinator).deleteArtboardQuietly(added->id(), QStringLiteral("Delete Screenshot"));
        settle();
        EXPECT_FALSE(row(added).isValid()) << cycle;
    }
    EXPECT_EQ(view->rowNameCount(), kept);
    EXPECT_TRUE(row(home).isValid());
}

TEST_F(NavigatorViewTest, RowsAreDraggedOnlyWithinTheirSection)
{
    const auto a = iphone(QStringLiteral("A"), 1);
    const auto b = iphone(QStringLiteral("B"), 2);
    const auto mac = board(QStringLiteral("Mac"), QStringLiteral("app_store_mac"), 2880, 1800, 1);
    show({ a, b, mac });
    drop(row(a), row(mac));
    EXPECT_EQ(navigator->model().presetNodes()[0].artboardIDs, (QList<QUuid> { a->id(), b->id() }));
    EXPECT_FALSE(manager->canUndo());
    drop(row(a), row(b));
    EXPECT_EQ(view->controller().model().presetNodes()[0].artboardIDs, (QList<QUuid> { b->id(), a->id() }));
    EXPECT_EQ(manager->undoActionName(), QStringLiteral("Reorder Screenshots"));
}

TEST_F(NavigatorViewTest, HoverFillsFadeInAndOutOverATenthOfASecondUnlessMotionIsReduced)
{
    const auto home = iphone(QStringLiteral("Home"), 1);
    const auto list = iphone(QStringLiteral("List"), 2);
    for (const bool reduce : { false, true }) {
        SCOPED_TRACE(reduce);
        ScopedServices<UiServices> services { [reduce](
                                                  UiServices &s) { s.reduceMotion = [reduce] { return reduce; }; } };
        show({ home, list });
        const auto &fade = view->hoverFade();
        pointerAt(view->list()->visualRect(row(home)).center());
        if (reduce) {
            EXPECT_FALSE(fade.animation());
            EXPECT_EQ(fade.amount(row(home)), 1.0);
        } else {
            ASSERT_TRUE(fade.animation());
            EXPECT_EQ(fade.animation()->duration(), 120);
            EXPECT_EQ(fade.animation()->easingCurve().type(), QEasingCurve::InOutQuad);
            EXPECT_EQ(fade.amount(row(home)), 0.0);
            fade.animation()->setCurrentTime(60);
            EXPECT_NEAR(fade.amount(row(home)), 0.5, 0.01);
            fade.animation()->setCurrentTime(120);
            EXPECT_EQ(fade.amount(row(home)), 1.0);
        }
        // Moving on: the row left fades out while the next fades in.
        pointerAt(view->list()->visualRect(row(list)).center());
        if (reduce) {
            EXPECT_EQ(fade.amount(row(home)), 0.0);
            EXPECT_EQ(fade.amount(row(list)), 1.0);
        } else {
            EXPECT_EQ(fade.amount(row(home)), 1.0);
            fade.animation()->setCurrentTime(60);
            EXPECT_NEAR(fade.amount(row(home)), 0.5, 0.01);
            EXPECT_NEAR(fade.amount(row(list)), 0.5, 0.01);
            fade.animation()->setCurrentTime(120);
            EXPECT_EQ(fade.amount(row(home)), 0.0);
        }
        pointerLeaves();
        if (fade.animation())
            fade.animation()->setCurrentTime(120);
        EXPECT_EQ(fade.amount(row(list)), 0.0);
    }
}

// A variant's row names its language once, without the region in a second pair of brackets.
// The hovered row's pencil and reorder grip are drawn, not widgets: the list answers a
// tip request over them with their own tip, and over anything else with none.
TEST_F(NavigatorViewTest, TheHoveredRowsPencilAndGripCarryTheirTips)
{
    const auto home = iphone(QStringLiteral("Home"), 1);
    const auto list = iphone(QStringLiteral("List"), 2);
    const auto german = variant(home, QStringLiteral("de-DE"));
    show({ home, list, german });
    // Each tip along the middle of a row, as runs of one text from left to right.
    const auto tipsAcross = [&](const QModelIndex &index) {
        const QRect rect = view->list()->visualRect(index);
        QStringList runs;
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QString tip = view->rowControlTip(index, QPoint(x, rect.center().y()));
            if (!tip.isEmpty() && (runs.isEmpty() || runs.last() != tip))
                runs << tip;
        }
        return runs;
    };
    pointerAt(view->list()->visualRect(row(home)).center());
    EXPECT_EQ(
        tipsAcross(row(home)), (QStringList { QStringLiteral("Rename"), QStringLiteral("Drag rows to reorder") }));
    EXPECT_TRUE(view->rowControlTip(row(home), view->list()->visualRect(row(home)).center()).isEmpty());
    // Only the hovered row shows them.
    EXPECT_TRUE(tipsAcross(row(list)).isEmpty());

    // On a language layer rows are not reordered, and a variant is not renamed here.
    LanguageLayerWrites(*languages).setActiveLanguage(QStringLiteral("de-DE"));
    settle();
    pointerAt(view->list()->visualRect(row(german)).center());
    EXPECT_TRUE(tipsAcross(row(german)).isEmpty());
}

TEST_F(NavigatorViewTest, AVariantRowNamesItsLanguage)
{
    const auto home = iphone(QStringLiteral("Launch"), 1);
    const auto german = variant(home, QStringLiteral("de-DE"));
    show({ home, german });
    LanguageLayerWrites(*languages).setActiveLanguage(QStringLiteral("de-DE"));
    settle();
    EXPECT_EQ(row(german).data().toString(), QStringLiteral("1. Launch (German)"));
}

TEST_F(NavigatorViewTest, AMissingTranslationOffersTheSource)
{
    const auto home = iphone(QStringLiteral("Home"), 1);
    const auto german = variant(home, QStringLiteral("de"));
    german->setSizePresetID(QStringLiteral("app_store_ipad"));
    show({ home, german });
    LanguageLayerWrites(*languages).setActiveLanguage(QStringLiteral("de"));
    settle();
    const QString sectionID = NavigatorSection::sectionIDs(*home).front();
    auto *source = view->findChild<QPushButton *>(QStringLiteral("studio.viewSource.") + sectionID);
    ASSERT_TRUE(source);
    source->click();
    settle();
    EXPECT_FALSE(languages->activeLanguage());
    EXPECT_EQ(selectedIDs(), QSet<QUuid> { home->id() });
}

TEST_F(NavigatorViewTest, TheHeaderPlusFadesWithItsGroupAndAddsAfterTheAnchor)
{
    for (const bool reduce : { false, true }) {
        SCOPED_TRACE(reduce ? "reduced motion" : "full motion");
        ScopedServices<UiServices> services { [reduce](
                                                  UiServices &s) { s.reduceMotion = [reduce] { return reduce; }; } };
        canAdd = true;
        calls.clear();
        const auto home = iphone(QStringLiteral("Home"), 1);
        const auto list = iphone(QStringLiteral("List"), 2);
        show({ home, list });
        const QString sectionID = NavigatorSection::sectionIDs(*home).front();
        NavigatorHeaderAddButton *plus = view->addButton(sectionID);
        ASSERT_TRUE(plus);
        // The App Information header has no "+".
        EXPECT_FALSE(view->addButton(QStringLiteral("appInformation")));
        EXPECT_EQ(plus->accessibleName(), QStringLiteral("Add to iPhone Screenshots"));
        EXPECT_TRUE(RichTipModifier::find(plus)->isActive());
        EXPECT_EQ(RichTipModifier::find(plus)->tip().title, QStringLiteral("Add Artboard"));
        EXPECT_EQ(plus->opacity(), 0);

        // Over one of the group's rows, not its header: the "+" fades in over 0.16 s.
        pointerAt(view->list()->visualRect(row(list)).center());
        EXPECT_TRUE(plus->isShown());
        if (!reduce) {
            ASSERT_EQ(plus->fadeAnimation()->state(), QAbstractAnimation::Running);
            EXPECT_EQ(plus->fadeAnimation()->duration(), 160);
            plus->fadeAnimation()->setCurrentTime(80);
            EXPECT_GT(plus->opacity(), 0);
            EXPECT_LT(plus->opacity(), 1);
            plus->fadeAnimation()->setCurrentTime(160);
        }
        EXPECT_EQ(plus->opacity(), 1);
        pointerLeaves();
        EXPECT_FALSE(plus->isShown());
        if (!reduce)
            plus->fadeAnimation()->setCurrentTime(160);
        EXPECT_EQ(plus->opacity(), 0);

        // Keyboard focus keeps it shown without the pointer.
        plus->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(plus->hasFocus());
        EXPECT_TRUE(plus->isShown());
        view->list()->setFocus(Qt::TabFocusReason);
        EXPECT_FALSE(plus->isShown());

        plus->click();
        EXPECT_EQ(calls.filter(QStringLiteral("add after ")),
            QStringList { QStringLiteral("add after ") + list->id().toString() });

        // Unable to add: still there, but disabled and without its tip.
        canAdd = false;
        view->studioStateChanged();
        ASSERT_EQ(view->addButton(sectionID), plus);
        EXPECT_FALSE(plus->isEnabled());
        EXPECT_FALSE(RichTipModifier::find(plus)->isActive());
        window.reset();
        TearDown();
    }
}

TEST_F(NavigatorViewTest, HeadersTellWhichGroupIsOnCanvasAndTurnTheirChevrons)
{
    for (const bool reduce : { false, true }) {
        SCOPED_TRACE(reduce ? "reduced motion" : "full motion");
        ScopedServices<UiServices> services { [reduce](
                                                  UiServices &s) { s.reduceMotion = [reduce] { return reduce; }; } };
        const auto home = iphone(QStringLiteral("Home"), 1);
        const auto pad = board(QStringLiteral("Pad"), QStringLiteral("app_store_ipad"), 2064, 2752, 1);
        show({ home, pad });
        SelectionWrites(*vm).setSelection({ VXSelection { pad->id() } });
        settle();
        const auto header = [&](const VXArtboard &artboard) {
            return view->indexWithIdentifier(
                QStringLiteral("studio.section.") + NavigatorSection::sectionIDs(artboard).front());
        };
        EXPECT_EQ(header(*pad).data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("On canvas"));
        EXPECT_EQ(header(*home).data(Qt::AccessibleDescriptionRole).toString(), QString());

        const QString sectionID = NavigatorSection::sectionIDs(*home).front();
        EXPECT_EQ(view->chevronAngle(sectionID), 90);
        const QRect rect = view->list()->visualRect(header(*home));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(rect.left() + 8, rect.center().y()),
            QPointF(view->list()->viewport()->mapToGlobal(QPoint(rect.left() + 8, rect.center().y()))), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->list()->viewport(), &press);
        settle();
        if (!reduce) {
            QVariantAnimation *turn = view->chevronTurn(sectionID);
            ASSERT_TRUE(turn);
            turn->setCurrentTime(80);
            EXPECT_GT(view->chevronAngle(sectionID), 0);
            EXPECT_LT(view->chevronAngle(sectionID), 90);
            turn->setCurrentTime(160);
        } else {
            EXPECT_FALSE(view->chevronTurn(sectionID));
        }
        EXPECT_EQ(view->chevronAngle(sectionID), 0);
        window.reset();
        TearDown();
    }
}

// A loading document adds its artboards in batches: rows and sections that only join the
// list are inserted into it as it stands; any other change builds it anew.
TEST_F(NavigatorViewTest, ArtboardsJoiningTheListAreInsertedWithoutRebuildingIt)
{
    const auto home = iphone(QStringLiteral("Home"), 1);
    const auto more = iphone(QStringLiteral("More"), 3);
    show({ home, more });
    auto *model = qobject_cast<QStandardItemModel *>(view->list()->model());
    ASSERT_TRUE(model);
    int resets = 0;
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    // Each section's identifier, then its rows' texts.
    const auto rows = [&] {
        QStringList seen;
        for (int s = 1; s < model->rowCount(); ++s) {
            const QModelIndex section = model->index(s, 0);
            seen << section.data(VXFrameNavigator::IdentifierRole).toString();
            for (int r = 0; r < model->rowCount(section); ++r)
                seen << model->index(r, 0, section).data().toString();
        }
        return seen;
    };
    const QStandardItem *homeItem = model->itemFromIndex(row(home));
    ScopedServices<UiServices> services { [](UiServices &s) { s.reduceMotion = [] { return true; }; } };
    pointerAt(view->list()->visualRect(row(home)).center());
    ASSERT_EQ(view->hoverFade().amount(row(home)), 1.0);

    const auto first = iphone(QStringLiteral("First"), 0);
    const auto list = iphone(QStringLiteral("List"), 2);
    const auto pad = board(QStringLiteral("Pad"), QStringLiteral("app_store_ipad"), 2064, 2752, 1);
    vm->appendArtboards({ list, pad, first });
    settle();
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(model->itemFromIndex(row(home)), homeItem);
    const QString phones = row(home).parent().data(VXFrameNavigator::IdentifierRole).toString();
    const QString pads = row(pad).parent().data(VXFrameNavigator::IdentifierRole).toString();
    const QStringList grown = rows();
    EXPECT_EQ(grown.mid(grown.indexOf(phones), 5),
        (QStringList { phones, QStringLiteral("0. First"), QStringLiteral("1. Home"), QStringLiteral("2. List"),
            QStringLiteral("3. More") }));
    EXPECT_EQ(grown.mid(grown.indexOf(pads), 2), (QStringList { pads, QStringLiteral("1. Pad") }));
    EXPECT_TRUE(view->list()->visualRect(row(pad)).isValid());
    // The groups' new contents give the list a new identity: its rows' states start afresh.
    EXPECT_EQ(view->hoverFade().amount(row(home)), 0.0);
    SelectionWrites(*vm).setSelection({ VXSelection::artboard(first->id()) });
    settle();
    EXPECT_TRUE(view->list()->selectionModel()->isSelected(row(first)));

    // An artboard leaving builds the list anew, to the same rows a first build gives.
    vm->setArtboards({ first, home, more, pad });
    settle();
    EXPECT_GE(resets, 1);
    const QStringList shrunk = rows();
    EXPECT_EQ(shrunk.mid(shrunk.indexOf(phones), 4),
        (QStringList { phones, QStringLiteral("0. First"), QStringLiteral("1. Home"), QStringLiteral("3. More") }));
    EXPECT_FALSE(row(list).isValid());
    EXPECT_TRUE(view->list()->selectionModel()->isSelected(row(first)));
}

// A loading document appends after every batch: a batch joining below the rows on screen
// repaints nothing of the list, one joining on screen repaints where its rows show.
TEST_F(NavigatorViewTest, BatchesJoiningBelowTheScreenRepaintNothingOfTheList)
{
    VXCanvasViewModel::ArtboardList boards;
    for (int i = 1; i <= 60; ++i)
        boards.push_back(iphone(QStringLiteral("Screen %1").arg(i), i));
    show(boards);
    ASSERT_TRUE(vm->isLoading());
    int below = 0;
    int shown = 0;
    for (int i = 0; i < 40 && vm->isLoading(); ++i) {
        const size_t before = vm->artboards().size();
        PaintedRegion recorder(view->list()->viewport());
        if (!installNextBatch())
            continue;
        SCOPED_TRACE(int(before));
        // The batch's first board is its topmost row.
        const QRect screen = view->list()->viewport()->rect();
        const QRect place = view->list()->visualRect(row(vm->artboards()[before])) & screen;
        if (place.isEmpty()) {
            ++below;
            EXPECT_TRUE(recorder.painted.isEmpty()) << recorder.painted.boundingRect().height();
        } else {
            ++shown;
            EXPECT_TRUE((QRegion(place) - recorder.painted).isEmpty());
        }
    }
    ASSERT_EQ(vm->artboards().size(), boards.size());
    EXPECT_GE(below, 3);
    EXPECT_GE(shown, 2);
}

TEST_F(NavigatorViewTest, TheGroupHoverKnowsTheFramesOfTheRowsOnScreenWhereverTheListIsScrolled)
{
    VXCanvasViewModel::ArtboardList artboards;
    for (int i = 0; i < 8; ++i)
        artboards.push_back(iphone(QStringLiteral("Phone %1").arg(i), i));
    for (int i = 0; i < 3; ++i)
        artboards.push_back(board(QStringLiteral("Pad %1").arg(i), QStringLiteral("app_store_ipad"), 2064, 2752, i));
    show(artboards);
    // Room for a few rows: the list scrolls.
    view->resize(300, 150);
    settle();
    auto *list = view->list();
    const QAbstractItemModel *model = list->model();
    const QRect visible = list->viewport()->rect();
    // The rows on screen of every section but the App Information, each framed where it is.
    const auto expected = [&] {
        QHash<QString, QHash<QString, QRectF>> frames;
        for (int s = 1; s < model->rowCount(); ++s) {
            const QModelIndex section = model->index(s, 0);
            auto &rows = frames[section.data(VXFrameNavigator::SectionIDRole).toString()];
            if (list->visualRect(section).intersects(visible))
                rows.insert(QStringLiteral("header"), QRectF(list->visualRect(section)));
            for (int r = 0; r < model->rowCount(section); ++r) {
                const QModelIndex row = model->index(r, 0, section);
                const QString id = VXFrameNavigator::RowKind(row.data(VXFrameNavigator::KindRole).toInt())
                        == VXFrameNavigator::RowKind::add
                    ? QStringLiteral("add")
                    : row.data(VXFrameNavigator::ArtboardIDRole).toString().toUpper();
                if (list->visualRect(row).intersects(visible))
                    rows.insert(id, QRectF(list->visualRect(row)));
            }
        }
        frames.removeIf([](const auto &rows) { return rows.value().isEmpty(); });
        return frames;
    };
    auto *bar = list->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    for (const int at : { bar->maximum(), bar->maximum() / 2, 0 }) {
        SCOPED_TRACE(at);
        bar->setValue(at);
        settle();
        const auto frames = view->hover().rowFrames();
        EXPECT_EQ(frames, expected());
        int framed = 0;
        for (const auto &rows : frames)
            framed += int(rows.size());
        // A screen's worth of rows, not the whole list.
        EXPECT_GE(framed, 3);
        EXPECT_LE(framed, 7);
    }
}

TEST_F(NavigatorViewTest, ADocumentWithoutArtboardsShowsTheEmptyState)
{
    show({});
    EXPECT_TRUE(view->isShowingEmptyState());
    EXPECT_TRUE(view->indexWithIdentifier(QStringLiteral("studio.metadataButton")).isValid());
    // Its line is a caption beside the list's body text.
    const auto *empty = view->findChild<QWidget *>(QStringLiteral("studio.frameNavigator.emptyState"));
    ASSERT_NE(empty, nullptr);
    const QLabel *line = nullptr;
    for (const auto *label : empty->findChildren<QLabel *>()) {
        if (label->text() == QStringLiteral("Add an artboard to get started."))
            line = label;
    }
    ASSERT_NE(line, nullptr);
    EXPECT_DOUBLE_EQ(line->font().pointSizeF(), empty->font().pointSizeF() * 0.85);
}

} // namespace
