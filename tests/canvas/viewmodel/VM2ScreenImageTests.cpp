/*
 * Tests how pictures reach the displays of devices: by import, by direct edit and by refreshing a
 * linked screenshot folder. The import tests check that only the newest request for a display may
 * complete. The folder tests replace the real scanner with a scripted one, so a test decides what
 * a scan assigns and when it reports. A refresh is asked for through ScreenImageOperations, starts
 * only when the scheduler runs, and ends in the binding's scan summary, an alert if one was
 * requested, and at most one undo step.
 */
#include "VM2Support.h"
#include "canvas/CanvasServices.h"
#include "canvas/ScreenImageSnapshot.h"
#include "canvas/alerts/AnyUserAlert.h"
#include "canvas/ports/ScreenshotFolderScanning.h"
#include "canvas/undo/ScreenImageEdits.h"
#include "canvas/undo/ScreenImageOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/ScreenImageWrites.h"
#include "platform/UndoManager.h"
#include "tests/canvas/undo/ScriptedScanner.h"
#include "tests/support/ScopedServices.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {
// A real (empty) file: the setter refuses a screen image whose file is missing.
QUrl file(const char *name)
{
    // The static directory is shared by the tests of one run and removed at exit. The same name
    // gives the same URL each time, so a test can call this again to state the expected picture.
    static QTemporaryDir shots;
    const QString path = shots.filePath(QLatin1String(name));
    if (!QFileInfo::exists(path)) {
        QFile created(path);
        created.open(QIODevice::WriteOnly);
    }
    return QUrl::fromLocalFile(path);
}

// A folder matcher whose scan a test scripts: what it sets on the view model, what it
// reports, and whether it reports at once or when the test says so.
class FakeFolderScanner final : public ScreenshotFolderScanning
{
public:
    // The scanner is made by the service factory, out of the test's reach, so both sides meet in
    // this shared script. The test fills in match, result and reportAtOnce; the scanner fills in
    // the rest.
    struct Script {
        std::function<void(VXCanvasViewModel &)> match;
        Result result;
        bool reportAtOnce = true;
        int refreshes = 0;
        // Stays at -1 until a scan finds its view model alive, which keeps "not scanned" apart
        // from "saw no artboards".
        qsizetype artboardsSeen = -1;
        // Holds the report when reportAtOnce is false, until the test takes it out and calls it.
        std::function<void(Result)> pending;
    };

    FakeFolderScanner(std::weak_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<Script> script)
        : m_viewModel(std::move(viewModel))
        , m_script(std::move(script))
    {
    }

    // Plays the scan in two stages: the match assigns pictures right away, and the completion is
    // called now or left in the script. That gap lets a test change or close the document between
    // the assignments and the report.
    void refreshLinkedFolder(const ScreenshotFolderBinding &, const std::optional<QString> &,
        std::function<void(Result)> completion) override
    {
        ++m_script->refreshes;
        // The displays the match changes are the ones the refresh assigned.
        Result assignments;
        // If the view model is already gone, the assignments stay empty, but the scan still counts
        // and still reports.
        if (auto vm = m_viewModel.lock()) {
            m_script->artboardsSeen = qsizetype(vm->artboards().size());
            // Runs the scripted match and notes which displays it replaced and assigned, so tests
            // don't have to list them by hand.
            if (m_script->match)
                assignments = ScriptedScanner::recordingAssignments(*vm, m_script->match, {});
        }
        // The recorded assignments overwrite those in the scripted result, which is why tests
        // leave these parts empty. Both captures are held by value because the report may run long
        // after this call has returned.
        auto report = [completion = std::move(completion), assignments](Result result) {
            result.replaced = assignments.replaced;
            result.assigned = assignments.assigned;
            completion(std::move(result));
        };
        if (m_script->reportAtOnce)
            report(m_script->result);
        else
            m_script->pending = std::move(report);
    }

private:
    // Weak, so that a scan waiting to report does not keep a closed document alive.
    std::weak_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<Script> m_script;
};

ScreenshotFolderBinding folder()
{
    return { QByteArray("bookmark"), QStringLiteral("~/Shots"), std::nullopt, std::nullopt };
}
} // namespace

class VM2FolderTest : public VM2Test
{
protected:
    // Opens a view model that already has a folder binding, without which a refresh starts
    // nothing.
    std::shared_ptr<VXCanvasViewModel> linked(VXCanvasViewModel::ArtboardList artboards)
    {
        auto vm = open(std::move(artboards));
        vm->setScreenshotFolderBinding(folder());
        coordinate(vm);
        return vm;
    }
    // Must be declared before the scanner member, whose initializer copies this pointer; members
    // are initialized in declaration order.
    std::shared_ptr<FakeFolderScanner::Script> script = std::make_shared<FakeFolderScanner::Script>();
    // Scanners made during a test share one script, so the refresh count adds up across the view
    // models that the test opens.
    const ScopedServices<CanvasServices> scanner { [script = script](CanvasServices &canvas) {
        canvas.makeScreenshotFolderScanner = [script](std::weak_ptr<VXCanvasViewModel> vm) {
            return std::make_shared<FakeFolderScanner>(std::move(vm), script);
        };
    } };
};

TEST_F(VM2Test, NewestImportOfADisplayWins)
{
    auto phone = device();
    auto board = base({ phone });
    auto vm = open({ board });
    const ScreenImportTarget screen { board->id(), phone->id(), VXScreenRole::primary };

    // Each start returns a new identifier, and only the latest one for a display may complete.
    // Here the second import finishes first and is accepted; the first arrives late, is refused
    // and leaves second.png in place.
    const QUuid first = ScreenImageOperations(*vm).beginScreenImport(screen);
    const QUuid second = ScreenImageOperations(*vm).beginScreenImport(screen);
    EXPECT_TRUE(ScreenImageOperations(*vm).completeScreenImport(screen, second, file("second.png")));
    EXPECT_FALSE(ScreenImageOperations(*vm).completeScreenImport(screen, first, file("first.png")));
    EXPECT_EQ(phone->screenImageURL(), file("second.png"));
    EXPECT_TRUE(vm->screenImportRequests().isEmpty());

    // A direct edit of the display drops the import still running for it.
    const QUuid running = ScreenImageOperations(*vm).beginScreenImport(screen);
    ScreenImageWrites(*vm).setScreenImage(std::nullopt, phone->id(), board->id(), VXScreenRole::primary);
    EXPECT_FALSE(ScreenImageOperations(*vm).completeScreenImport(screen, running, file("late.png")));
    EXPECT_EQ(phone->screenImageURL(), std::nullopt);

    // Imports of the other display are untouched.
    const ScreenImportTarget cover { board->id(), phone->id(), VXScreenRole::cover };
    const QUuid coverImport = ScreenImageOperations(*vm).beginScreenImport(cover);
    ScreenImageWrites(*vm).setScreenImage(file("main.png"), phone->id(), board->id(), VXScreenRole::primary);
    EXPECT_TRUE(ScreenImageOperations(*vm).completeScreenImport(cover, coverImport, file("cover.png")));
    EXPECT_EQ(phone->coverScreenImageURL(), file("cover.png"));
}

// A new picture only drops the old texture, which shows until the new one has loaded; a
// cleared display turns its plane plain white at once.
TEST_F(VM2Test, ASetDisplayReloadsItsPictureAndAClearedOneTurnsWhite)
{
    auto phone = device("iPhone15ProMax");
    auto board = base({ phone });
    auto vm = open({ board });
    // The engine log names a display by the artboard's key, a space and the device's key.
    const QString display = FakeRenderEngine::key(board->id()) + u' ' + FakeRenderEngine::key(phone->id());
    // Keeps just the calls about screen images and joins them, so a missing, extra or reordered
    // call makes the comparison fail.
    const auto engineCalls = [&] {
        QStringList calls;
        for (const QString &line : engine->calls) {
            if (line.contains(QStringLiteral("ScreenImage")))
                calls << line;
        }
        return calls.join(u'|').toStdString();
    };

    // Clears the log so that calls made while opening the document are not counted.
    engine->calls.clear();
    ScreenImageWrites(*vm).setScreenImage(file("shown.png"), phone->id(), board->id(), VXScreenRole::primary);
    EXPECT_EQ(engineCalls(), (QStringLiteral("invalidateScreenImage ") + display).toStdString());

    engine->calls.clear();
    ScreenImageWrites(*vm).setScreenImage(std::nullopt, phone->id(), board->id(), VXScreenRole::primary);
    EXPECT_EQ(engineCalls(), (QStringLiteral("reloadScreenImage ") + display).toStdString());
}

TEST_F(VM2Test, SnapshotsWalkArtboardsDevicesThenRoles)
{
    // One device has only a cover picture and the other only a main one, so both filled and empty
    // displays are captured for each role.
    auto duo = device("iPhoneDuo");
    auto phone = device();
    duo->setCoverScreenImageURL(file("cover.png"));
    phone->setScreenImageURL(file("main.png"));
    auto source = base({ duo });
    auto german = variant(source);
    // The variant starts without devices, so it gets its own here.
    german->setModels({ phone });
    auto vm = open({ source, german });

    const auto snapshots
        = ScreenImageOperations(*vm).captureScreenImageSnapshots({ VXScreenRole::primary, VXScreenRole::cover });
    // Each with its device's callouts, so that going back shows their crops again.
    const std::vector<VXCallout> none;
    // Two artboards with one device each and two roles give four snapshots. Displays without a
    // picture are listed too, with no URL, so that restoring can clear them again.
    const std::vector<ScreenImageSnapshot> expected {
        { source->id(), duo->id(), std::nullopt, VXScreenRole::primary, none },
        { source->id(), duo->id(), file("cover.png"), VXScreenRole::cover, none },
        { german->id(), phone->id(), file("main.png"), VXScreenRole::primary, none },
        { german->id(), phone->id(), std::nullopt, VXScreenRole::cover, none },
    };
    EXPECT_EQ(snapshots, expected);
}

TEST_F(VM2FolderTest, WithoutALinkedFolderNothingStarts)
{
    auto vm = open({ base({ device() }) });
    coordinate(vm);
    // Opening may leave work of its own in the scheduler, so the count is compared with this value
    // and not with zero.
    const size_t pending = scheduler->pendingCount();
    ScreenImageOperations(*vm).applyLinkedScreenshotsFolder(std::nullopt, true);
    EXPECT_EQ(scheduler->pendingCount(), pending);
    scheduler->runPending();
    EXPECT_EQ(script->refreshes, 0);
    EXPECT_FALSE(vm->criticalAlert());
}

// Through the window's real coordinator and undo manager, grouping by event.
TEST_F(VM2FolderTest, RefreshIsOneUndoStepThatRestoresAndReappliesEveryScreen)
{
    // One display starts with a picture and two start empty, spread over two artboards, so undo
    // has to restore an old picture as well as clear new ones.
    auto a = device();
    auto b = device();
    auto c = device();
    a->setScreenImageURL(file("old.png"));
    auto first = base({ a, b });
    auto second = base({ c });
    auto vm = linked({ first, second });

    // Runs inside the scan, so these three writes are the assignments recorded for the refresh.
    script->match = [&](VXCanvasViewModel &model) {
        ScreenImageWrites(model).setScreenImage(file("a.png"), a->id(), first->id(), VXScreenRole::primary);
        ScreenImageWrites(model).setScreenImage(file("b.png"), b->id(), first->id(), VXScreenRole::primary);
        ScreenImageWrites(model).setScreenImage(file("c.png"), c->id(), second->id(), VXScreenRole::primary);
    };
    script->result = { QStringLiteral("3 images"), { { { QStringLiteral("en-US"), {} } }, 3 }, {}, {} };

    ScreenImageOperations(*vm).applyLinkedScreenshotsFolder(std::nullopt, false);
    EXPECT_EQ(script->refreshes, 0) << "the caller does not wait for the refresh";
    scheduler->runPending();
    ASSERT_EQ(script->refreshes, 1);

    ASSERT_TRUE(vm->screenshotFolderBinding());
    EXPECT_EQ(vm->screenshotFolderBinding()->bookmarkData, QByteArray("bookmark"));
    EXPECT_EQ(vm->screenshotFolderBinding()->lastScanSummary, QStringLiteral("3 images"));
    EXPECT_EQ(vm->screenshotFolderBinding()->lastScanDetails->totalImages, 3);
    EXPECT_FALSE(vm->criticalAlert()) << "no summary was asked for";
    EXPECT_EQ(manager->undoActionName(), "Link Screenshots");

    // The second round shows that a redo leaves a step which can be undone just like the first.
    for (int round = 0; round < 2; ++round) {
        manager->undo();
        EXPECT_EQ(a->screenImageURL(), file("old.png"));
        EXPECT_EQ(b->screenImageURL(), std::nullopt);
        EXPECT_EQ(c->screenImageURL(), std::nullopt);
        // Nothing is left to undo after one step, so the three assignments and the new scan
        // summary made no steps of their own.
        EXPECT_FALSE(manager->canUndo());
        ASSERT_EQ(manager->redoActionName(), "Link Screenshots");

        manager->redo();
        EXPECT_EQ(a->screenImageURL(), file("a.png"));
        EXPECT_EQ(b->screenImageURL(), file("b.png"));
        EXPECT_EQ(c->screenImageURL(), file("c.png"));
        ASSERT_EQ(manager->undoActionName(), "Link Screenshots");
    }
}

// The user sets another display's image while the folder is scanned: undoing the refresh
// takes back only what it assigned, and the user's image stays.
TEST_F(VM2FolderTest, UndoingARefreshLeavesTheDisplaysItDidNotAssign)
{
    auto a = device();
    auto b = device();
    auto board = base({ a, b });
    auto vm = linked({ board });
    // Holds back the report so that the user's edit falls between the scan's assignment and its
    // completion.
    script->reportAtOnce = false;
    script->match = [&](VXCanvasViewModel &model) {
        ScreenImageWrites(model).setScreenImage(file("a.png"), a->id(), board->id(), VXScreenRole::primary);
    };
    script->result = { QStringLiteral("1 image"), { { { QStringLiteral("en-US"), {} } }, 1 }, {}, {} };

    ScreenImageOperations(*vm).applyLinkedScreenshotsFolder(std::nullopt, false);
    scheduler->runPending();
    ASSERT_TRUE(script->pending);
    // This edit goes through the undoable path, so it has a step of its own below the refresh. A
    // refresh that restored all displays to their state before the scan would wipe it out.
    ScreenImageEdits(*undo).setScreenImage(board->id(), b->id(), file("mine.png"), VXScreenRole::primary);
    scheduler->runPending();
    // Taking the report out of the script first leaves the slot empty, and the closure with its
    // captures is destroyed after the call.
    std::exchange(script->pending, {})(script->result);
    scheduler->runPending();
    ASSERT_EQ(manager->undoActionName(), "Link Screenshots");

    manager->undo();
    EXPECT_EQ(a->screenImageURL(), std::nullopt);
    EXPECT_EQ(b->screenImageURL(), file("mine.png"));
    manager->redo();
    EXPECT_EQ(a->screenImageURL(), file("a.png"));
    EXPECT_EQ(b->screenImageURL(), file("mine.png"));
}

TEST_F(VM2FolderTest, SummaryAlertWithoutUndoStepWhenNothingChanged)
{
    struct Case {
        ScreenshotScanDetails details;
        const char *title;
    };
    // The title follows the image count: 0 gives "No images found" and 1 gives the singular "1
    // image linked". The scan's own text goes to the binding's summary and not to the title.
    const Case cases[] = {
        { { {}, 0 }, "No images found" },
        { { { { QStringLiteral("de-DE"), {} } }, 1 }, "1 image linked" },
    };
    for (const Case &c : cases) {
        auto vm = linked({ base({ device() }) });
        // No match is scripted, so the scan assigns nothing and the refresh must leave no undo
        // step, although the binding gets a new summary.
        script->result = { QStringLiteral("Folder authorization needed"), c.details, {}, {} };
        ScreenImageOperations(*vm).applyLinkedScreenshotsFolder(std::nullopt, true);
        scheduler->runPending();

        ASSERT_TRUE(vm->criticalAlert());
        EXPECT_EQ(vm->criticalAlert()->title(), QString::fromLatin1(c.title));
        EXPECT_EQ(vm->screenshotFolderBinding()->lastScanSummary, QStringLiteral("Folder authorization needed"));
        scheduler->runPending();
        EXPECT_FALSE(manager->canUndo());
    }
}

TEST_F(VM2FolderTest, ScanThatOutlivesItsDocumentOrItsBindingChangesNothingMore)
{
    auto phone = device();
    auto board = base({ phone });
    script->reportAtOnce = false;
    script->match = [&](VXCanvasViewModel &model) {
        ScreenImageWrites(model).setScreenImage(file("a.png"), phone->id(), board->id(), VXScreenRole::primary);
    };
    script->result = { QStringLiteral("1 image"), { { { QStringLiteral("en"), {} } }, 1 }, {}, {} };

    auto vm = linked({ board });
    ScreenImageOperations(*vm).applyLinkedScreenshotsFolder(std::nullopt, true);
    scheduler->runPending();
    ASSERT_TRUE(script->pending);
    // The binding goes away after the scan has started but before it reports. The summary alert
    // still appears, since it was asked for, but the result must not bring the binding back.
    vm->setScreenshotFolderBinding(std::nullopt);
    std::exchange(script->pending, {})(script->result);
    EXPECT_FALSE(vm->screenshotFolderBinding()) << "a binding removed during the scan stays removed";
    EXPECT_TRUE(vm->criticalAlert());

    vm = linked({ base({ device() }) });
    ScreenImageOperations(*vm).applyLinkedScreenshotsFolder(std::nullopt, true);
    scheduler->runPending();
    ASSERT_TRUE(script->pending);
    std::weak_ptr<VXCanvasViewModel> weak = vm;
    // At this point the completion is still waiting in the script, so expiry shows that it does
    // not own the view model.
    vm.reset();
    EXPECT_TRUE(weak.expired()) << "the scan holds the view model only weakly";
    // Reporting to a closed document must be harmless and leave nothing to undo.
    std::exchange(script->pending, {})(script->result);
    scheduler->runPending();
    EXPECT_FALSE(manager->canUndo());
}

TEST_F(VM2FolderTest, RefreshDuringAProgressiveLoadWaitsForEveryArtboard)
{
    VXCanvasViewModel::ArtboardList boards;
    // Twelve artboards are enough for the document to load in stages, which the isLoading check
    // below confirms.
    for (int i = 0; i < 12; ++i)
        boards.push_back(base({ device() }));
    auto vm = linked(boards);
    ASSERT_TRUE(vm->isLoading());

    ScreenImageOperations(*vm).applyLinkedScreenshotsFolder(std::nullopt, false);
    // Running the pending work does not finish the load, so the refresh has to keep waiting.
    scheduler->runPending();
    EXPECT_EQ(script->refreshes, 0);

    // Moving the clock lets the remaining artboards arrive. The refresh then runs once and sees
    // all 12; one that started early would have recorded a smaller number.
    scheduler->advance(std::chrono::seconds(1));
    ASSERT_FALSE(vm->isLoading());
    EXPECT_EQ(script->refreshes, 1);
    EXPECT_EQ(script->artboardsSeen, 12);
}
