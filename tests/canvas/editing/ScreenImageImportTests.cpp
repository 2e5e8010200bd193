/*
 * Checks how picture files reach device screens and artboard backgrounds, from a direct write
 * through imports to drops of files. The tests make small files in a temporary folder, hand them
 * to the write, import or drop operations and wait with settle, as imports finish through pool
 * threads and the main thread. The results are read from the device, the view model's alert and
 * pending import requests, and the import folder. That folder is not made anew for a test, so its
 * contents are compared with a listing taken beforehand.
 */
#include "../../model/catalogs/ImageFixtures.h"
#include "EditingSupport.h"
#include "canvas/blocks/CalloutCropTracker.h"
#include "canvas/undo/DroppedFileOperations.h"
#include "canvas/undo/ScreenImageOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/ScreenImageWrites.h"
#include "model/catalogs/ImagePixelSize.h"
#include "model/catalogs/ImageProcessingError.h"
#include "model/devices/VXCallout.h"
#include "platform/FileLocations.h"
#include "platform/UndoManager.h"
#include "tests/canvas/undo/UndoTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <functional>

namespace {

const QString screenImageImportIphone = QStringLiteral("app_store_iphone");

// One artboard with one phone. A test may put another device into phone, and import() then targets
// that one, because it reads the member at the time of the call.
class ScreenImageTest : public EditingTest
{
protected:
    QTemporaryDir dir;
    std::shared_ptr<VXArtboard> board = shot(screenImageImportIphone, 1);
    std::shared_ptr<VXModelInstance> phone = device();

    void SetUp() override
    {
        board->setModels({ phone });
        install({ board });
        clearRecords();
    }
    // Blue stands for the marked test picture; another colour fills the whole image, so that a
    // single pixel tells which file a result came from. The write is checked with EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    QUrl png(const QString &name, int width, int height, QColor colour = Qt::blue)
    {
        QImage image = ImageFixtures::markedImage(width, height);
        if (colour != Qt::blue)
            image.fill(colour);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(ImageFixtures::write(image, path, "png"));
        return QUrl::fromLocalFile(path);
    }
    static QSize pixelSize(const QUrl &url) { return QImageReader(url.toLocalFile()).size(); }
    // Starts an import and waits until its callback has run. The result is empty if that does not
    // happen in time, so comparing it with true or false also fails on a hang.
    std::optional<bool> import(const QUrl &url, bool skipIfUnchanged = false, VXScreenRole role = VXScreenRole::primary)
    {
        std::optional<bool> applied;
        ScreenImageOperations(*vm).importScreenImage(
            url, phone->id(), board->id(), role, skipIfUnchanged, [&](bool done) { applied = done; });
        EXPECT_TRUE(settle([&] { return applied.has_value(); }));
        return applied;
    }
};

TEST_F(ScreenImageTest, AReplacedCalloutCropSurvivesForUndo)
{
    const QUrl first = png("first.png", 600, 1200, Qt::red);
    const QUrl second = png("second.png", 600, 1200, Qt::green);
    ScreenImageWrites writes(*vm);
    VXCallout callout;
    // The crop is given in fractions of the picture: half the width of 600 and a quarter of the
    // height of 1200 make the 300 by 300 checked below.
    callout.sourceRect = QRectF(0.25, 0.25, 0.5, 0.25);
    phone->setCallouts({ callout });
    writes.setScreenImage(first, phone->id(), board->id(), VXScreenRole::primary);
    const auto firstCrop = phone->callouts()[0].imageURL;
    ASSERT_TRUE(firstCrop);
    EXPECT_EQ(QImageReader(firstCrop->toLocalFile()).size(), QSize(300, 300));

    // What undo does: the device goes back to the earlier image and callouts.
    const auto before = phone->callouts();
    writes.setScreenImage(second, phone->id(), board->id(), VXScreenRole::primary);
    // A new picture gets a crop file under a new name. If the old file were overwritten, the
    // callouts kept in before would show the green picture after an undo.
    EXPECT_NE(phone->callouts()[0].imageURL, firstCrop);
    phone->setCallouts(before);
    writes.setScreenImage(first, phone->id(), board->id(), VXScreenRole::primary);
    // Set a second time because writing the screen image may put fresh crops on the callouts, and
    // the earlier file is the one under test.
    phone->setCallouts(before);
    const QImage restored(phone->callouts()[0].imageURL->toLocalFile());
    ASSERT_FALSE(restored.isNull());
    EXPECT_EQ(restored.pixelColor(0, 0), QColor(Qt::red));

    // At quit, only crops no open document names are removed.
    const QSet<QString> named = CalloutCropTracker::namedCrops(*vm);
    EXPECT_TRUE(named.contains(firstCrop->toLocalFile()));
    // The crop of the second picture is no longer named by a callout, so it may go. The first one
    // is named again and has to stay on disk.
    CalloutCropTracker::removeUnnamedCrops(named);
    EXPECT_TRUE(QFile::exists(firstCrop->toLocalFile()));
    for (const QString &path : CalloutCropTracker::recordedPaths())
        EXPECT_TRUE(named.contains(path));
}

TEST_F(ScreenImageTest, TheQuitCleanUpNeverFollowsALink)
{
    QTemporaryDir elsewhere;
    const QString precious = elsewhere.filePath("precious.png");
    ASSERT_TRUE(ImageFixtures::write(ImageFixtures::markedImage(4, 4), precious, "png"));
    const QString link = dir.filePath("callout-link.png");
    ASSERT_TRUE(QFile::link(precious, link));
    CalloutCropTracker::record(QUrl::fromLocalFile(link));
    // With no names given, every recorded path is up for removal. The link is recorded, yet
    // neither its target nor the link itself may disappear.
    CalloutCropTracker::removeUnnamedCrops({});
    EXPECT_TRUE(QFile::exists(precious));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST_F(ScreenImageTest, SettingImagesChecksTheFileAndSkipsTheSameImage)
{
    ScreenImageWrites writes(*vm);
    const QUrl image = png("a.png", 100, 200);
    writes.setScreenImage(image, phone->id(), board->id(), VXScreenRole::primary);
    EXPECT_EQ(phone->screenImageURL(), image);
    EXPECT_EQ(published, QList<QUuid> { board->id() });

    published.clear();
    // An import is marked as pending for this display. Setting the picture it already shows
    // publishes nothing, but still ends that request.
    vm->setScreenImportRequest({ board->id(), phone->id(), VXScreenRole::primary }, QUuid::createUuid());
    writes.setScreenImage(image, phone->id(), board->id(), VXScreenRole::primary);
    EXPECT_TRUE(published.isEmpty());
    EXPECT_TRUE(vm->screenImportRequests().isEmpty());

    // The address is the same as the one shown, but the file behind it is gone. The file is
    // therefore checked even for an unchanged picture, and the failure clears the screen as well
    // as raising an alert.
    QFile::remove(image.toLocalFile());
    writes.setScreenImage(image, phone->id(), board->id(), VXScreenRole::primary);
    EXPECT_TRUE(vm->criticalAlert().has_value());
    EXPECT_FALSE(phone->screenImageURL());
}

TEST_F(ScreenImageTest, ImportsTurnLandscapeShotsOntoPortraitScreensAndCopyIntoTheImportFolder)
{
    struct Case {
        const char *name;
        QSize source;
        QString asset;
        QSize shown;
    };
    // 400 by 200 becomes 200 by 400 on the portrait phone, which is a turn and not a squeeze. The
    // generic device has no fixed orientation to match and keeps 400 by 200.
    const std::vector<Case> cases {
        { "landscape onto a portrait phone", { 400, 200 }, "iPhone15ProMax", { 200, 400 } },
        { "portrait stays", { 200, 400 }, "iPhone15ProMax", { 200, 400 } },
        { "the generic device takes it as it is", { 400, 200 }, "Generic", { 400, 200 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        phone = device(c.asset);
        board->setModels({ phone });
        // The capital extension is deliberate: the import must accept it like a small one.
        const QUrl source = png(QStringLiteral("Shot.PNG"), c.source.width(), c.source.height());
        ASSERT_EQ(import(source), true);
        ASSERT_TRUE(phone->screenImageURL());
        const QString shown = phone->screenImageURL()->toLocalFile();
        // The device points to the copy in the import folder and not to the source, which lies in
        // the test's temporary folder.
        EXPECT_TRUE(shown.startsWith(FileLocations::importedImages()));
        EXPECT_EQ(pixelSize(*phone->screenImageURL()), c.shown);
        EXPECT_TRUE(vm->screenImportRequests().isEmpty());
    }
}

TEST_F(ScreenImageTest, TheNewestImportForADisplayWins)
{
    const QUrl first = png("first.png", 200, 400);
    const QUrl second = png("second.png", 200, 400, Qt::green);
    std::optional<bool> firstApplied;
    std::optional<bool> secondApplied;
    ScreenImageOperations ops(*vm);
    ops.importScreenImage(
        first, phone->id(), board->id(), VXScreenRole::primary, false, [&](bool done) { firstApplied = done; });
    // Started with no waiting in between, so the first import is still open when the second asks
    // for the same display.
    ops.importScreenImage(
        second, phone->id(), board->id(), VXScreenRole::primary, false, [&](bool done) { secondApplied = done; });
    ASSERT_TRUE(settle([&] { return firstApplied && secondApplied; }));
    // The overtaken import still calls back, with false, so a caller that waits for its answer is
    // not left hanging.
    EXPECT_EQ(firstApplied, false);
    EXPECT_EQ(secondApplied, true);
    EXPECT_EQ(QImage(phone->screenImageURL()->toLocalFile()).pixelColor(0, 0), QColor(Qt::green));
}

TEST_F(ScreenImageTest, AnIdenticalReimportIsSkippedAndItsCopyRemoved)
{
    const QUrl source = png("same.png", 200, 400);
    ASSERT_EQ(import(source), true);
    const auto shown = phone->screenImageURL();
    const auto filesBefore = QDir(FileLocations::importedImages()).entryList(QDir::Files).size();
    published.clear();
    // A skipped import reports true, since the display does show the picture asked for. The
    // unchanged file count shows that the copy made for the comparison was taken away again.
    EXPECT_EQ(import(source, true), true);
    EXPECT_EQ(phone->screenImageURL(), shown);
    EXPECT_TRUE(published.isEmpty());
    EXPECT_EQ(QDir(FileLocations::importedImages()).entryList(QDir::Files).size(), filesBefore);
    // The flag holds back identical pictures only: another picture of the same size goes through.
    EXPECT_EQ(import(png("other.png", 200, 400, Qt::green), true), true);
    EXPECT_NE(phone->screenImageURL(), shown);
}

TEST_F(ScreenImageTest, TheCoverOfAnOrdinaryPhoneIsRefusedAtOnce)
{
    // An ordinary phone has no cover display, so the answer is false and no request stays open.
    EXPECT_EQ(import(png("c.png", 200, 400), false, VXScreenRole::cover), false);
    EXPECT_TRUE(vm->screenImportRequests().isEmpty());
}

using DroppedFileTest = ScreenImageTest;

TEST_F(DroppedFileTest, UntrustedDropsAreReportedAndChangeNothing)
{
    QTemporaryDir folder;
    const QString unreadable = dir.filePath("broken.png");
    ASSERT_TRUE(ImageFixtures::writeBytes(unreadable, "this is no picture"));
    const QString pdf = dir.filePath("doc.pdf");
    ASSERT_TRUE(ImageFixtures::writeBytes(pdf, "%PDF-1.4"));
    const QString oversized = dir.filePath("huge.png");
    ASSERT_TRUE(ImageFixtures::writeSizedFile(oversized, 60 * 1024 * 1024));
    // A folder whose name ends in .png, so that going by the extension alone would let it through.
    const QString imageFolder = folder.filePath("shots.png");
    ASSERT_TRUE(QDir().mkpath(imageFolder));
    struct Case {
        const char *name;
        QList<QUrl> urls;
        bool alert;
    };
    // Web links are passed over without an alert. In the second row the PDF comes first and
    // settles the matter: the PNG behind it is not taken in its place. 60 MB is over the limit of
    // 50.
    const std::vector<Case> cases {
        { "web links only", { QUrl("https://example.com/a.png") }, false },
        { "a PDF before a PNG", { QUrl::fromLocalFile(pdf), png("later.png", 10, 20) }, true },
        { "an unreadable PNG", { QUrl::fromLocalFile(unreadable) }, true },
        { "a folder named like an image", { QUrl::fromLocalFile(imageFolder) }, true },
        { "a folder", { QUrl::fromLocalFile(folder.path()) }, true },
        { "a file beyond 50 MB", { QUrl::fromLocalFile(oversized) }, true },
    };
    const auto importedBefore = QDir(FileLocations::importedImages()).entryList(QDir::Files).size();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each row, or an alert from the row before would end the wait too early and
        // pass for this row's own.
        vm->setCriticalAlert(std::nullopt);
        DroppedFileOperations(*vm).importDroppedScreenImage(c.urls, std::nullopt, board->id(), std::nullopt);
        // The drop's task and any import run out.
        ASSERT_TRUE(settle([&] {
            // Rows that expect no alert wait just for the work to run out, because waiting for an
            // alert there would last until the time limit.
            return (!c.alert || vm->criticalAlert()) && vm->screenImportRequests().isEmpty()
                && scheduler->pendingCount() == 0;
        }));
        EXPECT_EQ(vm->criticalAlert().has_value(), c.alert);
        EXPECT_FALSE(phone->screenImageURL());
        EXPECT_EQ(board->models().size(), 1u);
    }
    // Compared once after the whole table, so a copy left behind by one of the rows shows up here.
    EXPECT_EQ(QDir(FileLocations::importedImages()).entryList(QDir::Files).size(), importedBefore);
}

namespace {
// What this process has read through read() and its kin so far, from any file.
qint64 bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    // Read in one go because files under /proc report a size of 0. From a line such as "rchar:
    // 1234" the first six characters are cut off, the blank is trimmed, and 1234 is left.
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}
} // namespace

// A 6 GB file dropped as a screenshot or a background is refused from its size alone,
// with the explanation of a file too large: nothing of it is read or copied.
TEST_F(DroppedFileTest, AHugeDropIsRefusedBeforeItIsRead)
{
    const QString huge = dir.filePath("huge.png");
    // The LL suffix is needed: 6 GB is 6442450944 bytes, more than a 32-bit int can hold.
    ASSERT_TRUE(ImageFixtures::writeSizedFile(huge, 6LL * 1024 * 1024 * 1024));
    // Without the counter both readings would be -1, their difference 0, and the check below would
    // pass without having measured anything.
    ASSERT_GE(bytesReadSoFar(), 0);
    const auto importedBefore = QDir(FileLocations::importedImages()).entryList(QDir::Files);
    // The drops are kept as functions so that each one runs between its own two readings.
    const struct {
        const char *name;
        std::function<void()> drop;
    } cases[] = {
        { "on a device",
            [&] {
                DroppedFileOperations(*vm).importDroppedScreenImage(
                    { QUrl::fromLocalFile(huge) }, phone->id(), board->id(), std::nullopt);
            } },
        { "as a background",
            [&] {
                DroppedFileOperations(*vm).setBackgroundImage(
                    { QUrl::fromLocalFile(huge) }, { board->id() }, FillMode::fill);
            } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        vm->setCriticalAlert(std::nullopt);
        const qint64 before = bytesReadSoFar();
        c.drop();
        ASSERT_TRUE(settle([&] { return vm->criticalAlert().has_value() && scheduler->pendingCount() == 0; }));
        // 16 MB leaves room for whatever else the process reads meanwhile, and is still far below
        // the 6 GB of the file.
        EXPECT_LT(bytesReadSoFar() - before, 16 * 1024 * 1024);
        // 52428800 is 50 * 1024 * 1024. The message has to name the real size, so the size must
        // have been found without reading the contents.
        EXPECT_EQ(vm->criticalAlert()->message(),
            ImageProcessingError::fileTooLarge(6LL * 1024 * 1024 * 1024, 52428800).failureReason());
        EXPECT_EQ(QDir(FileLocations::importedImages()).entryList(QDir::Files), importedBefore);
    }
    EXPECT_FALSE(phone->screenImageURL());
    EXPECT_FALSE(board->backgroundStyle().asImage());
}

// The copy an import makes is made off the main thread: with every worker of the pool
// held busy, nothing has been copied when the call returns, and the import finishes once
// they are free.
TEST_F(DroppedFileTest, TheImportCopyIsMadeOffTheMainThread)
{
    const QUrl source = png("later.png", 100, 200);
    const auto importedBefore = QDir(FileLocations::importedImages()).entryList(QDir::Files);
    QThreadPool *pool = QThreadPool::globalInstance();
    const int workers = pool->maxThreadCount();
    // Shared, so a blocker that only starts once the test has moved on finds the gate
    // open instead of a semaphore that is gone.
    struct Gate {
        QSemaphore busy;
        QSemaphore free;
        std::atomic<bool> open = false;
    };
    const auto gate = std::make_shared<Gate>();
    for (int i = 0; i < workers; ++i) {
        // Each blocker reports that it holds a worker and then sleeps until the gate gives it a
        // permit. It holds its own share of the gate, captured by value.
        pool->start([gate] {
            if (gate->open)
                return;
            gate->busy.release();
            gate->free.acquire();
        });
    }
    // The flag is set before the permits are given out, so a blocker that starts late returns at
    // once. There is one permit for each blocker, enough even for one that had looked at the flag
    // just before it changed.
    const auto openGate = [&] {
        gate->open = true;
        gate->free.release(workers);
    };
    // Work already on the pool may need the main thread before it lets a worker go, so
    // the wait keeps the event loop turning.
    QDeadlineTimer deadline(TestSupport::hangBound);
    bool allBusy = false;
    // Takes the reports of all workers together or none of them, waiting up to 10 ms a round.
    // Fewer reports would mean a free worker that could start copying straight away.
    while (!(allBusy = gate->busy.tryAcquire(workers, 10)) && !deadline.hasExpired())
        QCoreApplication::processEvents();
    if (!allBusy) {
        // Has to come before FAIL, which leaves the test at once and would keep the blockers
        // asleep on the pool's threads.
        openGate();
        FAIL() << "the pool's workers never all became free";
    }
    std::optional<ImageImportProcessor::Result> result;
    ScreenImageOperations(*vm).importImageFile(
        source, 4096, [&](ImageImportProcessor::Result done) { result = std::move(done); });
    // Listed while the workers are still held, since a copy may appear as soon as the gate opens.
    // The checks come after the opening, so no failure can leave the pool blocked.
    const auto importedAfterCall = QDir(FileLocations::importedImages()).entryList(QDir::Files);
    openGate();
    EXPECT_EQ(importedAfterCall, importedBefore);
    // Still empty even with the gate open, because the result is delivered by main-thread work,
    // and none has run since the call. settle below runs it.
    EXPECT_FALSE(result.has_value());
    ASSERT_TRUE(settle([&] { return result.has_value(); }));
    EXPECT_TRUE(std::holds_alternative<QUrl>(*result));
    // Exactly one more file: the copy, with no leftovers beside it.
    EXPECT_EQ(QDir(FileLocations::importedImages()).entryList(QDir::Files).size(), importedBefore.size() + 1);
}

// Imported pictures are the user's own: the folder and its files are closed to others.
TEST_F(DroppedFileTest, ImportedPicturesArePrivate)
{
    ASSERT_EQ(import(png("mine.png", 100, 200)), true);
    ASSERT_TRUE(phone->screenImageURL());
    // The mask holds the six permission bits of group and others. The owner's bits are left out,
    // so the check does not depend on what the owner may do.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFileInfo(phone->screenImageURL()->toLocalFile()).permissions() & others, 0);
    EXPECT_EQ(QFileInfo(FileLocations::importedImages()).permissions() & others, 0);
}

TEST_F(DroppedFileTest, AHugeImageIsScaledDownNeverCrashing)
{
    // 16,384 pixels wide, the widest taken: the screen gets at most 4096 on its longest side.
    const QUrl huge = png("huge.png", 16384, 10);
    DroppedFileOperations(*vm).importDroppedScreenImage({ huge }, std::nullopt, board->id(), std::nullopt);
    // Either ending is accepted, the picture on the screen or an alert. If there is a picture, its
    // longest side must have been brought from 16384 down to 4096 or less.
    ASSERT_TRUE(settle([&] { return phone->screenImageURL().has_value() || vm->criticalAlert().has_value(); }));
    if (phone->screenImageURL()) {
        const QSize size = pixelSize(*phone->screenImageURL());
        EXPECT_LE(std::max(size.width(), size.height()), 4096);
    }
}

TEST_F(DroppedFileTest, APngOrHeicOnAnArtboardShowsOnItsDevice)
{
    const QString heic = dir.filePath("shot.HEIC");
    // Where no HEIC file can be written, that source is left out and the PNG alone is tested.
    const bool haveHeic = ImageFixtures::writeHeic(heic, 64, 128);
    std::vector<QUrl> sources { png("Drop.PNG", 100, 200) };
    if (haveHeic)
        sources.push_back(QUrl::fromLocalFile(heic));
    for (const QUrl &source : sources) {
        SCOPED_TRACE(source.fileName().toStdString());
        // Emptied for each source, otherwise the picture from the one before would end the wait
        // below at once.
        phone->setScreenImageURL(std::nullopt);
        // The web link comes first and is passed over, unlike the PDF in the table above, which
        // stops the drop.
        DroppedFileOperations(*vm).addDeviceForDroppedImage({ QUrl("https://example.com"), source }, board->id());
        ASSERT_TRUE(settle([&] { return phone->screenImageURL().has_value(); }));
        // The phone already on the artboard takes the picture, so no second device is added.
        EXPECT_EQ(board->models().size(), 1u);
        // A HEIC stays HEIC: the render engine decodes it.
        EXPECT_TRUE(imagePixelSize(*phone->screenImageURL()));
    }
}

TEST_F(DroppedFileTest, ADeviceLessScreenshotGetsAGenericDeviceAsOneUndoStep)
{
    board->setModels({});
    const auto manager = std::make_shared<UndoManager>(scheduler);
    const auto coordinator = UndoCoordinator::make(vm, { scheduler, {}, {} });
    coordinator->bindUndoManager(manager);
    vm->setUndoCoordinator(coordinator);
    // Taken after the device was removed, so undoing has to lead back to the empty artboard.
    const DocumentState before = DocumentState::of(*vm);
    DroppedFileOperations(*vm).addGenericDevice({ png("g.png", 100, 300) }, board->id());
    scheduler->runPending();
    ASSERT_EQ(board->models().size(), 1u);
    EXPECT_EQ(board->models()[0]->assetName(), "Generic");
    EXPECT_EQ(manager->undoActionName(), "Add Device");
    manager->undo();
    EXPECT_DOCUMENT(*vm, before);
    // Nothing is left to undo, so adding the device took one step and not several.
    EXPECT_FALSE(manager->canUndo());

    // Without a coordinator the device is there as soon as the call returns, with no scheduler
    // run. The undo above emptied the artboard, so the single device found next is the new one.
    vm->setUndoCoordinator(nullptr);
    DroppedFileOperations(*vm).addGenericDevice({ png("g2.png", 100, 300) }, board->id());
    ASSERT_EQ(board->models().size(), 1u);
    EXPECT_EQ(board->models()[0]->assetName(), "Generic");
    ASSERT_TRUE(board->models()[0]->dynamicOverlayConfig());
    EXPECT_FLOAT_EQ(board->models()[0]->dynamicOverlayConfig()->size.x, 0.1f);

    // An artboard of this size gets no device from a drop, even though it is as empty as the one
    // that did.
    auto header = shot(QStringLiteral("app_store_header"), 1);
    header->setModels({});
    install({ board, header });
    DroppedFileOperations(*vm).addGenericDevice({ png("g3.png", 100, 300) }, header->id());
    EXPECT_TRUE(header->models().empty());
}

TEST_F(DroppedFileTest, TheFoldableTellsCoverFromInnerScreens)
{
    auto duo = device("iPhoneDuo");
    struct Case {
        QString name;
        QSize size;
        std::optional<QString> preset;
        VXScreenRole role;
    };
    const QString closed = QStringLiteral("app_store_iphone_duo_closed");
    // The pixel size comes first: 1398 by 2034 is the cover in spite of the name inner.png, and
    // 2853 by 2007 is the inner screen in spite of cover.png. 10 by 20 says nothing, so the name
    // decides next, then the artboard's size. In a name, cover counts in either case as a word of
    // its own or before a digit, so cover1 matches while discover, covers and uncovered do not. On
    // the closed size inner.png stays primary, and plain.png becomes the cover.
    const std::vector<Case> cases {
        { "inner.png", { 1398, 2034 }, std::nullopt, VXScreenRole::cover },
        { "cover.png", { 2853, 2007 }, std::nullopt, VXScreenRole::primary },
        { "app-cover.png", { 10, 20 }, std::nullopt, VXScreenRole::cover },
        { "app_COVER_2.png", { 10, 20 }, std::nullopt, VXScreenRole::cover },
        { "cover1.png", { 10, 20 }, std::nullopt, VXScreenRole::cover },
        { "discover.png", { 10, 20 }, std::nullopt, VXScreenRole::primary },
        { "covers.png", { 10, 20 }, std::nullopt, VXScreenRole::primary },
        { "uncovered.png", { 10, 20 }, std::nullopt, VXScreenRole::primary },
        { "inner cover.png", { 10, 20 }, std::nullopt, VXScreenRole::cover },
        { "inner.png", { 10, 20 }, closed, VXScreenRole::primary },
        { "plain.png", { 10, 20 }, closed, VXScreenRole::cover },
        { "plain.png", { 10, 20 }, screenImageImportIphone, VXScreenRole::primary },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // A folder for each row, because names such as inner.png and plain.png come up more than
        // once. The file has to exist, since its pixel size is part of the decision.
        QTemporaryDir own;
        const QString path = own.filePath(c.name);
        ASSERT_TRUE(ImageFixtures::write(ImageFixtures::markedImage(c.size.width(), c.size.height()), path, "png"));
        EXPECT_EQ(DroppedFileOperations::inferScreenRole(QUrl::fromLocalFile(path), *duo, c.preset), c.role);
        // The ordinary phone gets the primary role in each row, even for a cover's size or name.
        EXPECT_EQ(
            DroppedFileOperations::inferScreenRole(QUrl::fromLocalFile(path), *phone, c.preset), VXScreenRole::primary);
    }
}

TEST_F(DroppedFileTest, ABackgroundDropReachesEverySelectedArtboardOrNone)
{
    auto second = shot(screenImageImportIphone, 2);
    auto third = shot(screenImageImportIphone, 3);
    install({ board, second, third });
    const QList<QUuid> ids { board->id(), second->id(), third->id() };
    const QString broken = dir.filePath("broken.jpg");
    ASSERT_TRUE(ImageFixtures::writeBytes(broken, "nope"));
    DroppedFileOperations(*vm).setBackgroundImage({ QUrl::fromLocalFile(broken) }, ids, FillMode::fill);
    ASSERT_TRUE(settle([&] { return vm->criticalAlert().has_value(); }));
    // One unreadable file leaves all three artboards without a picture, not just the first.
    for (const auto &artboard : { board, second, third })
        EXPECT_FALSE(std::holds_alternative<VXArtboardBackgroundStyle::Image>(artboard->backgroundStyle().value));

    DroppedFileOperations(*vm).setBackgroundImage({ png("bg.png", 300, 100) }, ids, FillMode::fit);
    // Watches the background of the last artboard in the list, as the alert from the broken file
    // may still be set. The loop below does not wait again, so the others must have changed by
    // then.
    ASSERT_TRUE(settle(
        [&] { return std::holds_alternative<VXArtboardBackgroundStyle::Image>(third->backgroundStyle().value); }));
    for (const auto &artboard : { board, second, third }) {
        const auto &image = std::get<VXArtboardBackgroundStyle::Image>(artboard->backgroundStyle().value);
        EXPECT_EQ(image.fill, FillMode::fit);
        // The three share one reference, so the picture is imported once and not once for each
        // artboard.
        EXPECT_EQ(image.ref, std::get<VXArtboardBackgroundStyle::Image>(board->backgroundStyle().value).ref);
    }
}

} // namespace
