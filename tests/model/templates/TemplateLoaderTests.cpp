/*
 * Runs GlimmetTemplateLoader against real packages that each test writes into the shipped or user
 * templates folder. A load turns a package into one set, with a template, a stored record and a
 * fingerprint per base artboard; the tests then look these up by ids such as "good-0". Forced and
 * unforced loads, loads on the thread pool and the catalog merge are covered, as are broken
 * documents, links and oversized folders. Applying a template reads its record from the shared
 * loader, so those tests lend it the record first and clear it afterwards.
 */
#include "TemplatePackageFixture.h"
#include "model/templates/GlimmetTemplateLoader.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QThread>
#include <QThreadPool>
#include <sys/stat.h>

namespace {

class TemplateLoaderTest : public TemplatePackageFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the loader is given the raw pointer that
        // registry holds at that moment.
        TemplatePackageFixture::SetUp();
        loader = std::make_unique<GlimmetTemplateLoader>(registry.get());
    }

    // Being a member of the derived class, the loader is destroyed before the members of the base
    // fixture.
    std::unique_ptr<GlimmetTemplateLoader> loader;
};

// Keeps the order of the templates, so comparing the result checks both the ids and their
// sequence.
QStringList templateIDs(const std::vector<VXTemplate> &templates)
{
    QStringList ids;
    for (const auto &templ : templates)
        ids << templ.id;
    return ids;
}

} // namespace

TEST_F(TemplateLoaderTest, ADocumentBecomesOneSetWithATemplatePerBaseArtboard)
{
    const auto first = artboard("First", 1);
    const auto second = artboard("Second", 2);
    const auto third = artboard("Third", 3);
    // The records are written out of order and mixed with two variants. The ids below are still
    // numbered 0 to 2 by sequence index, and variants use up no number.
    writePackage(shippedFolder(), "template-bold-launch.glimmet",
        nlohmann::json::array({ third, variantOf(first, "de"), first, second, variantOf(second, "fr") }));
    // This form of load is synchronous: the templates can be read as soon as it returns.
    loader->load(true);

    EXPECT_EQ(templateIDs(loader->templates()),
        (QStringList { "template-bold-launch-0", "template-bold-launch-1", "template-bold-launch-2" }));
    ASSERT_EQ(loader->sets().size(), 1u);
    const VXTemplateSet &set = loader->sets().front();
    EXPECT_EQ(set.id, "template-bold-launch");
    EXPECT_EQ(set.label, "Bold Launch");
    ASSERT_EQ(set.items.size(), 3u);
    // A set's item refers to its template by id, so the two lists have to agree on the numbering.
    EXPECT_EQ(set.items[2].presetRef, "template-bold-launch-2");
    EXPECT_EQ(loader->templates()[0].label, "First");
    EXPECT_EQ(loader->templates()[0].source, TemplateSource::bundled);

    const auto entry = loader->artboardSnapshots("template-bold-launch-1");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->snapshot.name, "Second");
    // The document holds five records, but only the three base artboards count as siblings. Each
    // template of the set gives the same list.
    ASSERT_EQ(entry->siblings.size(), 3u);
    EXPECT_EQ(entry->siblings, loader->artboardSnapshots("template-bold-launch-0")->siblings);
    EXPECT_EQ(entry->assetsURL, shippedFolder() + "/template-bold-launch.glimmet/Assets");

    const auto fingerprint = loader->fingerprint("template-bold-launch-0");
    ASSERT_TRUE(fingerprint);
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{16}$").match(*fingerprint).hasMatch()) << fingerprint->toStdString();
    // The fingerprint belongs to the package, not to one artboard, so templates of the same set
    // share it.
    EXPECT_EQ(loader->fingerprint("template-bold-launch-2"), fingerprint);
    EXPECT_FALSE(loader->lastError());
    EXPECT_FALSE(loader->isLoading());
}

// A name with spaces and capitals is used as the label unchanged, while a hyphenated lower-case
// name is turned into words.
TEST_F(TemplateLoaderTest, APackageNamedForPeopleKeepsItsCapitalsAsTheSetsLabel)
{
    writePackage(shippedFolder(), "Studio iPad.glimmet", nlohmann::json::array({ artboard("Canvas", 1) }));
    writePackage(shippedFolder(), "template-night-bold.glimmet", nlohmann::json::array({ artboard("Night", 1) }));
    loader->load(true);
    QStringList labels;
    for (const auto &set : loader->sets())
        labels << set.label;
    // Sorted here so that the check does not depend on the order in which the sets are found.
    labels.sort();
    EXPECT_EQ(labels, (QStringList { "Night Bold", "Studio iPad" }));
}

// An unforced load reads the folders only if nothing has been discovered yet. The second package
// therefore stays unseen by load(false) and appears with load(true).
TEST_F(TemplateLoaderTest, OnlyAForcedLoadSeesPackagesAddedLater)
{
    EXPECT_FALSE(loader->hasDiscovered());
    writePackage(userFolder(), "One.glimmet", nlohmann::json::array({ artboard("A") }));
    loader->load(false);
    EXPECT_TRUE(loader->hasDiscovered());
    EXPECT_EQ(loader->sets().size(), 1u);
    EXPECT_EQ(loader->templates().front().source, TemplateSource::user);

    writePackage(userFolder(), "Two.glimmet", nlohmann::json::array({ artboard("A") }));
    loader->load(false);
    EXPECT_EQ(loader->sets().size(), 1u);
    loader->load(true);
    EXPECT_EQ(loader->sets().size(), 2u);
}

TEST_F(TemplateLoaderTest, ABrokenPackageIsSkippedAndRemembered)
{
    writePackage(userFolder(), "Broken.glimmet", QByteArray("{ not json"));
    writePackage(userFolder(), "Good.glimmet", nlohmann::json::array({ artboard("A") }));
    // This document parses, but it has no base artboard left after filtering, so it yields neither
    // a template nor a set.
    writePackage(userFolder(), "Variants Only.glimmet", nlohmann::json::array({ variantOf(artboard("Gone"), "de") }));
    loader->load(true);
    // The id is made from the package name in lower case, with a hyphen for a space: "Good" gives
    // "good-0", and "Variants Only" would have given "variants-only-0".
    EXPECT_EQ(templateIDs(loader->templates()), QStringList { "good-0" });
    EXPECT_EQ(loader->sets().size(), 1u);
    ASSERT_TRUE(loader->lastError());
    EXPECT_FALSE(loader->lastError()->isEmpty());
    EXPECT_FALSE(loader->fingerprint("variants-only-0"));
}

// Any file can sit in the user's templates folder: a pipe, a link to a device or a huge
// file named "Document.json" is skipped at once, and the other templates load.
TEST_F(TemplateLoaderTest, ADocumentThatIsNoSmallRegularFileIsSkippedWithoutWaiting)
{
    writePackage(userFolder(), "Good.glimmet", nlohmann::json::array({ artboard("A") }));
    // Creates the package folder and returns the path of its document without creating that file,
    // so the caller can put something unusual there.
    const auto emptyPackage = [](const char *name) {
        const QString package = userFolder() + "/" + name;
        EXPECT_TRUE(QDir().mkpath(package));
        return package + "/Document.json";
    };
    // Opening a pipe for reading normally blocks until a writer appears, so a loader that simply
    // opened it would hang here. Mode 0600 lets the owner read it, which rules out a permission
    // error as the reason for the skip.
    ASSERT_EQ(::mkfifo(QFile::encodeName(emptyPackage("Pipe.glimmet")).constData(), 0600), 0);
    // Reading this device never reaches an end, so a read up to end of file would not return.
    ASSERT_TRUE(QFile::link("/dev/zero", emptyPackage("Zero.glimmet")));
    const QString outside = userFolder() + "/outside.json";
    // The document is written normally, moved out of the package and linked back. Its content is
    // valid, so being a link is the only thing that can get it skipped.
    writePackage(userFolder(), "Outside.glimmet", nlohmann::json::array({ artboard("B") }));
    ASSERT_TRUE(QFile::rename(userFolder() + "/Outside.glimmet/Document.json", outside));
    ASSERT_TRUE(QFile::link(outside, userFolder() + "/Outside.glimmet/Document.json"));
    QFile huge(emptyPackage("Huge.glimmet"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // One byte over the limit is enough. Resizing sets the length without the test having to write
    // that much data.
    ASSERT_TRUE(huge.resize(GlimmetTemplateLoader::maxDocumentBytes + 1));
    huge.close();

    loader->load(true);
    EXPECT_EQ(templateIDs(loader->templates()), QStringList { "good-0" });
    ASSERT_TRUE(loader->lastError());
    EXPECT_TRUE(loader->lastError()->startsWith("The template \"")) << loader->lastError()->toStdString();
}

// The chooser's load reads the packages on the thread pool: the call returns at once and
// the templates arrive on the main thread, with their records and fingerprints.
TEST_F(TemplateLoaderTest, ABackgroundLoadReadsOffTheMainThreadAndHandsOnTheTemplates)
{
    writePackage(userFolder(), "One.glimmet", nlohmann::json::array({ artboard("A"), artboard("B") }));
    bool done = false;
    // The callback holds a reference to a local variable, so the test must see it called before
    // leaving this scope.
    loader->loadInBackground(true, [&] { done = true; });
    EXPECT_TRUE(loader->isLoading());
    EXPECT_TRUE(loader->templates().empty()) << "nothing is read on the calling thread";
    // waitForDone lets the pool finish reading, and processEvents then runs what was queued for
    // the main thread; neither is enough alone. The limit of 1000 turns makes a lost callback fail
    // the test instead of hanging it.
    for (int turn = 0; turn < 1000 && !done; ++turn) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(done);
    EXPECT_FALSE(loader->isLoading());
    EXPECT_EQ(templateIDs(loader->templates()), QStringList({ "one-0", "one-1" }));
    EXPECT_TRUE(loader->fingerprint("one-0"));
    EXPECT_TRUE(loader->artboardSnapshots("one-1"));

    // A load started while another still reads supersedes it, and both callers hear of it;
    // the unforced one after it has nothing to do and says so at once.
    bool first = false, second = false;
    loader->loadInBackground(true, [&] { first = true; });
    loader->loadInBackground(true, [&] { second = true; });
    // Only the second callback is waited for. The first must have been called by then as well,
    // although its load was superseded.
    for (int turn = 0; turn < 1000 && !second; ++turn) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(second);
    EXPECT_TRUE(first);
    bool unforced = false;
    // The packages are already discovered, so the callback runs before the call returns and no
    // event loop is needed.
    loader->loadInBackground(false, [&] { unforced = true; });
    EXPECT_TRUE(unforced);
}

// The catalog of the capture's starter layout, the agent tools and the inspector's box: read
// on the thread pool, handed on on the main thread with the compiled templates beside the
// loaded ones; a broken package is skipped with a log line, and a request that comes while
// a load still reads gets that load's templates, not the empty list before it.
TEST_F(TemplateLoaderTest, TheMergedCatalogIsReadOffTheMainThread)
{
    writePackage(userFolder(), "Mine.glimmet", nlohmann::json::array({ artboard("A") }));
    writePackage(userFolder(), "Broken.glimmet", QByteArray("{ not json"));
    // A message handler is a plain function pointer, so the lambda cannot capture and the list has
    // to be static. It is cleared because a static list keeps its entries if the test is repeated
    // in the same process.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
              if (type == QtWarningMsg)
                  warnings << message;
          });
    // Started without a callback, just to have a load under way when the catalog is asked for.
    loader->loadInBackground(true, {});
    std::vector<VXTemplateCatalog> delivered;
    QThread *deliveredOn = nullptr;
    loader->loadCatalogInBackground([&](VXTemplateCatalog catalog) {
        deliveredOn = QThread::currentThread();
        delivered.push_back(std::move(catalog));
    });
    EXPECT_TRUE(delivered.empty()) << "nothing is read on the calling thread";
    for (int turn = 0; turn < 1000 && delivered.empty(); ++turn) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    // The old handler goes back before the first ASSERT, since a failed ASSERT returns at once and
    // would leave the test's handler installed.
    qInstallMessageHandler(previous);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
    const QStringList ids = templateIDs(delivered.front().templates);
    EXPECT_TRUE(ids.contains("mine-0"));
    EXPECT_TRUE(ids.contains(VXTemplateCatalog::shared().templates.front().id));
    // "Mine" adds one template to the compiled ones and the broken package adds none.
    EXPECT_EQ(ids.size(), qsizetype(VXTemplateCatalog::shared().templates.size()) + 1);
    // The load and the catalog request together log the broken package once.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.front().startsWith("Skipped a template:")) << warnings.front().toStdString();
}

// The document counts by its bytes, the assets by name and size. Changing a picture's content
// without changing its size therefore leaves the fingerprint as it was.
TEST_F(TemplateLoaderTest, FingerprintsFollowTheDocumentAndTheAssetNamesAndSizes)
{
    const QByteArray document = documentBytes(nlohmann::json::array({ artboard("A") }));
    QTemporaryDir root;
    const QString assets = root.filePath("Assets");
    // Taken before the folder exists: a missing folder and an empty one must give the same value.
    const QString missing = GlimmetTemplateLoader::computeFingerprint(document, assets);
    QDir().mkpath(assets);
    const QString empty = GlimmetTemplateLoader::computeFingerprint(document, assets);
    EXPECT_EQ(missing, empty);
    EXPECT_EQ(missing.size(), 16);

    writeFile(assets + "/a.png", "1234");
    const QString withFile = GlimmetTemplateLoader::computeFingerprint(document, assets);
    EXPECT_NE(withFile, empty);
    // Still four bytes under the same name, so the fingerprint stays; the five bytes written next
    // change it.
    writeFile(assets + "/a.png", "abcd");
    EXPECT_EQ(GlimmetTemplateLoader::computeFingerprint(document, assets), withFile);
    writeFile(assets + "/a.png", "abcde");
    EXPECT_NE(GlimmetTemplateLoader::computeFingerprint(document, assets), withFile);
    // Back to four bytes, so that the hidden file is the only difference from withFile, and it is
    // ignored.
    writeFile(assets + "/a.png", "abcd");
    writeFile(assets + "/.hidden", "ignored");
    EXPECT_EQ(GlimmetTemplateLoader::computeFingerprint(document, assets), withFile);
    // A trailing space means nothing in JSON but still changes the fingerprint, as the raw bytes
    // are used.
    EXPECT_NE(GlimmetTemplateLoader::computeFingerprint(document + " ", assets), withFile);
}

// A fingerprint reads only the package's own files: a linked "Assets" folder (one pointing
// at "/" walked the whole disk) or a link inside it is not followed, and a folder deeper or
// fuller than any template's is read only up to its bounds.
TEST_F(TemplateLoaderTest, FingerprintsReadOnlyThePackagesOwnFilesWithinBounds)
{
    const QByteArray document = documentBytes(nlohmann::json::array({ artboard("A") }));
    QTemporaryDir root;
    const QString assets = root.filePath("Assets");
    const QString missing = GlimmetTemplateLoader::computeFingerprint(document, assets);
    QTemporaryDir elsewhere;
    writeFile(elsewhere.filePath("secret.png"), "outside");
    // The link's target holds a file, so following it would give a value different from that of a
    // missing folder.
    ASSERT_TRUE(QFile::link(elsewhere.path(), assets));
    EXPECT_EQ(GlimmetTemplateLoader::computeFingerprint(document, assets), missing);
    ASSERT_TRUE(QFile::link("/", root.filePath("Root")));
    EXPECT_EQ(GlimmetTemplateLoader::computeFingerprint(document, root.filePath("Root")), missing);

    // Removes the link itself and not the folder it points to, which frees the path for a real
    // "Assets" folder.
    QFile::remove(assets);
    writeFile(assets + "/a.png", "1234");
    const QString own = GlimmetTemplateLoader::computeFingerprint(document, assets);
    // A link to a file and a link to a folder are both left out entirely; even their names do not
    // change the value.
    ASSERT_TRUE(QFile::link(elsewhere.filePath("secret.png"), assets + "/b.png"));
    ASSERT_TRUE(QFile::link("/", assets + "/everything"));
    EXPECT_EQ(GlimmetTemplateLoader::computeFingerprint(document, assets), own);

    // The deepest level read, then one below it.
    QString deep = assets;
    // The assets folder itself is level 1, so the loop adds one folder fewer than the bound. With
    // a bound of 3, say, deep would end as "Assets/d/d".
    for (int level = 1; level < GlimmetTemplateLoader::maxAssetDepth; ++level)
        deep += "/d";
    writeFile(deep + "/last.png", "x");
    // The folder below the bound is created before the fingerprint is taken, so the only later
    // change is the file inside it.
    QDir().mkpath(deep + "/d");
    const QString bounded = GlimmetTemplateLoader::computeFingerprint(document, assets);
    EXPECT_NE(bounded, own);
    writeFile(deep + "/d/below.png", "x");
    EXPECT_EQ(GlimmetTemplateLoader::computeFingerprint(document, assets), bounded);

    const QString full = root.filePath("Full");
    QDir().mkpath(full);
    // Fills the folder exactly to its bound. Numbers are padded with zeros to five digits, as in
    // "00000.png" and "00001.png", so they sort in the order they are written.
    for (qsizetype i = 0; i < GlimmetTemplateLoader::maxAssetEntries; ++i)
        writeFile(full + QString("/%1.png").arg(i, 5, 10, QChar('0')), "");
    const QString counted = GlimmetTemplateLoader::computeFingerprint(document, full);
    // The "z" sorts after the digits, which makes this the entry beyond the bound when the names
    // are read in order.
    writeFile(full + "/z-past-the-bound.png", "x");
    EXPECT_EQ(GlimmetTemplateLoader::computeFingerprint(document, full), counted);
}

TEST_F(TemplateLoaderTest, CompiledTemplatesHaveNoRecordsAndLoadedOnesReplaceThemInTheMergedCatalog)
{
    const auto &compiled = VXTemplateCatalog::shared();
    ASSERT_FALSE(compiled.templates.empty());
    // Compiled templates come from no package, so the loader has neither an artboard record nor a
    // fingerprint for them.
    EXPECT_FALSE(loader->artboardSnapshots(compiled.templates.front().id));
    EXPECT_FALSE(loader->fingerprint(compiled.templates.front().id));

    writePackage(userFolder(), "Dup.glimmet", nlohmann::json::array({ artboard("Loaded", 1) }));
    loader->load(true);
    VXTemplateCatalog catalog;
    VXTemplate older;
    // The same id that the package "Dup" gets on loading, so the two collide in the merge. The
    // template "kept" has no counterpart and must survive.
    older.id = "dup-0";
    older.label = "Compiled";
    VXTemplate kept;
    kept.id = "kept";
    catalog.templates = { older, kept };
    catalog.sets = { VXTemplateSet { "dup", "Old", {}, {}, {}, {} } };
    const VXTemplateCatalog merged = loader->merged(catalog);
    ASSERT_EQ(merged.templates.size(), 2u);
    // Looked up by id, so the check does not rely on where the merge places loaded templates.
    const auto found = std::find_if(
        merged.templates.begin(), merged.templates.end(), [](const VXTemplate &t) { return t.id == "dup-0"; });
    ASSERT_NE(found, merged.templates.end());
    EXPECT_EQ(found->label, "Loaded");
    // Sets are matched by id too: the loaded "dup" takes the place of the old one and is not added
    // beside it.
    ASSERT_EQ(merged.sets.size(), 1u);
    EXPECT_EQ(merged.sets.front().label, "Dup");
}

TEST_F(TemplateLoaderTest, ATemplateImageNamedOutsideItsAssetsFolderReadsAsMissing)
{
    auto record = artboard("Escaping", 1);
    record["background"]
        = { { "image", { { "ref", { { "type", "document" }, { "name", "../x.png" } } }, { "fill", "fill" } } } };
    // This block names a file that is really in the assets folder. It shows that only the escaping
    // reference is dropped, not the rest of the template.
    record["imageBlocks"]
        = nlohmann::json::array({ { { "id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() },
            { "role", "Image" }, { "index", 0 }, { "ref", { { "type", "document" }, { "name", "inside.png" } } },
            { "xPct", 50 }, { "yPct", 50 }, { "scalePct", 30 }, { "opacity", 100 } } });
    const QString package = writePackage(userFolder(), "Escape.glimmet", nlohmann::json::array({ record }));
    // A real image beside the package, where "../x.png" would lead.
    writeFile(package + "/x.png", "png");
    writeFile(package + "/Assets/inside.png", "png");
    loader->load(true);
    ASSERT_EQ(loader->templates().size(), 1u);
    const VXTemplate &templ = loader->templates().front();
    // The reference is still present but has an empty name, which is how a missing image is
    // expressed.
    ASSERT_TRUE(templ.backgroundStyle.ref);
    EXPECT_EQ(templ.backgroundStyle.ref->source, "bundle");
    EXPECT_EQ(templ.backgroundStyle.ref->name, "");
    ASSERT_TRUE(templ.imageBlocks);
    EXPECT_EQ(templ.imageBlocks->front().ref.source, "file");
    EXPECT_EQ(templ.imageBlocks->front().ref.name, package + "/Assets/inside.png");

    // Applied from its stored artboard, the background is the placeholder.
    GlimmetTemplateLoader &shared = GlimmetTemplateLoader::shared();
    // Applying a template looks up its stored artboard in the shared loader, not in the fixture's
    // own, so the record is copied there first.
    shared.setRecords({ { templ.id, *loader->artboardSnapshots(templ.id) } });
    auto board = makeTestArtboard();
    templ.apply(board, nullptr, true, false);
    // The shared loader outlives this test. An ASSERT between setting and clearing the records
    // could return early and leave them for later tests.
    shared.setRecords({});
    const auto *image = board->backgroundStyle().asImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->ref, ImageRefSnapshot::placeholder());
    ASSERT_EQ(board->imageBlocks().size(), 1u);
    EXPECT_EQ(board->imageBlocks().front().ref.url(), QUrl::fromLocalFile(package + "/Assets/inside.png"));
}

// A user template whose "Assets" entry is a link brings nothing from outside its package:
// the linked picture reads as missing, and a linked "Assets" folder applies nothing.
TEST_F(TemplateLoaderTest, LinksInAUserTemplatesAssetsBringNothingFromOutsideIt)
{
    auto record = artboard("Linked", 1);
    record["background"]
        = { { "image", { { "ref", { { "type", "document" }, { "name", "bg.png" } } }, { "fill", "fill" } } } };
    record["imageBlocks"]
        = nlohmann::json::array({ { { "id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() },
            { "role", "Image" }, { "index", 0 }, { "ref", { { "type", "document" }, { "name", "logo.png" } } },
            { "xPct", 50 }, { "yPct", 50 }, { "scalePct", 30 }, { "opacity", 100 } } });
    QTemporaryDir elsewhere;
    writeFile(elsewhere.filePath("bg.png"), "outside");
    writeFile(elsewhere.filePath("logo.png"), "outside");
    const QString package = writePackage(userFolder(), "Linked.glimmet", nlohmann::json::array({ record }));
    writeFile(package + "/Assets/logo.png", "png");
    // "bg.png" is an ordinary name that stays inside the folder, so only the fact that the entry
    // is a link can make it read as missing.
    ASSERT_TRUE(QFile::link(elsewhere.filePath("bg.png"), package + "/Assets/bg.png"));
    const QString folderPackage = writePackage(userFolder(), "Folder.glimmet", nlohmann::json::array({ record }));
    // The target has both pictures the record names, so each would be found if the linked folder
    // were followed.
    ASSERT_TRUE(QFile::link(elsewhere.path(), folderPackage + "/Assets"));
    loader->load(true);
    ASSERT_EQ(loader->templates().size(), 2u);

    GlimmetTemplateLoader &shared = GlimmetTemplateLoader::shared();
    // Applies a loaded template to a new board, with its record held by the shared loader only for
    // the time of the call. The id must be one the loader has, because the record and the search
    // result are dereferenced unchecked.
    const auto applied = [&](const QString &templateID) {
        shared.setRecords({ { templateID, *loader->artboardSnapshots(templateID) } });
        auto board = makeTestArtboard();
        // A known starting background makes it visible whether applying the template changed
        // anything.
        board->setBackgroundStyle(VXArtboardBackgroundStyle::color(Color::black()));
        const auto found = std::find_if(loader->templates().begin(), loader->templates().end(),
            [&](const VXTemplate &templ) { return templ.id == templateID; });
        found->apply(board, nullptr, true, false);
        shared.setRecords({});
        return board;
    };
    const auto linkedFile = applied("linked-0");
    const auto *image = linkedFile->backgroundStyle().asImage();
    ASSERT_TRUE(image);
    // The linked picture is replaced by the placeholder, while the real "logo.png" in the same
    // folder is still applied.
    EXPECT_EQ(image->ref, ImageRefSnapshot::placeholder());
    ASSERT_EQ(linkedFile->imageBlocks().size(), 1u);
    EXPECT_EQ(linkedFile->imageBlocks().front().ref.url(), QUrl::fromLocalFile(package + "/Assets/logo.png"));

    const auto linkedFolder = applied("folder-0");
    // Unlike the single linked file, a linked folder stops the whole template: the board keeps its
    // black background and gets no image blocks.
    EXPECT_EQ(linkedFolder->backgroundStyle(), VXArtboardBackgroundStyle::color(Color::black()));
    EXPECT_TRUE(linkedFolder->imageBlocks().empty());
}
