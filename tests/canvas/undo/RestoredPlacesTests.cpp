/*
 * Checks that undo and redo restore where things stood, not just that they exist: the order of the
 * artboard list, the positions on the canvas and the crops of callouts. The tests share one
 * pattern: record the state, run an edit through the coordinator or the view model, let the
 * scheduled work run, record the state again, then go back and forth twice. The second round
 * starts from what a redo left, so a redo that damages the history or rebuilds an artboard under
 * another ID shows up there.
 */
#include "RandomEdits.h"
#include "ScriptedScanner.h"
#include "UndoTestSupport.h"
#include "canvas/BasicAppStoreMetadataStore.h"
#include "canvas/CanvasServices.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/undo/ScreenImageOperations.h"
#include "canvas/writes/CalloutImageFiles.h"
#include "canvas/writes/ScreenImageWrites.h"
#include "tests/support/ScopedServices.h"

#include <QMimeData>
#include <QTemporaryDir>

namespace {

using namespace std::chrono_literals;

// What an undo brings back takes the place it had: in the document's list of artboards,
// which is the order a save writes, and on the canvas, for the artboards beside it.
class RestoredPlaces : public UndoTest
{
public:
    // Opens six artboards in this list order: Home, its French and German variants, List, its
    // German variant, Detail. The variants sit between the screenshots, so a deletion leaves gaps
    // inside the list and putting artboards back at the end would not pass.
    void SetUp() override
    {
        auto home = board(QStringLiteral("Home"), 1, 0);
        auto list = board(QStringLiteral("List"), 2, 2);
        auto detail = board(QStringLiteral("Detail"), 3, 4, QStringLiteral("iPhoneDuo"));
        open({ home, variant(home, QStringLiteral("fr")), variant(home, QStringLiteral("de")), list,
            variant(list, QStringLiteral("de")), detail });
    }
    // The order counts when two of these lists are compared, so the same artboards in another
    // order are a failure.
    [[nodiscard]] QList<QUuid> listed() const
    {
        QList<QUuid> ids;
        for (const auto &artboard : viewModel->artboards())
            ids << artboard->id();
        return ids;
    }
    // Keyed by ID, so that a comparison looks at the places alone; the order in the list is left
    // to listed().
    [[nodiscard]] QHash<QUuid, Float3> positions() const
    {
        QHash<QUuid, Float3> result;
        for (const auto &artboard : viewModel->artboards())
            result.insert(artboard->id(), artboard->position());
        return result;
    }
};

TEST_F(RestoredPlaces, UndoneDeletionsComeBackInTheirPlacesInTheList)
{
    struct Case {
        const char *name;
        std::function<void(RestoredPlaces &)> remove;
    };
    const Case cases[] = {
        { "a screenshot with its variants",
            [](RestoredPlaces &t) {
                ArtboardListEdits(*t.coordinator)
                    .deleteArtboards({ t.at(0)->id() }, QStringLiteral("Delete Screenshot"));
            } },
        { "a language",
            [](RestoredPlaces &t) {
                LanguageDeletion(*t.coordinator)
                    .deleteLocalization({ QStringLiteral("de") }, std::make_shared<LanguageLayerManager>(), {},
                        std::make_shared<BasicAppStoreMetadataStore>());
            } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs the full list again, because the case before it ends on a redo with its
        // artboards deleted.
        SetUp();
        const QList<QUuid> before = listed();
        c.remove(*this);
        turn();
        const QList<QUuid> removed = listed();
        // An edit that removed nothing would let all the checks in the loop pass, so the test
        // stops here in that case.
        ASSERT_NE(removed, before);
        for (int round = 0; round < 2; ++round) {
            manager->undo();
            EXPECT_EQ(listed(), before);
            manager->redo();
            EXPECT_EQ(listed(), removed);
        }
    }
}

// An add, a duplicate or a paste lays the rows out anew; undoing it leaves every other
// artboard where it stood before, and redoing it where it stood after.
TEST_F(RestoredPlaces, UndoingAnAdditionLeavesTheOthersWhereTheyStood)
{
    struct Case {
        const char *name;
        std::function<void(RestoredPlaces &)> add;
    };
    const Case cases[] = {
        { "add",
            [](RestoredPlaces &t) {
                ArtboardListEdits(*t.coordinator).addArtboard(std::nullopt, std::nullopt, t.at(3)->id());
            } },
        { "duplicate",
            [](RestoredPlaces &t) { ArtboardListEdits(*t.coordinator).duplicateArtboards({ t.at(0)->id() }); } },
        { "paste",
            [](RestoredPlaces &t) {
                t.viewModel->assignSelection(
                    { VXSelection::artboard(t.at(0)->id()), VXSelection::artboard(t.at(1)->id()) });
                // The copy goes into a local object rather than the system clipboard, so the test
                // neither depends on the clipboard nor changes it. The selection made above
                // decides what is copied.
                QMimeData pasteboard;
                t.coordinator->copySelectedArtboards(pasteboard);
                t.coordinator->pasteArtboards(pasteboard);
            } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(RandomEdits::document(5));
        const QList<QUuid> before = listed();
        const QHash<QUuid, Float3> placed = positions();
        c.add(*this);
        turn();
        ASSERT_NE(listed(), before);
        const QList<QUuid> added = listed();
        // Taken after the turn, so that the snapshot holds the rows as the edit finally laid them
        // out; redo is measured against it.
        const QHash<QUuid, Float3> moved = positions();
        for (int round = 0; round < 2; ++round) {
            manager->undo();
            EXPECT_EQ(listed(), before);
            EXPECT_EQ(positions(), placed);
            manager->redo();
            EXPECT_EQ(listed(), added);
            EXPECT_EQ(positions(), moved);
        }
    }
}

// Artboards added without a number and off the row layout (as a script adds plain ones)
// come back with no number and where they stood when an add, a duplicate, a paste or a
// delete is undone, and as the edit left them when it is redone.
TEST_F(RestoredPlaces, UndoPutsBackArtboardsThatHadNoNumberAndNoLayout)
{
    struct Case {
        const char *name;
        std::function<void(RestoredPlaces &)> edit;
    };
    const Case cases[] = {
        { "delete",
            [](RestoredPlaces &t) {
                ArtboardListEdits(*t.coordinator)
                    .deleteArtboards({ t.at(1)->id() }, QStringLiteral("Delete Screenshot"));
            } },
        { "add",
            [](RestoredPlaces &t) {
                ArtboardListEdits(*t.coordinator).addArtboard(std::nullopt, std::nullopt, t.at(0)->id());
            } },
        { "duplicate",
            [](RestoredPlaces &t) { ArtboardListEdits(*t.coordinator).duplicateArtboards({ t.at(2)->id() }); } },
        { "paste",
            [](RestoredPlaces &t) {
                t.viewModel->assignSelection({ VXSelection::artboard(t.at(0)->id()) });
                QMimeData pasteboard;
                t.coordinator->copySelectedArtboards(pasteboard);
                t.coordinator->pasteArtboards(pasteboard);
            } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VXCanvasViewModel::ArtboardList plain;
        for (int i = 0; i < 4; ++i) {
            VXArtboard::Init init;
            init.name = QStringLiteral("Screen %1").arg(i + 1);
            // Gives the places (0, 0), (3, 1), (6, 0) and (9, 1). The alternating second
            // coordinate keeps the four out of one straight row, so an undo that laid the rows out
            // anew would move some of them.
            init.position = { float(3 * i), float(i % 2), 0 };
            init.size = { 1.5075f, 3.2775f };
            plain.push_back(VXArtboard::make(std::move(init)));
        }
        // This replaces the fixture's view model, so bind() has to follow before an edit goes
        // through the coordinator.
        viewModel = GlimmetDocument::startViewModel(engine, std::move(plain), false, { scheduler, queue });
        bind();
        const DocumentState before = DocumentState::of(*viewModel);
        c.edit(*this);
        turn();
        const DocumentState after = DocumentState::of(*viewModel);
        ASSERT_NE(DocumentState::differences(before, after), QStringList {});
        for (int round = 0; round < 2; ++round) {
            manager->undo();
            EXPECT_DOCUMENT(*viewModel, before);
            manager->redo();
            EXPECT_DOCUMENT(*viewModel, after);
        }
    }
}

// Linking screenshots crops the callouts of each new screen again; undo shows the crops the
// callouts had, not crops made anew, and redo the crops of the link.
TEST_F(RestoredPlaces, UndoingLinkedScreenshotsGivesTheCalloutsTheirCrops)
{
    // Declared first and so destroyed last: the pictures stay on disk until everything below that
    // refers to them is gone.
    QTemporaryDir files;
    const QUrl first = RandomEdits::picture(files.path(), 0);
    const QUrl second = RandomEdits::picture(files.path(), 1);
    // The device is held through the edit, the undo and the redo instead of being looked up again,
    // so they have to write to this same object for the checks below to see it.
    const auto device = at(3)->models().front();
    device->setScreenImageURL(first);
    VXCallout callout;
    // The rectangle is given as x, y, width and height, so it runs from 0.1 to 0.6 on both axes.
    // The callout's picture is cut from the first screen with the same rectangle, which gives it a
    // crop of its own before the link.
    callout.sourceRect = QRectF(0.1, 0.1, 0.5, 0.5);
    callout.imageURL = CalloutImageFiles::writeCalloutImage(first, callout.sourceRect);
    device->setCallouts({ callout });
    viewModel->setScreenshotFolderBinding(
        ScreenshotFolderBinding { QByteArray("bookmark"), QStringLiteral("~/Shots"), std::nullopt, std::nullopt });
    // The match captures IDs rather than the artboard and device, and finds them in the view model
    // it is given.
    const auto match = std::make_shared<ScriptedScanner::Match>(
        [artboard = at(3)->id(), model = device->id(), second](VXCanvasViewModel &vm) {
            ScreenImageWrites(vm).setScreenImage(second, model, artboard, VXScreenRole::primary);
        });
    // The factory has to be in place before the folder is applied, so that the scan is the
    // scripted one, which swaps the first picture for the second on this device.
    const ScopedServices<CanvasServices> scanner { [match](CanvasServices &canvas) {
        canvas.makeScreenshotFolderScanner = [match](std::weak_ptr<VXCanvasViewModel> vm) {
            return std::make_shared<ScriptedScanner>(std::move(vm), match);
        };
    } };
    ScreenImageOperations(*viewModel).applyLinkedScreenshotsFolder(std::nullopt, false);
    // The scripted scan reports at once, but the scheduler still has to advance before the step is
    // looked for, so that work put off by the operation has run.
    scheduler->advance(10ms);
    ASSERT_EQ(manager->undoActionName(), "Link Screenshots");
    const auto linked = device->callouts();
    // If the link had left the callout as it was, the loop could not tell a restored crop from a
    // new one.
    ASSERT_NE(linked, std::vector<VXCallout> { callout });
    for (int round = 0; round < 2; ++round) {
        manager->undo();
        EXPECT_EQ(device->screenImageURL(), first);
        EXPECT_EQ(device->callouts(), std::vector<VXCallout> { callout });
        manager->redo();
        EXPECT_EQ(device->screenImageURL(), second);
        EXPECT_EQ(device->callouts(), linked);
    }
}

} // namespace
