/*
 * Runs whole refreshes of a linked folder, from image files on disk to the screens shown on
 * artboards. The fixture installs the folder manager as the canvas service, builds the document
 * and the folder tree, and stores a binding; a refresh then scans on the thread pool, imports
 * through the test's scheduler and writes its summary and details into that binding. Because
 * nothing moves until the pool is drained and the clock advanced, a test has to settle before it
 * looks at results. The tests compare the summary text, the details and the screens actually set,
 * which must agree.
 */
#include "canvas/CanvasServices.h"
#include "canvas/SecurityScopedBookmark.h"
#include "canvas/undo/ScreenImageOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "capture/SmartScreenshotFolderManager.h"
#include "platform/UndoManager.h"
#include "tests/canvas/viewmodel/VM2Support.h"
#include "tests/support/ScopedServices.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>
#include <sys/stat.h>

namespace {

// Screens of the test documents: six artboards per language, one phone each.
constexpr int boardsPerLanguage = 6;

// Tests share the folder tree, the installed scanner and the lists of artboards that document()
// fills.
class FolderRefreshTest : public VM2Test
{
protected:
    QTemporaryDir tree;
    // A member rather than a local, so that the factory stays installed for as long as the test
    // runs.
    const ScopedServices<CanvasServices> installed { [](CanvasServices &canvas) {
        canvas.makeScreenshotFolderScanner = [](std::weak_ptr<VXCanvasViewModel> viewModel) {
            return std::make_shared<SmartScreenshotFolderManager>(std::move(viewModel));
        };
    } };
    // document() appends to both containers and does not clear them. A test that opens several
    // documents and counts screens must clear them in between; otherwise variants are also made
    // for the earlier boards.
    std::vector<std::shared_ptr<VXArtboard>> bases;
    std::map<QString, std::vector<std::shared_ptr<VXArtboard>>> variants;

    // Base artboards "Screen 1"… with a phone, and language variants with their own phone.
    std::shared_ptr<VXCanvasViewModel> document(const QStringList &languages, int count = boardsPerLanguage)
    {
        VXCanvasViewModel::ArtboardList all;
        for (int i = 0; i < count; ++i) {
            VXArtboard::Init init;
            init.name = QStringLiteral("Screen %1").arg(i + 1);
            init.size = { 1.6f, 3.2f };
            init.models = { device("iPhone17ProMax") };
            bases.push_back(VXArtboard::make(std::move(init)));
            all.push_back(bases.back());
        }
        // The base boards come first, then one full set per language: two languages and six boards
        // give 18 artboards.
        for (const QString &language : languages) {
            for (const auto &source : bases) {
                auto board = variant(source, language);
                // A variant carries its source's name, so boards of different languages sort
                // alike.
                board->setName(source->name());
                board->setModels({ device("iPhone17ProMax") });
                variants[language].push_back(board);
                all.push_back(board);
            }
        }
        return open(std::move(all));
    }

public:
    // These helpers are public because the layout cases call them through a FolderRefreshTest
    // reference, from lambdas inside a derived test class, where protected members would not be
    // accessible.
    QString path(const QString &relative) const { return tree.filePath(relative); }

    void png(const QString &relative, int width = 12, int height = 24)
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::blue);
        // Names not ending in PNG get JPEG data, even one ending in .txt. Such a file is a valid
        // image that can be turned down by its name alone.
        ASSERT_TRUE(image.save(path(relative), QFileInfo(relative).suffix().toUpper() == "PNG" ? "PNG" : "JPEG"));
    }
    // Makes 1.png, 2.png and so on, each twice as high as wide. A count of 0 still creates the
    // folder, which gives an empty one.
    void pngs(const QString &folder, int count, int width = 12)
    {
        QDir().mkpath(path(folder));
        for (int i = 1; i <= count; ++i)
            png(folder + QStringLiteral("/%1.png").arg(i), width, width * 2);
    }

protected:
    static void link(VXCanvasViewModel &vm, const QString &folder)
    {
        // No bookmark can be made for a missing folder. The plain path is stored instead, so that
        // the refresh itself meets the failure.
        const auto bookmark = SecurityScopedBookmark::create(folder);
        vm.setScreenshotFolderBinding(
            ScreenshotFolderBinding { bookmark.value_or(folder.toUtf8()), folder, std::nullopt, std::nullopt });
    }

    // The refresh scans on the thread pool and imports through the main-thread scheduler;
    // a large document loads in steps on the scheduler's clock first.
    void settle(const std::function<bool()> &done)
    {
        // Each turn drains the pool first, so that finished scan work is there when the clock
        // moves. The limit of 2000 turns, 40 seconds on the scheduler's clock, turns a refresh
        // that hangs into a failure.
        for (int turn = 0; turn < 2000 && !done(); ++turn) {
            QThreadPool::globalInstance()->waitForDone();
            scheduler->advance(std::chrono::milliseconds(20));
        }
        // A failure here leaves settle but not the calling test, which goes on to its own checks.
        ASSERT_TRUE(done());
    }

    QString refresh(VXCanvasViewModel &vm, const QString &folder)
    {
        // Linking anew clears the summary, which is why its presence below means that this refresh
        // has ended.
        link(vm, folder);
        ScreenImageOperations(vm).applyLinkedScreenshotsFolder(std::nullopt, false);
        settle([&] { return vm.screenshotFolderBinding() && vm.screenshotFolderBinding()->lastScanSummary; });
        return vm.screenshotFolderBinding()->lastScanSummary.value_or(QString());
    }

    // Looks at the first model of each board, which is enough because the boards built here have
    // one model.
    static int shown(const std::vector<std::shared_ptr<VXArtboard>> &boards)
    {
        return int(std::count_if(boards.begin(), boards.end(),
            [](const auto &board) { return board->models().front()->screenImageURL().has_value(); }));
    }
};

} // namespace

TEST_F(FolderRefreshTest, LayoutsGiveTheirSummaries)
{
    struct Case {
        const char *name;
        std::function<void(FolderRefreshTest &)> make;
        QString linked;
        QString summary;
        int baseScreens;
        int germanScreens;
        int frenchScreens;
    };
    // The folder is created on disk under the decomposed name, so the spelling goes through the
    // real directory listing.
    const auto nfd = QStringLiteral("Français").normalized(QString::NormalizationForm_D);
    // Each layout lives in its own subfolder, as all cases share one tree. The linked folder's own
    // name matters too: images directly in "iPhone 17 Pro Max" are reported as "Applied 2
    // image(s)", those in "flat" as "Flat: applied 2".
    const Case cases[] = {
        { "language folders with an unmatched device folder",
            [](FolderRefreshTest &t) {
                t.pngs("languages/de-DE", 6);
                t.pngs("languages/fr-FR/iPhone 17 Pro Max", 6);
                // The documents hold phones alone, so this folder finds no display. It is reported
                // under its normalised key and its image is not counted: 6 + 6 = 12.
                t.pngs("languages/fr-FR/iPad Pro 13", 1);
            },
            "languages", "Applied 12 image(s) • de-DE: 6, fr-FR: 6 • Unmatched device folders: ipad pro 13", 0, 6, 6 },
        { "a screenshots folder is preferred",
            [](FolderRefreshTest &t) {
                t.pngs("preferred/screenshots/de-DE", 2);
                // Lies beside the screenshots folder, which takes the place of the root, so these
                // three images are ignored.
                t.pngs("preferred/fr-FR", 3);
            },
            "preferred", "Applied 2 image(s) • de-DE: 2", 0, 2, 0 },
        { "language names, decomposed", [nfd](FolderRefreshTest &t) { t.pngs("names/" + nfd + " Screens", 4); },
            "names", "Applied 4 image(s) • fr-FR: 4", 0, 0, 4 },
        { "device folders fill the base artboards",
            [](FolderRefreshTest &t) {
                t.pngs("devices/iPhone 17 Pro Max", 3);
                t.pngs("devices/Galaxy Tab", 2);
                // A device folder without images is not reported as unmatched, unlike "galaxy
                // tab".
                t.pngs("devices/Notes", 0);
            },
            "devices", "Applied 3 image(s) • base: 3 • Unmatched device folders: galaxy tab", 3, 0, 0 },
        { "one device folder", [](FolderRefreshTest &t) { t.pngs("one/iPhone 17 Pro Max", 2); },
            "one/iPhone 17 Pro Max", "Applied 2 image(s) • base: 2", 2, 0, 0 },
        { "flat, upper-case extensions",
            [](FolderRefreshTest &t) {
                t.png("flat/1.PNG");
                t.png("flat/2.JPEG");
                // Contains a real image; its last extension keeps it out.
                t.png("flat/notes.txt.png.txt");
            },
            "flat", "Flat: applied 2 to base", 2, 0, 0 },
        { "empty", [](FolderRefreshTest &t) { QDir().mkpath(t.path("empty")); }, "empty",
            "No locale folders or images found", 0, 0, 0 },
        { "hidden files only",
            [](FolderRefreshTest &t) {
                t.png("hidden/.1.png");
                // The files have ordinary names here; it is the folder that is hidden.
                t.pngs("hidden/.de-DE", 2);
            },
            "hidden", "No locale folders or images found", 0, 0, 0 },
        { "missing folder", [](FolderRefreshTest &) {}, "missing", "Folder authorization needed", 0, 0, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Boards of the previous case would otherwise be counted again.
        bases.clear();
        variants.clear();
        c.make(*this);
        auto vm = document({ "de-DE", "fr-FR" });
        EXPECT_EQ(refresh(*vm, path(c.linked)), c.summary);
        EXPECT_EQ(shown(bases), c.baseScreens);
        EXPECT_EQ(shown(variants["de-DE"]), c.germanScreens);
        EXPECT_EQ(shown(variants["fr-FR"]), c.frenchScreens);
        // Details are present even when the folder is missing, with a total of 0, and the total
        // equals the number of screens set.
        EXPECT_EQ(vm->screenshotFolderBinding()->lastScanDetails->totalImages,
            c.baseScreens + c.germanScreens + c.frenchScreens);
    }
}

TEST_F(FolderRefreshTest, OnlyCompletedImportsAreCountedAndListed)
{
    png("shots/1.png");
    {
        // The inner scope closes the file, so its bytes are written before the refresh reads it.
        // The name gets it through the scan, and the import is what fails.
        QFile broken(path("shots/2.png"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("\x89PNG not really");
    }
    png("shots/3.png");
    auto vm = document({}, 3);
    EXPECT_EQ(refresh(*vm, path("shots")), "Flat: applied 2 to base");
    const auto &details = *vm->screenshotFolderBinding()->lastScanDetails;
    ASSERT_EQ(details.locales.size(), 1);
    EXPECT_EQ(details.locales[0].locale, "base");
    // The list is made from finished imports, so 2.png is absent here as well as from the count.
    EXPECT_EQ(details.locales[0].files, QStringList({ "1.png", "3.png" }));
    EXPECT_EQ(details.totalImages, 2);
    EXPECT_EQ(shown(bases), 2);
}

// Only what lies in the linked folder is imported: a link to an image or a folder
// elsewhere, or a pipe named like an image, is left out of the scan.
TEST_F(FolderRefreshTest, LinksAndSpecialFilesInTheFolderAreLeftOut)
{
    png("elsewhere/secret.png");
    pngs("elsewhere/Phone", 2);
    png("shots/1.png");
    ASSERT_TRUE(QFile::link(path("elsewhere/secret.png"), path("shots/2.png")));
    // Opening a pipe for reading blocks until a writer appears, so it has to be left out by its
    // type, before anything tries to read it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("shots/3.png")).constData(), 0600), 0);
    auto vm = document({}, 3);
    EXPECT_EQ(refresh(*vm, path("shots")), "Flat: applied 1 to base");
    EXPECT_EQ(vm->screenshotFolderBinding()->lastScanDetails->locales[0].files, QStringList { "1.png" });
    EXPECT_EQ(shown(bases), 1);

    // A linked device folder is no folder of the link's either.
    png("devices/iPhone/1.png");
    // The link's target holds 1.png and 2.png; following it would add names to the list below.
    ASSERT_TRUE(QFile::link(path("elsewhere/Phone"), path("devices/iPad")));
    auto other = document({}, 3);
    refresh(*other, path("devices"));
    // Files are gathered over all locales, so the check does not depend on the label they are
    // listed under.
    QStringList files;
    for (const auto &locale : other->screenshotFolderBinding()->lastScanDetails->locales)
        files << locale.files;
    EXPECT_EQ(files, QStringList { "1.png" });
}

TEST_F(FolderRefreshTest, ARefreshWritesOnlyIntoItsOwnLink)
{
    // The widths 12 and 30 tell later which folder an image came from.
    pngs("first", 3, 12);
    pngs("second", 1, 30);
    auto vm = document({}, 3);
    link(*vm, path("first"));
    ScreenImageOperations(*vm).applyLinkedScreenshotsFolder(std::nullopt, false);
    // Until A's first import is under way.
    settle([&] { return !vm->screenImportRequests().isEmpty(); });

    // Replaces the binding while the first refresh has an import pending. From here on that
    // refresh must not write to it.
    link(*vm, path("second"));
    ScreenImageOperations(*vm).applyLinkedScreenshotsFolder(std::nullopt, false);
    settle([&] { return vm->screenshotFolderBinding()->lastScanSummary.has_value(); });
    // The summary may appear while requests are still open, so both are waited for.
    settle([&] { return vm->screenImportRequests().isEmpty(); });
    // That nothing more happens can't be awaited by a condition. These extra turns give the first
    // refresh time to write something late, which the checks below would notice.
    for (int turn = 0; turn < 20; ++turn) {
        QThreadPool::globalInstance()->waitForDone();
        scheduler->advance(std::chrono::milliseconds(20));
    }

    const auto &binding = *vm->screenshotFolderBinding();
    EXPECT_EQ(binding.rootDisplayPath, path("second"));
    EXPECT_EQ(binding.lastScanSummary, "Flat: applied 1 to base");
    EXPECT_EQ(binding.lastScanDetails->totalImages, 1);
    // Imports are copies under new names: the second folder's image is the wider one. The
    // first refresh stopped after the import it was waiting on.
    const auto url = bases[0]->models().front()->screenImageURL();
    ASSERT_TRUE(url);
    EXPECT_EQ(QImage(url->toLocalFile()).width(), 30);
    // The first folder had a file for each of the three boards, so a refresh that had carried on
    // would show more than one screen.
    EXPECT_EQ(shown(bases), 1);
}

TEST_F(FolderRefreshTest, OneUndoStepRestoresTheEarlierScreens)
{
    pngs("languages/de-DE", 2);
    auto vm = document({ "de-DE" }, 2);
    const auto manager = std::make_shared<UndoManager>(scheduler);
    // The coordinator must be attached before the refresh, or the changes would not reach the undo
    // manager.
    const auto coordinator = UndoCoordinator::make(vm, { scheduler, {}, {} });
    coordinator->bindUndoManager(manager);
    vm->setUndoCoordinator(coordinator);

    EXPECT_EQ(refresh(*vm, path("languages")), "Applied 2 image(s) • de-DE: 2");
    EXPECT_EQ(shown(variants["de-DE"]), 2);
    EXPECT_EQ(manager->undoActionName(), "Link Screenshots");
    // Two images were set, and a single undo takes both back.
    manager->undo();
    EXPECT_EQ(shown(variants["de-DE"]), 0);
    manager->redo();
    EXPECT_EQ(shown(variants["de-DE"]), 2);
}

// A device folder fills, on every artboard, that artboard's best match for its name (a
// model of the same line where the named one is missing), and the n-th file of the folder
// goes to the n-th of those displays whatever its orientation; files past the last display
// are neither imported nor listed.
TEST_F(FolderRefreshTest, DeviceFolderFilesGoToTheMatchedDisplaysInTurn)
{
    VXArtboard::Init portrait;
    portrait.name = QStringLiteral("Home");
    // The indexes fix the order of the displays: Home takes the first file and Landscape the
    // second.
    portrait.sequenceIndex = 0;
    portrait.size = { 1.6f, 3.2f };
    portrait.models = { device("iPhone18ProMax") };
    VXArtboard::Init landscape;
    landscape.name = QStringLiteral("Landscape");
    landscape.sequenceIndex = 1;
    landscape.size = { 3.2f, 1.6f };
    landscape.models = { device("iPhone17ProMax") };
    const auto home = VXArtboard::make(std::move(portrait));
    const auto wide = VXArtboard::make(std::move(landscape));
    auto vm = open({ home, wide });
    // The document has no en-US variant. With en as its base language, the images of the en-US
    // folder go to the base artboards, while the summary still names en-US.
    vm->setBaseLanguageCode(QStringLiteral("en"));
    const QString folder = path(QStringLiteral("linked/en-US/iPhone 18 Pro Max"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Imports get new names, so the colour shows which file went where.
    const std::pair<const char *, QColor> files[]
        = { { "01.png", Qt::red }, { "02.png", Qt::green }, { "03.png", Qt::yellow } };
    for (const auto &[name, colour] : files) {
        QImage image(12, 24, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(folder + u'/' + QLatin1String(name), "PNG"));
    }

    EXPECT_EQ(refresh(*vm, path("linked")), "Applied 2 image(s) \u2022 en-US: 2");
    const auto shownColour = [](const std::shared_ptr<VXArtboard> &board) {
        const auto url = board->models().front()->screenImageURL();
        // A board without a screen gives an invalid colour, which fails the comparison instead of
        // dereferencing an empty URL.
        return url ? QImage(url->toLocalFile()).pixelColor(0, 0) : QColor();
    };
    EXPECT_EQ(shownColour(home), QColor(Qt::red));
    EXPECT_EQ(shownColour(wide), QColor(Qt::green)) << "the landscape artboard takes the second file";
    const auto &details = *vm->screenshotFolderBinding()->lastScanDetails;
    ASSERT_EQ(details.locales.size(), 1);
    EXPECT_EQ(details.locales[0].files, QStringList({ "01.png", "02.png" }));
    EXPECT_EQ(details.totalImages, 2);

    // The passes run per artboard: the named model where it is, its line elsewhere.
    SmartScreenshotFolderManager::ArtboardSnapshot a { QUuid::createUuid(), std::nullopt, 1, "A", false,
        { { QUuid::createUuid(), "iPhone18ProMax", "iphone 18 pro max", false } } };
    SmartScreenshotFolderManager::ArtboardSnapshot b { QUuid::createUuid(), std::nullopt, 2, "B", false,
        { { QUuid::createUuid(), "iPhone17ProMax", "iphone 17 pro max", false } } };
    // Board a holds the named model; b is reached through the words that are left without the
    // numbers. Had equality been tried over both boards together, it would have ended the search
    // with a alone.
    const auto found = SmartScreenshotFolderManager::targets(QStringLiteral("iphone 18 pro max"), { a, b });
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].modelID, a.models[0].id);
    EXPECT_EQ(found[1].modelID, b.models[0].id);
}
