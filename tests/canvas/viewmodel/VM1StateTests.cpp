/*
 * Checks the state a canvas view model keeps between operations: what is announced when a property
 * is set, what opening and teardown leave behind, and how boards are found by identifier or by
 * parent. ChangeRecorder collects the announced keys, so the tests create or clear it after any
 * setup whose announcements do not matter. Moving the scheduler past the overlay and time-out
 * delays shows that no timer is left. The lookup tests ask before and after a change, since an
 * answer kept from before must not outlive it.
 */
#include "FakeTranslationQueue.h"
#include "VM1Support.h"
#include "canvas/alerts/LinkedScreenshotsAlert.h"
#include "canvas/alerts/TemplateFormatMismatch.h"
#include "canvas/writes/VariantArtboardError.h"
#include "model/catalogs/ImageProcessingError.h"
#include "model/devices/VXModelInstance.h"
#include "platform/Cancellable.h"
#include "platform/SteppedTask.h"

#include <functional>

TEST_F(VM1Test, ValuePropertiesAnnounceOnlyRealChangesListsAndAlertsAlways)
{
    auto vm = makeNew();
    ChangeRecorder seen(vm->registrar());

    // A new view model starts with these values, so setting them is no change.
    vm->setLoadingStatus("Ready");
    vm->setLoadingProgress(0);
    vm->setBaseLanguageCode(std::nullopt);
    vm->setActiveDeviceSelection(std::nullopt);
    EXPECT_TRUE(seen.keys.empty());

    vm->setLoadingStatus("Loading");
    // NaN is unequal to itself, so each of the two calls counts as a change.
    vm->setLoadingProgress(std::nan(""));
    vm->setLoadingProgress(std::nan(""));
    EXPECT_EQ(seen.count("loadingStatus"), 1);
    EXPECT_EQ(seen.count("loadingProgress"), 2);

    const QUuid board = QUuid::createUuid();
    vm->setActiveDeviceSelection(DeviceSelection { board, QUuid::createUuid() });
    vm->setActiveDeviceSelection(DeviceSelection { board, QUuid::createUuid() });
    EXPECT_EQ(seen.count("activeDeviceSelection"), 2);

    auto list = VM1Board::many(2);
    // A list is announced on each assignment without being compared, so the same list twice counts
    // 2. The folder binding and the engine below are announced for unchanged values as well.
    vm->setArtboards(list);
    vm->setArtboards(list);
    EXPECT_EQ(seen.count("artboards"), 2);
    vm->setScreenshotFolderBinding(std::nullopt);
    vm->setEngine(vm->engine());
    EXPECT_EQ(seen.count("screenshotFolderBinding"), 1);
    EXPECT_EQ(seen.count("engine"), 1);
}

TEST_F(VM1Test, SelectionAndInspectorChangesBringDismissedDeviceControlsBack)
{
    auto list = VM1Board::many(2);
    auto vm = open(list);
    ASSERT_EQ(vm->selection(), selectionOf({ list[0] }));

    // Only a real change undoes the dismissal: choosing the same board or the section that is
    // already active keeps it.
    vm->setCanvasDeviceControlsDismissed(true);
    vm->assignSelection(selectionOf({ list[0] }));
    EXPECT_TRUE(vm->canvasDeviceControlsDismissed());
    vm->setInspectorActiveSection(VXDetailSection::basics);
    EXPECT_TRUE(vm->canvasDeviceControlsDismissed());

    vm->assignSelection(selectionOf({ list[1] }));
    EXPECT_FALSE(vm->canvasDeviceControlsDismissed());

    vm->setCanvasDeviceControlsDismissed(true);
    vm->setInspectorActiveSection(VXDetailSection::transform);
    EXPECT_FALSE(vm->canvasDeviceControlsDismissed());
}

TEST_F(VM1Test, OpeningInstallsUpToTenArtboardsAtOnceAndSelectsTheFirst)
{
    // Ten is the largest document that installs at once. One board more goes through the batched
    // load, where the list stays empty until the scheduler runs.
    auto vm = open(VM1Board::many(10));
    EXPECT_EQ(vm->artboards().size(), 10u);
    EXPECT_FALSE(vm->isLoading());
    EXPECT_TRUE(vm->wasOpenedFromDocument());
    EXPECT_EQ(vm->selection(), selectionOf({ vm->artboards()[0] }));
    EXPECT_EQ(vm->propagationSubscriptionIDs().size(), 10);
    // Boards are registered by the canvas, not pushed by opening.
    EXPECT_TRUE(engine->calls.isEmpty());

    auto big = open(VM1Board::many(11));
    EXPECT_TRUE(big->isLoading());
    EXPECT_TRUE(big->artboards().empty());
    EXPECT_EQ(big->loadingStatus(), "Loading artboards...");
    scheduler->advance(std::chrono::seconds(1));
    EXPECT_EQ(big->artboards().size(), 11u);
}

TEST_F(VM1Test, OpeningWithoutArtboardsEndsTheFirstRenderPhaseAtOnce)
{
    // With no board to await, the phase ends inside open(), so nothing stays scheduled and the
    // queue is released. Progress is 1.0 because the phase completed; a new view model that never
    // had one stays at 0.
    auto vm = open({});
    EXPECT_TRUE(vm->selection().isEmpty());
    EXPECT_FALSE(vm->showRenderPhaseOverlay());
    EXPECT_EQ(vm->loadingProgress(), 1.0);
    EXPECT_EQ(vm->loadingStatus(), "Ready");
    EXPECT_EQ(queue->pauseDepth, 0);
    EXPECT_EQ(scheduler->pendingCount(), 0u);

    auto fresh = makeNew();
    EXPECT_FALSE(fresh->wasOpenedFromDocument());
    EXPECT_EQ(fresh->loadingStatus(), "Ready");
    EXPECT_EQ(fresh->loadingProgress(), 0.0);
}

TEST_F(VM1Test, RecentlyCreatedArtboardsAreTakenOnceAndMoveTheCameraUnlessPreserved)
{
    auto vm = makeNew();
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    vm->addRecentlyCreatedArtboardIDs({ a, b });
    // One preserved board among those taken is enough to keep the camera still.
    vm->addCameraPreservingArtboardIDs({ b });
    auto taken = vm->takeRecentlyCreatedArtboardIDs();
    EXPECT_EQ(taken.ids, (QSet<QUuid> { a, b }));
    EXPECT_FALSE(taken.moveCamera);

    // The first take emptied both sets, so this one finds no boards and no reason to hold the
    // camera.
    taken = vm->takeRecentlyCreatedArtboardIDs();
    EXPECT_TRUE(taken.ids.isEmpty());
    EXPECT_TRUE(taken.moveCamera);

    vm->addRecentlyCreatedArtboardIDs({ a });
    // b is preserved but was not created, so it does not hold the camera. It is dropped all the
    // same: preserved identifiers last for one take.
    vm->addCameraPreservingArtboardIDs({ b });
    EXPECT_TRUE(vm->takeRecentlyCreatedArtboardIDs().moveCamera);
    EXPECT_TRUE(vm->cameraPreservingArtboardIDs().isEmpty());
}

TEST_F(VM1Test, AlertsCarryTheirTitlesAndMessagesAndReplaceEachOther)
{
    auto vm = makeNew();
    struct Row {
        std::function<void()> present;
        QString title;
        QString message;
    };
    // Each row replaces the alert of the row before without dismissing it. The scan rows use 1, 2
    // and 0 to cover singular and plural words; 0 takes the plural.
    const std::vector<Row> rows {
        { [&] {
             vm->presentReadOnlyVariantAlert(VariantArtboardError(VariantArtboardError::Reason::cannotDeleteVariant));
         },
            "Read-only screenshot",
            "This is a read-only translation. To delete or make changes, select the source localization." },
        { [&] {
             vm->presentReadOnlyVariantAlert(VariantArtboardError(VariantArtboardError::Reason::cannotRenameVariant));
         },
            "Can’t rename a variant",
            "Translated screenshots inherit the name from the source localization. To rename, select the source "
            "localization." },
        { [&] { vm->presentImageProcessingError(ImageProcessingError::invalidFile("bad header")); },
            "Invalid Image File", ImageProcessingError::invalidFile("bad header").failureReason() },
        { [&] { vm->presentLinkedScreenshotsAlert(LinkedScreenshotsAlert::scanComplete(1, 1)); }, "1 image linked",
            "Successfully matched 1 screenshot across 1 localization." },
        { [&] { vm->presentLinkedScreenshotsAlert(LinkedScreenshotsAlert::scanComplete(2, 1)); }, "2 images linked",
            "Successfully matched 2 screenshots across 1 localization." },
        { [&] { vm->presentLinkedScreenshotsAlert(LinkedScreenshotsAlert::scanComplete(0, 3)); }, "0 images linked",
            "Successfully matched 0 screenshots across 3 localizations." },
        { [&] { vm->presentLinkedScreenshotsAlert(LinkedScreenshotsAlert::noImagesFound()); }, "No images found",
            "No matching images were found in the linked folder. Organize screenshots into subfolders by locale (e.g. "
            "en-US) or device name (e.g. iPhone 17 Pro Max)." },
        { [&] { vm->presentTemplateFormatMismatch(TemplateFormatMismatch()); },
            "Choose a template for this artboard size",
            "This template was authored for a different size. Add an artboard in that format or select a matching "
            "template." },
    };
    QSet<QUuid> ids;
    for (const auto &row : rows) {
        row.present();
        ASSERT_TRUE(vm->criticalAlert());
        EXPECT_EQ(vm->criticalAlert()->title(), row.title);
        EXPECT_EQ(vm->criticalAlert()->message(), row.message);
        ids.insert(vm->criticalAlert()->id);
    }
    EXPECT_EQ(ids.size(), qsizetype(rows.size()));
}

TEST_F(VM1Test, TearDownStopsTasksReleasesTheQueueAndEmptiesTheDocument)
{
    auto list = VM1Board::many(3);
    auto vm = open(list);
    // Three boards install at once, so it is the render phase that holds the queue here and not a
    // load.
    ASSERT_EQ(queue->pauseDepth, 1);
    auto translation = SteppedTask::make(scheduler);
    vm->addTranslationEnqueueTask(list[0]->id(), translation);
    bool focused = false;
    // Set to see that teardown releases the callback without calling it.
    vm->setFocusCallback([&](const QUuid &) { focused = true; });
    vm->setCanvasDeviceControlsDismissed(true);
    int changes = 0;
    auto subscription = vm->artboardChangeSubject().subscribe([&](const QUuid &) { ++changes; });

    ChangeRecorder seen(vm->registrar());
    vm->tearDown();
    EXPECT_TRUE(translation->isCancelled());
    EXPECT_FALSE(vm->hasTranslationEnqueueTasks());
    EXPECT_TRUE(vm->propagationSubscriptionIDs().isEmpty());
    EXPECT_EQ(queue->pauseDepth, 0);
    EXPECT_FALSE(vm->isHoldingThumbnailQueue());
    EXPECT_FALSE(vm->focusCallback());
    EXPECT_TRUE(vm->selection().isEmpty());
    EXPECT_TRUE(vm->artboards().empty());
    EXPECT_FALSE(vm->canvasDeviceControlsDismissed());
    EXPECT_EQ(seen.count("selection"), 1);
    EXPECT_EQ(seen.count("artboards"), 1);
    // The pending set is left as it was; the phase's timers are gone.
    EXPECT_EQ(vm->pendingInitialRenderIDs().size(), 3);
    // A minute covers both the overlay's delay and the 30 s time-out; either one still running
    // would have changed the status or progress checked next.
    scheduler->advance(std::chrono::minutes(1));
    EXPECT_EQ(vm->loadingStatus(), "Ready");
    EXPECT_EQ(vm->loadingProgress(), 0.0);

    // Teardown may run twice. It announces the selection and the list again although both are
    // empty, but it must not release the queue a second time.
    seen.keys.clear();
    vm->tearDown();
    EXPECT_EQ(seen.count("selection"), 1);
    EXPECT_EQ(seen.count("artboards"), 1);
    EXPECT_EQ(seen.count("preferredScreenshotGroupID"), 0);
    EXPECT_EQ(queue->pauseDepth, 0);
    // The change stream stays open after teardown.
    vm->artboardChangeSubject().send(QUuid::createUuid());
    // Only the value sent above arrived, so neither the overlay's delay, the time-out nor teardown
    // sent anything to this subscriber.
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(focused);
}

TEST_F(VM1Test, TheWindowsTranslationQueueIsHeldThroughTeardownUntilReplaced)
{
    auto vm = open({ VM1Board::base(), VM1Board::base() });
    auto windowQueue = std::make_shared<FakeTranslationQueue>();
    const std::weak_ptr<FakeTranslationQueue> weak = windowQueue;
    // Moving hands over the test's only strong reference, so the weak one tells whether the view
    // model still holds the queue.
    vm->setTranslationQueue(std::move(windowQueue));
    scheduler->advance(std::chrono::minutes(1));
    vm->tearDown();
    ASSERT_FALSE(weak.expired());
    EXPECT_EQ(vm->translationQueue(), weak.lock());
    EXPECT_TRUE(weak.lock()->calls.isEmpty()) << "opening and closing queue no translation";

    // Replacing the queue is what lets go of it; teardown alone does not.
    vm->setTranslationQueue(nullptr);
    EXPECT_TRUE(weak.expired());
}

TEST_F(VM1Test, DestroyingAViewModelThatHoldsTheQueueReleasesIt)
{
    auto vm = open(VM1Board::many(2));
    ASSERT_EQ(queue->pauseDepth, 1);
    // Without a teardown, destruction itself must release the pause. Unlike a batched load, the
    // render phase does not keep the view model alive.
    vm.reset();
    EXPECT_EQ(queue->pauseDepth, 0);
    // The overlay and time-out tasks went with it.
    scheduler->advance(std::chrono::minutes(1));
    EXPECT_EQ(queue->pauseDepth, 0);
}

TEST_F(VM1Test, ArtboardLookupFindsByIdentifier)
{
    auto list = VM1Board::many(3);
    auto vm = open(list);
    EXPECT_EQ(vm->artboard(list[2]->id()), list[2]);
    EXPECT_EQ(vm->artboard(QUuid::createUuid()), nullptr);
}

// Boards that join the end after a lookup are found as well, and an identifier listed twice
// still finds its first board.
TEST_F(VM1Test, ArtboardLookupFindsBoardsAppendedAfterIt)
{
    auto list = VM1Board::many(3);
    auto vm = open(list);
    // Looked up before the append, so anything remembered from this lookup has to take in the
    // boards that join below.
    ASSERT_EQ(vm->artboard(list[1]->id()), list[1]);
    VXArtboard::Init init;
    init.id = list[1]->id();
    // The twin shares its identifier with list[1] but is another object. It is appended between
    // two new boards, so a lookup that stopped at the duplicate would miss joined[1].
    const auto twin = VXArtboard::make(std::move(init));
    const auto joined = VM1Board::many(2);
    vm->appendArtboards({ joined[0], twin, joined[1] });
    EXPECT_EQ(vm->artboard(joined[0]->id()), joined[0]);
    EXPECT_EQ(vm->artboard(joined[1]->id()), joined[1]);
    EXPECT_EQ(vm->artboard(list[1]->id()), list[1]);
    EXPECT_EQ(vm->artboard(list[2]->id()), list[2]);
}

// A base's variants are looked up from an index: after each change of the list or of a
// board's parent it answers as a scan of the list does, in the list's order.
TEST_F(VM1Test, ArtboardsWithParentFollowTheListAndEachBoardsParent)
{
    auto list = VM1Board::many(2);
    const auto base = list[0];
    const auto other = list[1];
    const auto first = VM1Board::variant(base, "de");
    const auto second = VM1Board::variant(base, "fr");
    list.push_back(first);
    list.push_back(second);
    auto vm = open(list);
    // The reference answer is a plain scan, so the comparison below checks the order as well as
    // the members.
    const auto scanned = [&](const QUuid &parent) {
        VXCanvasViewModel::ArtboardList found;
        for (const auto &artboard : vm->artboards())
            if (artboard->parentID() == parent)
                found.push_back(artboard);
        return found;
    };
    const auto laterVariant = VM1Board::variant(base, "es");
    // The steps build on one another. After the first three changes base has only other as a
    // child, and second belongs to other. Appending adds laterVariant to base, the reordered list
    // gives base laterVariant and then other, and the last list leaves just laterVariant.
    const std::vector<std::pair<const char *, std::function<void()>>> steps {
        { "as opened", [] {} },
        { "a board made a variant", [&] { other->setParentID(base->id()); } },
        { "a variant's parent cleared", [&] { first->setParentID(std::nullopt); } },
        { "a variant moved to another parent", [&] { second->setParentID(other->id()); } },
        { "a variant appended", [&] { vm->appendArtboards({ laterVariant }); } },
        { "the list replaced in another order",
            [&] {
                vm->setArtboards({ laterVariant, second, base, other, first });
            } },
        { "a board of the old list no longer watched",
            [&] {
                vm->setArtboards({ base, laterVariant });
            } },
    };
    // Asking after each step means an answer has already been given when the next change comes.
    // other is both a child and a parent here, while first has no variants in any step.
    for (const auto &[name, change] : steps) {
        change();
        for (const auto &parent : { base, other, first })
            EXPECT_EQ(vm->artboardsWithParent(parent->id()), scanned(parent->id())) << name;
    }
    // A board no longer listed is not found when its parent changes.
    other->setParentID(base->id());
    // other names base as its parent again but is not in the list, so it stays out.
    EXPECT_EQ(vm->artboardsWithParent(base->id()), VXCanvasViewModel::ArtboardList { laterVariant });
}

// A look-up made while a parent is about to change (from another observer of the board)
// does not leave the index with the old parent.
TEST_F(VM1Test, ArtboardsWithParentLookedUpBeforeAParentChangesSeeTheChange)
{
    auto list = VM1Board::many(2);
    const auto base = list[0];
    const auto other = list[1];
    auto vm = open(list);
    ASSERT_TRUE(vm->artboardsWithParent(base->id()).empty());
    const Cancellable watch
        = other->registrar().observe({ "parentID" }, [&](ObservationKey, ObservationRegistrar::Phase phase) {
              // At WillSet the board still reports its old parent, so this lookup answers from the
              // old state just before the change. The index must therefore be renewed once the
              // value is set, not only ahead of it.
              if (phase == ObservationRegistrar::Phase::WillSet)
                  (void)vm->artboardsWithParent(base->id());
          });
    other->setParentID(base->id());
    EXPECT_EQ(vm->artboardsWithParent(base->id()), VXCanvasViewModel::ArtboardList { other });
}
