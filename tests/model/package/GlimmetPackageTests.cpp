/*
 * Checks the document package on disk through its whole life: reading a package into a payload and
 * a private working copy of its images, gathering the images of artboards for a save, and writing
 * a package in place of an earlier one. The fixture points the temporary, cache and resources
 * folders into one directory per test, so what is left behind can be listed exactly. Several tests
 * follow the full path: artboards become records, collecting images rewrites the names in those
 * records, the contents are written, and the package is read and turned into artboards again.
 */
#include "PackageTestSupport.h"
#include "model/catalogs/BundledImages.h"
#include "model/core/JsonDecodingError.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/package/GlimmetDocumentError.h"
#include "model/package/GlimmetPackage.h"
#include "platform/FileLocations.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace PackageTestSupport;

namespace {

// Each test gets its own temporary directory (for the working copies) and resources folder.
class PackageTest : public ::testing::Test
{
protected:
    // The old values are read before they are overwritten, and the variables are set before a test
    // body calls package code, which takes its folders from them.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_savedTmp = qgetenv("TMPDIR");
        m_savedCaches = qgetenv("XDG_CACHE_HOME");
        m_savedResources = qgetenv("GLIMMET_RESOURCES");
        // The tests of failed writes compare the full listing of this directory, which includes
        // "tmp" and "resources". A further folder created here would have to be added to their
        // expected lists.
        QDir().mkpath(path("tmp"));
        QDir().mkpath(path("resources"));
        qputenv("TMPDIR", path("tmp").toUtf8());
        qputenv("XDG_CACHE_HOME", path("cache").toUtf8());
        qputenv("GLIMMET_RESOURCES", path("resources").toUtf8());
    }
    // Runs after the test body, also when an ASSERT ended it early. The directory itself goes
    // later, when the fixture object and its m_dir are destroyed.
    void TearDown() override
    {
        qputenv("TMPDIR", m_savedTmp);
        qputenv("XDG_CACHE_HOME", m_savedCaches);
        qputenv("GLIMMET_RESOURCES", m_savedResources);
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Where working copies go: kept out of the temporary directory, whose cleaners
    // would empty it under a document open for days.
    QString workingFolder() const { return path("cache/Glimmet/Working"); }

    // A working folder that does not exist lists as empty, so tests can use this before anything
    // was ever copied.
    QStringList workingCopies() const
    {
        return QDir(workingFolder()).entryList({ QStringLiteral("Glimmet_Assets_*") }, QDir::Dirs | QDir::Hidden);
    }

    // Everything inside a folder, relative, sorted.
    static QStringList tree(const QString &folder)
    {
        QStringList entries;
        // Subdirectories are entered but symbolic links to folders are not followed: a link shows
        // up as an entry and what it points to stays out of the list.
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            entries.append(QDir(folder).relativeFilePath(it.next()));
        // The iterator promises no order. Sorting makes the lists comparable and puts a folder
        // directly before its own files, as in "QuickLook", "QuickLook/Thumbnail.png".
        entries.sort();
        return entries;
    }

    QTemporaryDir m_dir;
    QByteArray m_savedTmp;
    QByteArray m_savedCaches;
    QByteArray m_savedResources;
};

// Builds a device with the given pictures. The instance label is fixed because the tests of error
// messages look for it as the name of the device.
std::shared_ptr<VXModelInstance> device(
    std::optional<QUrl> screen, std::optional<QUrl> cover = {}, std::vector<VXCallout> callouts = {})
{
    VXModelInstance::Properties properties;
    properties.assetName = QStringLiteral("iPhone16");
    properties.instanceLabel = QStringLiteral("iPhone 16");
    properties.screenImageURL = std::move(screen);
    properties.coverScreenImageURL = std::move(cover);
    properties.callouts = std::move(callouts);
    return std::make_shared<VXModelInstance>(std::move(properties));
}

// The name "Board" appears in the expected error texts, together with the sequence index that a
// test sets. An artboard made without a background argument has the default style, which gives a
// save no image file to collect.
std::shared_ptr<VXArtboard> artboard(std::vector<std::shared_ptr<VXModelInstance>> models,
    VXArtboardBackgroundStyle background = VXArtboardBackgroundStyle::defaultStyle(),
    std::vector<VXImageBlock> blocks = {})
{
    VXArtboard::Init init;
    init.name = QStringLiteral("Board");
    init.size = { 1.5075f, 3.2775f };
    init.models = std::move(models);
    init.backgroundStyle = std::move(background);
    init.imageBlocks = std::move(blocks);
    return VXArtboard::make(std::move(init));
}

// The result has one record per artboard in the same order. collectImageAttachments takes both
// lists and writes the stored file names into the records, so the two must stay paired by index.
std::vector<VXArtboardSnapshot> records(const std::vector<std::shared_ptr<VXArtboard>> &artboards)
{
    std::vector<VXArtboardSnapshot> list;
    for (const auto &a : artboards)
        list.push_back(VXArtboardSnapshot::from(*a));
    return list;
}

} // namespace

// ---- reading ----

TEST_F(PackageTest, PackagesThatCannotBeOpened)
{
    struct Case {
        const char *name;
        std::function<QString()> make;
        GlimmetDocumentError::Code code;
    };
    // Each package is made by a function that runs inside the loop, so a problem while creating it
    // is reported under the name of its case.
    const Case cases[] = {
        { "missing package", [&] { return path("Missing.glimmet"); }, GlimmetDocumentError::Code::fileReadNoSuchFile },
        { "no Document.json",
            [&] { return makePackage(path("NoDoc.glimmet"), std::nullopt, std::map<QString, QByteArray> {}); },
            GlimmetDocumentError::Code::fileReadCorruptFile },
        { "Document.json is a folder",
            [&] {
                // A folder with the name of the file: a check for mere existence would pass, so
                // the reader has to notice that it cannot be read as a file.
                QDir().mkpath(path("Folder.glimmet/Document.json"));
                return path("Folder.glimmet");
            },
            GlimmetDocumentError::Code::fileReadCorruptFile },
        { "schemaVersion 2",
            [&] {
                // The package has an image, so a working copy would be possible here; the check
                // after the catch shows that the refused version leaves none.
                return makePackage(path("V2.glimmet"), QByteArray(R"({"schemaVersion":2,"artboards":[]})"),
                    std::map<QString, QByteArray> { { "a.png", "x" } });
            },
            GlimmetDocumentError::Code::fileReadCorruptFile },
        { "a plain file",
            [&] {
                // The content is a valid document, so the refusal can only come from the package
                // being a file and not a folder.
                writeFile(path("Flat.glimmet"), documentJSON(""));
                return path("Flat.glimmet");
            },
            GlimmetDocumentError::Code::fileReadCorruptFile },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString package = c.make();
        try {
            GlimmetPackage::read(package);
            ADD_FAILURE() << "opened";
        } catch (const GlimmetDocumentError &error) {
            // Besides the code, the message must name the package by its file name, since this
            // text is what tells the user which document failed.
            EXPECT_EQ(error.code(), c.code);
            EXPECT_TRUE(error.description().contains(QFileInfo(package).fileName())) << error.what();
        }
        // A refused package leaves no working copy behind.
        EXPECT_TRUE(workingCopies().isEmpty());
    }
}

TEST_F(PackageTest, CorruptFileMessageIsThePlatformText)
{
    makePackage(path("Old.glimmet"), QByteArray(R"({"schemaVersion":2,"artboards":[]})"));
    try {
        GlimmetPackage::read(path("Old.glimmet"));
        FAIL();
    } catch (const GlimmetDocumentError &error) {
        // The text is compared whole, including the curly quotation marks around the name and the
        // curly apostrophes, which are written as escapes here.
        EXPECT_EQ(error.description(),
            QStringLiteral("The file \u201COld.glimmet\u201D couldn\u2019t be opened because it isn\u2019t in "
                           "the correct format."));
    }
}

TEST_F(PackageTest, UndecodablePayloadThrowsTheDecoderError)
{
    // The size has one number where two are needed. The JSON itself is well formed and the version
    // is accepted, so this reaches the decoding of the artboard and not the earlier refusals.
    makePackage(path("Bad.glimmet"),
        documentJSON(R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"B","position":[0,0,0],)"
                     R"("size":[1.5],"background":{"color":{"hex":"#FFFFFFFF"}},"models":[],"textBlocks":[]})"),
        std::map<QString, QByteArray> { { "a.png", "A" } });
    try {
        GlimmetPackage::read(path("Bad.glimmet"));
        FAIL();
    } catch (const JsonDecodingError &error) {
        // The decoder's own error comes out of read unchanged and is not turned into a
        // GlimmetDocumentError, so callers must be ready for both types.
        EXPECT_STREQ(error.what(), "SIMD2<Float> array needs 2 elements.");
    }
    // The package has an image in "Assets", yet a decoding error must not leave a working copy
    // either.
    EXPECT_TRUE(workingCopies().isEmpty());
}

TEST_F(PackageTest, WithoutAssetsFolderNothingIsCopiedAndImagesReadTheirFallbacks)
{
    makePackage(path("Plain.glimmet"),
        documentJSON(artboardJSON("6F9619FF-8B86-D011-B42D-00C04FC964FF",
            R"(,"background":{"image":{"ref":{"type":"document","name":"bg.png"},"fill":"fill"}},)"
            R"("models":[{"id":"11111111-1111-4111-8111-111111111111","assetName":"iPhone16","deviceStyle":"clay",)"
            R"("clayColorHex":"#CCCCCCFF","rotationEuler":[0,0,0],"scale":[1,1,1],"positionOffset":[0,0,0],)"
            R"("screenImageFilename":"shot.png"}])")));
    // Without an "Assets" folder the read succeeds, but there is no working folder to own and no
    // file for a name to map to.
    const GlimmetPackage::Opened opened = GlimmetPackage::read(path("Plain.glimmet"));
    EXPECT_FALSE(opened.assetsFolder);
    EXPECT_TRUE(opened.assets.isEmpty());
    EXPECT_TRUE(workingCopies().isEmpty());

    // The names are resolved here and not during the read. With an empty map the background falls
    // back to the placeholder reference, while the screen image, which is optional, simply has no
    // URL.
    const auto board = makeArtboard(opened.payload.artboards.at(0), opened.assets);
    EXPECT_EQ(board->backgroundStyle().asImage()->ref, ImageRefSnapshot::placeholder());
    EXPECT_FALSE(board->models().at(0)->screenImageURL());
}

TEST_F(PackageTest, AssetsAreCopiedIntoAPrivateFolderThatGoesWithTheDocument)
{
    // One ordinary file, one hidden file and one file in a subfolder. The link added below points
    // outside the package; of these four, the first two must be copied.
    makePackage(path("Doc.glimmet"), documentJSON(""),
        std::map<QString, QByteArray> {
            { "shot.png", "PNG1" }, { ".hidden.png", "PNG2" }, { "sub/inner.png", "PNG3" } });
    writeFile(path("outside.png"), "SECRET");
    ASSERT_TRUE(QFile::link(path("outside.png"), path("Doc.glimmet/Assets/link.png")));

    // Declared outside the block so that the path can still be checked after the opened document
    // is gone.
    QString folder;
    {
        const GlimmetPackage::Opened opened = GlimmetPackage::read(path("Doc.glimmet"));
        ASSERT_TRUE(opened.assetsFolder);
        folder = opened.assetsFolder->path();
        EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(QStringLiteral("Glimmet_Assets_")));
        EXPECT_EQ(QFileInfo(folder).absolutePath(), QDir(workingFolder()).absolutePath());
        EXPECT_TRUE(QDir(path("tmp")).isEmpty());
        struct stat info {
        };
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
        // The mask keeps the permission bits and drops the file type. 0700 leaves the folder to
        // its owner, so other users of the machine cannot list or read the copied images.
        EXPECT_EQ(info.st_mode & 0777, 0700u);

        // Folders and links inside "Assets" are not the document's files.
        EXPECT_EQ(QSet<QString>(opened.assets.keyBegin(), opened.assets.keyEnd()),
            (QSet<QString> { QStringLiteral("shot.png"), QStringLiteral(".hidden.png") }));
        // The map leads from the stored name to the URL of the copy, not to the file inside the
        // package, so the copy stays readable whatever happens to the package later.
        const QString copy = opened.assets.value(QStringLiteral("shot.png")).toLocalFile();
        EXPECT_EQ(QFileInfo(copy).absolutePath(), folder);
        EXPECT_EQ(readFile(copy), QByteArray("PNG1"));
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/link.png")));
    }
    // The folder is removed when the opened document is destroyed at the end of the block. Code
    // that keeps an image URL must therefore keep the assets folder alive as well.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// What a read says of the package on disk is of the bytes it decoded: the package as it is
// now until something changes it, and the earlier state once the file or "Assets" changed.
TEST_F(PackageTest, TheDiskStateOfAReadIsOfWhatItRead)
{
    makePackage(path("State.glimmet"), documentJSON(""), std::map<QString, QByteArray> { { "shot.png", "PNG1" } });
    const GlimmetPackage::Opened opened = GlimmetPackage::read(path("State.glimmet"));
    EXPECT_EQ(opened.diskState, GlimmetPackage::diskState(path("State.glimmet")));
    EXPECT_EQ(opened.diskState.assets.count(QStringLiteral("shot.png")), 1u);

    const QByteArray read = readFile(path("State.glimmet/Document.json"));
    // A trailing space leaves the JSON with the same meaning, yet the state must differ: it
    // describes the bytes of the file and not the decoded document.
    ASSERT_TRUE(writeFile(path("State.glimmet/Document.json"), read + " "));
    EXPECT_NE(opened.diskState, GlimmetPackage::diskState(path("State.glimmet")));
    ASSERT_TRUE(writeFile(path("State.glimmet/Document.json"), read));
    // Writing the old bytes back makes the states equal again, although the file has been
    // rewritten twice, so the comparison must not hinge on the time of the last write.
    EXPECT_EQ(opened.diskState, GlimmetPackage::diskState(path("State.glimmet")));
    // Document.json is unchanged at this point; the difference comes from the added image alone.
    ASSERT_TRUE(writeFile(path("State.glimmet/Assets/new.png"), "PNG2"));
    EXPECT_NE(opened.diskState, GlimmetPackage::diskState(path("State.glimmet")));
}

TEST_F(PackageTest, NamesMissingFromAssetsReadAsNoImageOrPlaceholder)
{
    // One name, present.png, has a file in "Assets" and the four that begin with "gone-" have
    // none. They sit in the four kinds of place that can name an image besides the main screen:
    // background, cover screen, callout and image block.
    const QByteArray record = artboardJSON("6F9619FF-8B86-D011-B42D-00C04FC964FF",
        R"(,"background":{"image":{"ref":{"type":"document","name":"gone-bg.png"},"fill":"fit"}},)"
        R"("models":[{"id":"11111111-1111-4111-8111-111111111111","assetName":"iPhone16","deviceStyle":"clay",)"
        R"("clayColorHex":"#CCCCCCFF","rotationEuler":[0,0,0],"scale":[1,1,1],"positionOffset":[0,0,0],)"
        R"("screenImageFilename":"present.png","coverScreenImageFilename":"gone-cover.png",)"
        R"("callouts":[{"id":"33333333-3333-4333-8333-333333333333","sourceRect":[0,0,0.5,0.5],)"
        R"("imageFilename":"gone-callout.png","magnification":0.01,"cornerRadius":0.1,"borderStyle":"solid",)"
        R"("borderColorHex":"#FFFFFFFF","borderWidth":0.001,"positionOffset":[0,0],"scale":1}]}],)"
        R"("imageBlocks":[{"id":"22222222-2222-4222-8222-222222222222","role":"image1","index":0,)"
        R"("ref":{"type":"document","name":"gone-block.png"},"xPct":50,"yPct":50,"scalePct":30,"opacity":100}])");
    makePackage(path("Gaps.glimmet"), documentJSON(record), std::map<QString, QByteArray> { { "present.png", "P" } });
    const GlimmetPackage::Opened opened = GlimmetPackage::read(path("Gaps.glimmet"));
    const auto board = makeArtboard(opened.payload.artboards.at(0), opened.assets);
    const auto &phone = *board->models().at(0);
    EXPECT_EQ(phone.screenImageURL(), opened.assets.value(QStringLiteral("present.png")));
    // Cover screen and callout hold optional URLs and read as having no image. Background and
    // image block hold a reference that must have some value, so they get the placeholder.
    EXPECT_FALSE(phone.coverScreenImageURL());
    EXPECT_FALSE(phone.callouts().at(0).imageURL);
    EXPECT_EQ(board->backgroundStyle().asImage()->ref, ImageRefSnapshot::placeholder());
    EXPECT_EQ(board->imageBlocks().at(0).ref, ImageRefSnapshot::placeholder());

    // The placeholder is no file: saving such a document neither reads it nor fails.
    const std::vector<std::shared_ptr<VXArtboard>> boards { board };
    // The list is not const because collecting writes the stored names into the records.
    auto list = records(boards);
    const GlimmetPackage::Files files = GlimmetPackage::collectImageAttachments(boards, list);
    EXPECT_EQ(files.size(), 1u);
    EXPECT_EQ(files.count(QStringLiteral("present.png")), 1u);
}

TEST_F(PackageTest, StoredPreviewsAreRead)
{
    makePackage(path("Previews.glimmet"), documentJSON(""));
    writeFile(path("Previews.glimmet/QuickLook/Thumbnail.png"), "THUMB");
    const GlimmetPackage::Opened opened = GlimmetPackage::read(path("Previews.glimmet"));
    EXPECT_EQ(opened.storedPreviews.thumbnailPNG, QByteArray("THUMB"));
    // A preview that is not in the package stays unset, which keeps a missing file apart from an
    // empty one.
    EXPECT_FALSE(opened.storedPreviews.previewPDF);
}

// The Quick Look folder is replaced whole: the new files, and nothing of the old ones nor of a
// replacement cut short; a link in place of the package or the folder is never written through.
TEST_F(PackageTest, TheQuickLookFolderIsReplacedWholeAndNeverThroughALink)
{
    const QString package = path("Quick.glimmet");
    makePackage(package, documentJSON(""));
    writeFile(package + "/QuickLook/Thumbnail.png", "OLD THUMB");
    writeFile(package + "/QuickLook/Preview.pdf", "OLD PDF");
    // Looks like the staging folder of an interrupted replacement. Its name starts with a dot, and
    // tree lists hidden entries, so the exact listing below shows that it was removed.
    writeFile(package + "/.QuickLook.saving-01234567-89AB-CDEF-0123-456789ABCDEF/Thumbnail.png", "CUT SHORT");
    // Only a thumbnail is given. The old Preview.pdf must go too, because it would show an earlier
    // state of the document beside the new thumbnail.
    ASSERT_TRUE(GlimmetPackage::replaceQuickLook(package, { { QStringLiteral("Thumbnail.png"), "NEW THUMB" } }));
    EXPECT_EQ(tree(package), (QStringList { "Document.json", "QuickLook", "QuickLook/Thumbnail.png" }));
    EXPECT_EQ(GlimmetPackage::read(package).storedPreviews.thumbnailPNG, QByteArray("NEW THUMB"));
    // An empty set of files is refused and the folder keeps what it had, as the next check
    // confirms.
    EXPECT_FALSE(GlimmetPackage::replaceQuickLook(package, {})) << "no empty folder";
    EXPECT_EQ(GlimmetPackage::read(package).storedPreviews.thumbnailPNG, QByteArray("NEW THUMB"));

    const QString elsewhere = path("elsewhere");
    QDir().mkpath(elsewhere);
    const QString linked = path("Linked.glimmet");
    makePackage(linked, documentJSON(""));
    // Here the QuickLook entry inside the package is the link; further down the package itself is
    // reached through one. Both must be refused, and the listing of the target folder shows that
    // nothing was written through.
    ASSERT_TRUE(QFile::link(elsewhere, linked + "/QuickLook"));
    EXPECT_FALSE(GlimmetPackage::replaceQuickLook(linked, { { QStringLiteral("Thumbnail.png"), "T" } }));
    ASSERT_TRUE(QFile::link(package, path("Link.glimmet")));
    EXPECT_FALSE(GlimmetPackage::replaceQuickLook(path("Link.glimmet"), { { QStringLiteral("Thumbnail.png"), "T" } }));
    EXPECT_EQ(tree(elsewhere), QStringList());
    EXPECT_EQ(GlimmetPackage::read(package).storedPreviews.thumbnailPNG, QByteArray("NEW THUMB"));
}

// "url" references: only files in the folders of the application's images are used as
// they stand; anything else (its logs included) reads as the placeholder and so is never
// copied into a saved package.
TEST_F(PackageTest, UrlReferencesOutsideTheApplicationFoldersNeverReachAPackage)
{
    writeFile(path("private.png"), "PRIVATE");
    const QString log = FileLocations::logs() + QStringLiteral("/mcp.log");
    ASSERT_TRUE(writeFile(log, "LOG"));
    const QByteArray logURL = QUrl::fromLocalFile(log).toEncoded();
    const QString imported = FileLocations::appFolder() + QStringLiteral("/ImportedImages/imported.png");
    ASSERT_TRUE(writeFile(imported, "IMPORTED"));
    const QByteArray outsideURL = QUrl::fromLocalFile(path("private.png")).toEncoded();
    const QByteArray insideURL = QUrl::fromLocalFile(imported).toEncoded();
    // Starts with the application folder but climbs out of it with "..". A comparison of the
    // beginning of the path would accept it, so the path has to be cleaned before it is judged.
    const QByteArray tricky
        = QUrl::fromLocalFile(FileLocations::appFolder() + QStringLiteral("/../../private.png")).toEncoded();
    // The background points to the outside file, and the three image blocks point, in order, to
    // the imported image, the climbing path and the log.
    const QByteArray extra = QByteArray(R"(,"background":{"image":{"ref":{"type":"url","url":")") + outsideURL
        + R"("},"fill":"fill"}},"imageBlocks":[)"
          R"({"id":"22222222-2222-4222-8222-222222222222","role":"image1","index":0,"ref":{"type":"url","url":")"
        + insideURL
        + R"("},"xPct":50,"yPct":50,"scalePct":30,"opacity":100},)"
          R"({"id":"44444444-4444-4444-8444-444444444444","role":"image2","index":1,"ref":{"type":"url","url":")"
        + tricky
        + R"("},"xPct":50,"yPct":50,"scalePct":30,"opacity":100},)"
          R"({"id":"55555555-5555-4555-8555-555555555555","role":"image3","index":2,"ref":{"type":"url","url":")"
        + logURL + R"("},"xPct":50,"yPct":50,"scalePct":30,"opacity":100}])";
    const QByteArray json = documentJSON(artboardJSON("6F9619FF-8B86-D011-B42D-00C04FC964FF", extra.constData()));
    makePackage(path("Url.glimmet"), json, std::map<QString, QByteArray> {});
    const GlimmetPackage::Opened opened = GlimmetPackage::read(path("Url.glimmet"));
    const auto board = makeArtboard(opened.payload.artboards.at(0), opened.assets);
    // Of the four references one survives, that of block 0, and it keeps its URL as it stands. The
    // other three become the placeholder when the artboard is made, before any save looks at them.
    EXPECT_EQ(board->backgroundStyle().asImage()->ref, ImageRefSnapshot::placeholder());
    EXPECT_EQ(board->imageBlocks().at(0).ref, ImageRef::fromUrl(QUrl::fromLocalFile(imported)));
    EXPECT_EQ(board->imageBlocks().at(1).ref, ImageRefSnapshot::placeholder());
    EXPECT_EQ(board->imageBlocks().at(2).ref, ImageRefSnapshot::placeholder());

    const std::vector<std::shared_ptr<VXArtboard>> boards { board };
    auto list = records(boards);
    const GlimmetPackage::Files files = GlimmetPackage::collectImageAttachments(boards, list);
    // The three placeholders give no file, so the imported image is the single attachment, stored
    // under its own file name. The count is asserted first because at() would throw on a missing
    // name.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.at(QStringLiteral("imported.png")), QByteArray("IMPORTED"));
}

// ---- collecting image files ----

TEST_F(PackageTest, DifferentFilesWithOneNameAreStoredApartAndRecordsFollow)
{
    // Two different files share the name Screenshot.png, and a third already has the name that a
    // simple numbering would give to the second of them.
    writeFile(path("a/Screenshot.png"), "A");
    writeFile(path("b/Screenshot.png"), "B");
    writeFile(path("c/Screenshot-2.png"), "C");
    const QUrl a = QUrl::fromLocalFile(path("a/Screenshot.png"));
    const QUrl b = QUrl::fromLocalFile(path("b/Screenshot.png"));
    const QUrl c = QUrl::fromLocalFile(path("c/Screenshot-2.png"));

    // A shape is an image block that also carries the recipe it was drawn from. The recipe stores
    // the name of its baked picture a second time, so a renamed file has to be followed in both
    // places.
    VXImageBlock shape;
    shape.role = QStringLiteral("shape1");
    shape.ref = ImageRef::fromUrl(b);
    shape.shape = VXShapeRecipe { 1, QStringLiteral("ellipse"), 1, std::nullopt, {}, 2, 0,
        QStringLiteral("Screenshot.png"), QStringLiteral("key") };
    // File a is used on both boards and file b by a device and by the shape. Five uses of three
    // files must therefore give three stored files.
    const std::vector<std::shared_ptr<VXArtboard>> boards { artboard({ device(a), device(b, c) }),
        artboard({ device(a) }, VXArtboardBackgroundStyle::defaultStyle(), { shape }) };
    auto list = records(boards);
    ASSERT_TRUE(list[1].imageBlocks.at(0).shape);

    SnapshotAssetMap sources;
    const GlimmetPackage::Files files = GlimmetPackage::collectImageAttachments(boards, list, {}, &sources);
    // File a takes the plain name. File b wants it too, but -2 belongs to file c, which keeps its
    // own name, so b becomes Screenshot-3.png. Giving b the -2 would only move the clash on to c.
    EXPECT_EQ(files,
        (GlimmetPackage::Files { { QStringLiteral("Screenshot.png"), "A" }, { QStringLiteral("Screenshot-2.png"), "C" },
            { QStringLiteral("Screenshot-3.png"), "B" } }));
    EXPECT_EQ(sources,
        (SnapshotAssetMap { { QStringLiteral("Screenshot.png"), a }, { QStringLiteral("Screenshot-2.png"), c },
            { QStringLiteral("Screenshot-3.png"), b } }))
        << "each stored name is told the file it was read from";
    // The records must name the new files. A record left at Screenshot.png for the second device
    // would show file a in place of b after reopening, with no error to warn of it.
    EXPECT_EQ(list[0].models[0].screenImageFilename, QStringLiteral("Screenshot.png"));
    EXPECT_EQ(list[0].models[1].screenImageFilename, QStringLiteral("Screenshot-3.png"));
    EXPECT_EQ(list[0].models[1].coverScreenImageFilename, QStringLiteral("Screenshot-2.png"));
    EXPECT_EQ(list[1].models[0].screenImageFilename, QStringLiteral("Screenshot.png"));
    // The shape stays a shape: its baked name follows the stored file.
    EXPECT_EQ(list[1].imageBlocks[0].ref.name, QStringLiteral("Screenshot-3.png"));
    EXPECT_EQ(list[1].imageBlocks[0].shape->bakedAssetName, QStringLiteral("Screenshot-3.png"));

    // Opened again, every device shows its own picture.
    SnapshotAssetMap assets;
    // Plays the part of the working copy: the collected bytes are written out and each stored name
    // is mapped to its file, the form in which makeArtboard expects its images.
    for (const auto &[name, bytes] : files) {
        writeFile(path("copies/") + name, bytes);
        assets.insert(name, QUrl::fromLocalFile(path("copies/") + name));
    }
    const auto reopened = makeArtboard(list[0], assets);
    EXPECT_EQ(readFile(reopened->models()[1]->screenImageURL()->toLocalFile()), QByteArray("B"));
    EXPECT_EQ(readFile(reopened->models()[1]->coverScreenImageURL()->toLocalFile()), QByteArray("C"));
    // The block is recognised as a shape only if its recipe survived the change of name.
    EXPECT_TRUE(makeArtboard(list[1], assets)->imageBlocks()[0].isShape());
}

// The user is told where the image is used, which they can act on, and not the path
// of a working copy, which they cannot.
TEST_F(PackageTest, AnImageThatCannotBeReadFailsTheSaveNamingWhereItIsUsed)
{
    writeFile(path("kept.png"), "K");
    const QUrl kept = QUrl::fromLocalFile(path("kept.png"));
    // The folder is named like a working copy on purpose, so the check further down can tell
    // whether such a path leaks into the message.
    const QUrl gone = QUrl::fromLocalFile(path("working/Glimmet_Assets_1/gone.png"));
    VXCallout callout;
    callout.imageURL = gone;
    VXImageBlock block;
    block.role = QStringLiteral("Logo");
    block.ref = ImageRef::fromUrl(gone);

    struct Case {
        const char *name;
        std::function<std::shared_ptr<VXArtboard>()> make;
        QString expected;
    };
    // The cover screen and callout cases give the device a readable main screen, so the failure
    // must come from the picture under test. The callout text counts from 1, although the list
    // counts from 0.
    const Case cases[] = {
        { "screen", [&] { return artboard({ device(gone) }); },
            QStringLiteral("the screen image \u201Cgone.png\u201D of \u201CiPhone 16\u201D on the artboard \u201C2. "
                           "Board\u201D") },
        { "cover screen", [&] { return artboard({ device(kept, gone) }); },
            QStringLiteral("the cover screen image \u201Cgone.png\u201D of \u201CiPhone 16\u201D") },
        { "callout", [&] { return artboard({ device(kept, std::nullopt, { callout }) }); },
            QStringLiteral("the picture of callout 1 of \u201CiPhone 16\u201D on the artboard \u201C2. Board\u201D") },
        { "background",
            [&] { return artboard({}, VXArtboardBackgroundStyle::image(ImageRef::fromUrl(gone), FillMode::fill)); },
            QStringLiteral("the background image \u201Cgone.png\u201D of the artboard \u201C2. Board\u201D") },
        { "image layer", [&] { return artboard({}, VXArtboardBackgroundStyle::defaultStyle(), { block }); },
            QStringLiteral(
                "the image \u201Cgone.png\u201D of the layer \u201CLogo\u201D on the artboard \u201C2. Board\u201D") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto board = c.make();
        // The index is part of the message: index 2 and the name "Board" give "2. Board", which
        // tells artboards with equal names apart.
        board->setSequenceIndex(2);
        const std::vector<std::shared_ptr<VXArtboard>> boards { board };
        auto list = records(boards);
        try {
            GlimmetPackage::collectImageAttachments(boards, list);
            ADD_FAILURE() << "saved without the missing image";
        } catch (const GlimmetDocumentError &error) {
            // The expected text is searched for within the message, as the sentence around it is
            // not the concern here. The code is compared exactly, which keeps an unreadable image
            // apart from a failed write.
            EXPECT_EQ(error.code(), GlimmetDocumentError::Code::imageUnreadable);
            EXPECT_TRUE(error.description().contains(c.expected)) << error.what();
            EXPECT_FALSE(error.description().contains(QStringLiteral("Glimmet_Assets"))) << error.what();
        }
    }
}

TEST_F(PackageTest, ThePlaceholderIsNeverReadEvenWhenAFileIsThere)
{
    const QString placeholder = QStringLiteral("/tmp/placeholder");
    // The path lies outside the test's own directory, so a file that is already there is left
    // alone; one is created, and later removed, only if the path was free.
    const bool planted = !QFileInfo::exists(placeholder);
    if (planted) {
        ASSERT_TRUE(writeFile(placeholder, "PLANTED"));
    }
    VXImageBlock block;
    block.ref = ImageRefSnapshot::placeholder();
    // The placeholder is used in three places: as a plain file URL of a device's screen, as the
    // background and as an image block. If one of them were read, its bytes would be in the
    // result, since a file exists at that path.
    const std::vector<std::shared_ptr<VXArtboard>> boards { artboard({ device(QUrl::fromLocalFile(placeholder)) },
        VXArtboardBackgroundStyle::image(ImageRefSnapshot::placeholder(), FillMode::fill), { block }) };
    auto list = records(boards);
    const GlimmetPackage::Files files = GlimmetPackage::collectImageAttachments(boards, list);
    // Removed before the result is checked, so the file does not outlive the test when the check
    // fails.
    if (planted)
        QFile::remove(placeholder);
    EXPECT_TRUE(files.empty());
}

// ---- built-in backgrounds ----

TEST_F(PackageTest, BuiltInImagesResolveOnlyInsideTheResources)
{
    // The same base name is placed in several folders and with several extensions, with a
    // different content each time, so that the table below can tell which candidate wins.
    writeFile(path("resources/Exact"), "1");
    writeFile(path("resources/Top.jpeg"), "2");
    writeFile(path("resources/Assets/Background Images/Dunes.webp"), "3");
    writeFile(path("resources/Background Images/Sunset.JPG"), "4");
    writeFile(path("resources/Background Images/Sunset.png"), "5");
    // Where the shipped pictures live: found before the other platform's folders.
    writeFile(path("resources/backgrounds/background-pano-1.png"), "7");
    writeFile(path("resources/backgrounds/Dunes.png"), "8");
    writeFile(path("resources/backgrounds/Preset-BG-3.jpg"), "9");
    writeFile(path("resources/backgrounds/notes.txt"), "10");
    writeFile(path("outside.png"), "6");
    // Both links lie inside the resources but lead to a file outside them. One is in the top
    // folder and one in "backgrounds", so each place has to look at where a link really leads.
    QFile::link(path("outside.png"), path("resources/Escape.png"));
    QFile::link(path("outside.png"), path("resources/backgrounds/Elsewhere.png"));

    struct Case {
        const char *name;
        const char *found; // the file's path below the resources; "-" for none
    };
    // "Dunes" exists in two folders and the one in "backgrounds" wins. "Sunset" exists as .JPG and
    // .png and the bare name finds the .png, while the full name finds the .JPG. "notes" has a
    // file, but .txt is not accepted as a picture. Names with a folder in them are refused even
    // where such a file exists.
    const Case cases[] = {
        { "Exact", "Exact" },
        { "Top", "Top.jpeg" },
        { "background-pano-1", "backgrounds/background-pano-1.png" },
        { "background-pano-1.png", "backgrounds/background-pano-1.png" },
        { "Dunes", "backgrounds/Dunes.png" },
        { "Sunset", "Background Images/Sunset.png" },
        { "Sunset.JPG", "Background Images/Sunset.JPG" },
        // Another case, as a document from elsewhere may write it.
        { "BACKGROUND-PANO-1", "backgrounds/background-pano-1.png" },
        { "preset-bg-3", "backgrounds/Preset-BG-3.jpg" },
        { "notes", "-" },
        { "Missing", "-" },
        { "Escape", "-" },
        { "Elsewhere", "-" },
        { "../outside", "-" },
        { "Background Images/Sunset", "-" },
        { "backgrounds/background-pano-1", "-" },
        { "..", "-" },
        { "", "-" },
    };
    // The root ends with a slash, so cutting off its length from a found path leaves a relative
    // path like those in the table.
    const QString root = QFileInfo(path("resources")).absoluteFilePath() + QLatin1Char('/');
    for (const Case &c : cases) {
        const auto found = BundledImages::path(QString::fromUtf8(c.name));
        const QString shown = found ? QFileInfo(*found).absoluteFilePath().mid(root.size()) : QStringLiteral("-");
        EXPECT_EQ(shown.toStdString(), c.found) << c.name;
    }
}

TEST_F(PackageTest, BuiltInBackgroundsAreStoredOnceAndReferencedByName)
{
    writeFile(path("resources/Background Images/Sunset.PNG"), "SUNSET");
    GlimmetFilePayload payload;
    // Three artboards use the same built-in picture. It must be stored once and all three must
    // refer to that one file.
    for (int i = 0; i < 3; ++i) {
        VXArtboardSnapshot record;
        record.background.value
            = VXBackgroundStyleSnapshot::Image { { QStringLiteral("bundle"), QStringLiteral("Sunset.PNG"), {} },
                  QStringLiteral("stretch") };
        payload.artboards.push_back(record);
    }
    // Names a picture that does not exist. Embedding must neither fail nor store anything for it,
    // and the reference stays as it was.
    VXArtboardSnapshot missing;
    missing.background.value
        = VXBackgroundStyleSnapshot::Image { { QStringLiteral("bundle"), QStringLiteral("Nowhere"), {} },
              QStringLiteral("fit") };
    payload.artboards.push_back(missing);

    GlimmetPackage::Files assets { { QStringLiteral("shot.png"), "S" } };
    GlimmetPackage::embedBundleBackgrounds(payload, assets);
    // One file for the three artboards and the screenshot that was there before: 2 entries. The
    // missing picture adds none.
    ASSERT_EQ(assets.size(), 2u);
    // Sorted by name: "background-…" comes before "shot.png".
    const QString stored = assets.begin()->first;
    // The name is "background-", an identifier in upper-case hexadecimal groups and the extension
    // in lower case, although the resource is called Sunset.PNG.
    EXPECT_TRUE(QRegularExpression(
        QStringLiteral("^background-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.png$"))
                    .match(stored)
                    .hasMatch())
        << stored.toStdString();
    EXPECT_EQ(assets.at(stored), QByteArray("SUNSET"));
    for (int i = 0; i < 3; ++i) {
        // The reference changes its type from bundle to document and takes the stored name, while
        // the fill mode must come through untouched.
        const auto &image = std::get<VXBackgroundStyleSnapshot::Image>(payload.artboards[i].background.value);
        EXPECT_EQ(image.ref, (ImageRefSnapshot { QStringLiteral("document"), stored, {} }));
        EXPECT_EQ(image.fill, QStringLiteral("stretch"));
    }
    const auto &kept = std::get<VXBackgroundStyleSnapshot::Image>(payload.artboards[3].background.value);
    EXPECT_EQ(kept.ref, (ImageRefSnapshot { QStringLiteral("bundle"), QStringLiteral("Nowhere"), {} }));

    // The same resource gets the same name on the next save, unless that name is taken.
    QSet<QString> taken;
    // The function adds the name it hands out to the set. The first call finds the set empty and
    // repeats the name of the save above; the second finds that name taken and has to choose
    // another.
    const QString again
        = GlimmetPackage::embeddedBackgroundFileName(path("resources/Background Images/Sunset.PNG"), taken);
    EXPECT_EQ(again, stored);
    const QString other
        = GlimmetPackage::embeddedBackgroundFileName(path("resources/Background Images/Sunset.PNG"), taken);
    EXPECT_NE(other, stored);
    EXPECT_EQ(taken.size(), 2);
    // A resource without an extension still gets one, because the stored name is expected to end
    // like a picture file.
    EXPECT_TRUE(GlimmetPackage::embeddedBackgroundFileName(path("resources/NoExtension"), taken)
                    .endsWith(QStringLiteral(".png")));
}

// ---- writing ----

TEST_F(PackageTest, WrittenPackageLayout)
{
    GlimmetPackage::Contents contents;
    contents.documentJSON = documentJSON("");
    GlimmetPackage::write(contents, path("Empty.glimmet"));
    // "Assets" is created even with no images in it, whereas "QuickLook" appears only when there
    // are files for it.
    EXPECT_EQ(tree(path("Empty.glimmet")), (QStringList { QStringLiteral("Assets"), QStringLiteral("Document.json") }));

    contents.assets = { { QStringLiteral("a.png"), "A" }, { QStringLiteral("background-1.png"), "B" } };
    contents.quickLook = { { GlimmetPackage::thumbnailFileName, "T" } };
    GlimmetPackage::write(contents, path("Full.glimmet"));
    EXPECT_EQ(tree(path("Full.glimmet")),
        (QStringList { QStringLiteral("Assets"), QStringLiteral("Assets/a.png"),
            QStringLiteral("Assets/background-1.png"), QStringLiteral("Document.json"), QStringLiteral("QuickLook"),
            QStringLiteral("QuickLook/Thumbnail.png") }));
    EXPECT_EQ(readFile(path("Full.glimmet/Document.json")), contents.documentJSON);
    EXPECT_EQ(readFile(path("Full.glimmet/Assets/a.png")), QByteArray("A"));
}

TEST_F(PackageTest, SavingOverAPackageReplacesItWhole)
{
    // The old package holds things the new contents do not mention: an image, a subfolder, a
    // foreign file and a preview. Saving is no merge, so none of them may survive.
    makePackage(path("Doc.glimmet"), documentJSON(""),
        std::map<QString, QByteArray> { { "old.png", "OLD" }, { "sub/x.png", "X" } });
    writeFile(path("Doc.glimmet/Notes.txt"), "notes");
    writeFile(path("Doc.glimmet/QuickLook/Preview.pdf"), "PDF");

    GlimmetPackage::Contents contents;
    contents.documentJSON = "{\"schemaVersion\":1,\"artboards\":[]}";
    contents.assets = { { QStringLiteral("new.png"), "NEW" } };
    GlimmetPackage::write(contents, path("Doc.glimmet"));
    EXPECT_EQ(tree(path("Doc.glimmet")),
        (QStringList { QStringLiteral("Assets"), QStringLiteral("Assets/new.png"), QStringLiteral("Document.json") }));
    // Nothing of the swap is left beside the package.
    EXPECT_EQ(QDir(m_dir.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                  .filter(QStringLiteral("Doc")),
        QStringList { QStringLiteral("Doc.glimmet") });
}

TEST_F(PackageTest, AFailedWriteLeavesThePreviousPackageUntouched)
{
    makePackage(path("Doc.glimmet"), documentJSON(""), std::map<QString, QByteArray> { { "old.png", "OLD" } });
    const QStringList before = tree(path("Doc.glimmet"));
    const QByteArray oldDocument = readFile(path("Doc.glimmet/Document.json"));

    GlimmetPackage::Contents contents;
    contents.documentJSON = documentJSON("");
    // 64 KiB is far above the limit of 4096 bytes set below, so the save fails while writing this
    // image.
    contents.assets = { { QStringLiteral("big.png"), QByteArray(64 * 1024, 'x') } };

    // A file-size limit makes the write fail part-way, as a full disk would.
    struct rlimit saved {
    };
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, write fails with EFBIG instead and the error can be handled.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The error is kept and examined later. An ASSERT that failed while the limit is in force
    // would leave the function early, with the limit and the signal setting still changed for the
    // tests that follow.
    std::optional<GlimmetDocumentError> failure;
    try {
        GlimmetPackage::write(contents, path("Doc.glimmet"));
    } catch (const GlimmetDocumentError &error) {
        failure = error;
    }
    try {
        // A second save goes to a path where nothing exists yet. Its error is of no interest here;
        // the check below is that no partial package appears.
        GlimmetPackage::write(contents, path("New.glimmet"));
    } catch (const GlimmetDocumentError &) {
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), GlimmetDocumentError::Code::fileWriteFailed);
    EXPECT_TRUE(failure->description().contains(QStringLiteral("Doc.glimmet"))) << failure->what();
    // The cause is named, also when the write stopped part-way.
    EXPECT_TRUE(failure->description().contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << failure->what();
    EXPECT_FALSE(failure->description().contains(QStringLiteral("Unknown error"))) << failure->what();
    EXPECT_EQ(tree(path("Doc.glimmet")), before);
    EXPECT_EQ(readFile(path("Doc.glimmet/Document.json")), oldDocument);
    // The old image is compared by content too, since the listing would look the same if its bytes
    // had been damaged.
    EXPECT_EQ(readFile(path("Doc.glimmet/Assets/old.png")), QByteArray("OLD"));
    // Neither the half-written package nor a never-saved one is left behind.
    EXPECT_FALSE(QFileInfo::exists(path("New.glimmet")));
    // The full listing includes hidden entries, so a staging folder left beside the package would
    // show up as an extra name.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList { QStringLiteral("Doc.glimmet"), QStringLiteral("resources"), QStringLiteral("tmp") }));
}

// A full disk names the space the save still needed, the files not yet begun included,
// and the space that is free; the earlier package stays.
TEST_F(PackageTest, AFullDiskSaysHowMuchMoreSpaceTheSaveNeededAndHowMuchIsFree)
{
    makePackage(path("Doc.glimmet"), documentJSON(""), std::map<QString, QByteArray> { { "old.png", "OLD" } });
    const QStringList before = tree(path("Doc.glimmet"));

    GlimmetPackage::Contents contents;
    contents.documentJSON = documentJSON("");
    contents.assets = { { QStringLiteral("a.png"), QByteArray(40'000, 'a') },
        { QStringLiteral("b.png"), QByteArray(30'000, 'b') } };
    contents.quickLook = { { GlimmetPackage::thumbnailFileName, QByteArray(20'000, 't') } };
    // The images and the thumbnail are 40,000, 30,000 and 20,000 bytes, 90,000 together, and the
    // document text comes on top.
    const qint64 total = contents.documentJSON.size() + 90'000;

    // The disk takes 50,000 bytes, handed out a few thousand at a time, and then has no more room.
    const qint64 room = 50'000;
    qint64 taken = 0;
    QStringList asked;
    GlimmetPackage::Disk disk;
    disk.write = [&](int descriptor, const char *bytes, qint64 count) -> qint64 {
        // Each call grants at most 4096 bytes and never more than the room left, so the caller has
        // to cope with short writes. The granted bytes add up to exactly 50,000 before the next
        // call fails.
        const qint64 allowed = std::min<qint64>({ count, room - taken, 4096 });
        if (allowed <= 0) {
            // The return value only says that the write failed; the reason travels in errno, as
            // with the real call, and leads to the full-disk message.
            errno = ENOSPC;
            return -1;
        }
        taken += allowed;
        return qint64(::write(descriptor, bytes, size_t(allowed)));
    };
    // Reports a fixed amount, so the message can be compared exactly, and notes the folder to
    // prove that it was asked.
    disk.bytesFree = [&](const QString &folder) {
        asked.append(folder);
        return qint64(1536);
    };
    GlimmetPackage::overrideDiskForTesting(disk);
    std::optional<GlimmetDocumentError> failure;
    try {
        GlimmetPackage::write(contents, path("Doc.glimmet"));
    } catch (const GlimmetDocumentError &error) {
        failure = error;
    }
    // The replacement disk holds references to local variables and applies beyond this object, so
    // it is taken out before the first ASSERT can leave the function.
    GlimmetPackage::overrideDiskForTesting(std::nullopt);

    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), GlimmetDocumentError::Code::fileWriteFailed);
    const QLocale locale;
    // The amount needed is the whole save less what was already written: 90,000 plus the document
    // text minus 50,000, so 40,000 bytes plus the text. Counting just the file that was cut off
    // would give less. The sizes are formatted with the default locale, as the message is expected
    // to do.
    EXPECT_EQ(failure->description().toStdString(),
        QStringLiteral("The file \u201CDoc.glimmet\u201D couldn\u2019t be saved (the disk is full: %1 more are needed, "
                       "%2 are free). The previously saved version is unchanged.")
            .arg(locale.formattedDataSize(total - room), locale.formattedDataSize(1536))
            .toStdString());
    EXPECT_FALSE(asked.isEmpty());
    EXPECT_EQ(tree(path("Doc.glimmet")), before);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList { QStringLiteral("Doc.glimmet"), QStringLiteral("resources"), QStringLiteral("tmp") }));
}

TEST_F(PackageTest, WorkingCopiesNeverGoThroughALinkInPlaceOfTheWorkingFolder)
{
    // The parent folder is real; only its last part, the working folder, is replaced by a link to
    // a folder elsewhere.
    ASSERT_TRUE(QDir().mkpath(path("cache/Glimmet")));
    ASSERT_TRUE(QDir().mkpath(path("elsewhere")));
    ASSERT_TRUE(QFile::link(path("elsewhere"), workingFolder()));
    const QByteArray screen = R"(,"models":[{"id":"11111111-1111-4111-8111-111111111111","assetName":"iPhone16",)"
                              R"("deviceStyle":"clay","clayColorHex":"#CCCCCCFF","rotationEuler":[0,0,0],)"
                              R"("scale":[1,1,1],"positionOffset":[0,0,0],"screenImageFilename":"shot.png"}])";
    makePackage(path("Doc.glimmet"),
        documentJSON(artboardJSON("6F9619FF-8B86-D011-B42D-00C04FC964FF", screen.constData())),
        std::map<QString, QByteArray> { { "shot.png", "SHOT" } });

    // The document still opens. It has no working copy, and nothing may appear in the link's
    // target or, as a substitute, in the temporary folder.
    const GlimmetPackage::Opened opened = GlimmetPackage::read(path("Doc.glimmet"));
    EXPECT_FALSE(opened.assetsFolder);
    EXPECT_TRUE(QDir(path("elsewhere")).isEmpty());
    EXPECT_TRUE(QDir(path("tmp")).isEmpty());
    // The image cannot be shown, so a save says so rather than dropping it.
    const std::vector<std::shared_ptr<VXArtboard>> boards { makeArtboard(
        opened.payload.artboards.at(0), opened.assets) };
    auto list = records(boards);
    // The missing working copy must not look like a missing image, which reads as no image at all.
    // If the name were dropped here, the next save would write a package without the screenshot
    // that the file on disk still holds.
    EXPECT_THROW(GlimmetPackage::collectImageAttachments(boards, list), GlimmetDocumentError);
}

// Every name a file can have is stored as it is, and the records name the stored file.
TEST_F(PackageTest, ImagesOfAnyFileNameSurviveSavingAndReopening)
{
    // These names have parts that path, URL or pattern handling might change: leading or doubled
    // dots, a backslash, a percent sign, a hash and a question mark, a line break, a trailing dot
    // and no extension at all.
    const QStringList names { QStringLiteral("hero..png"), QStringLiteral("a\\b.png"), QStringLiteral("..leading.png"),
        QStringLiteral("100%.png"), QStringLiteral("with space.png"), QStringLiteral("\u00FCn\u00EFc\u00F6d\u00E9.png"),
        QStringLiteral("#hash?.png"), QStringLiteral("semi;colon,comma.png"), QStringLiteral("new\nline.png"),
        QStringLiteral("trailing."), QStringLiteral("image") };
    std::vector<VXImageBlock> blocks;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Each file contains its own name as bytes, so a mix-up between two pictures shows in the
        // content.
        ASSERT_TRUE(writeFile(path("pictures/") + names[i], names[i].toUtf8()));
        VXImageBlock block;
        block.role = QStringLiteral("image%1").arg(i + 1);
        block.index = i;
        block.ref = ImageRef::fromUrl(QUrl::fromLocalFile(path("pictures/") + names[i]));
        blocks.push_back(block);
    }
    // The device uses the same file as the second block, so a stored name is reached from two
    // kinds of record.
    const std::vector<std::shared_ptr<VXArtboard>> boards { artboard(
        { device(blocks[1].ref.url()) }, VXArtboardBackgroundStyle::defaultStyle(), blocks) };
    GlimmetPackage::SaveSnapshot snapshot;
    snapshot.payload.artboards = records(boards);
    // Works on the records inside the snapshot and not on a copy, so the names it assigns are the
    // ones that contents and write put into the document.
    snapshot.imageAttachments = GlimmetPackage::collectImageAttachments(boards, snapshot.payload.artboards);
    GlimmetPackage::write(GlimmetPackage::contents(snapshot), path("Names.glimmet"));

    const GlimmetPackage::Opened opened = GlimmetPackage::read(path("Names.glimmet"));
    const auto reopened = makeArtboard(opened.payload.artboards.at(0), opened.assets);
    ASSERT_EQ(reopened->imageBlocks().size(), blocks.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        // Three things are compared for each name: the record, the file in the package and the
        // picture the reopened block leads to. None of the names clash, so none may be given a
        // number.
        EXPECT_EQ(snapshot.payload.artboards[0].imageBlocks[i].ref.name, names[i]);
        EXPECT_EQ(readFile(path("Names.glimmet/Assets/") + names[i]), names[i].toUtf8());
        const auto url = reopened->imageBlocks()[i].ref.url();
        ASSERT_TRUE(url);
        // A name lost on the way would read as the placeholder, which also has a URL, so checking
        // for a URL alone would not notice it.
        EXPECT_NE(reopened->imageBlocks()[i].ref, ImageRefSnapshot::placeholder());
        EXPECT_EQ(readFile(url->toLocalFile()), names[i].toUtf8());
    }
    EXPECT_EQ(readFile(reopened->models()[0]->screenImageURL()->toLocalFile()), names[1].toUtf8());
}

TEST_F(PackageTest, ASaveRemovesWhatAKilledSaveOfThatPackageLeftBehind)
{
    const QString id = QStringLiteral("0F0E0D0C-0B0A-4908-8706-050403020100");
    const QString other = QStringLiteral("1F0E0D0C-0B0A-4908-8706-050403020100");
    makePackage(path("Doc.glimmet"), documentJSON(""));
    // The pattern of a staging folder is a dot, the package name, ".saving-" and an identifier.
    // This one matches and belongs to Doc.glimmet, so the next save of that package removes it.
    writeFile(path(".Doc.glimmet.saving-") + id + QStringLiteral("/Document.json"), "half");
    writeFile(path("elsewhere/keep.txt"), "KEEP");
    // Its name matches as well, but it is a link. The link has to go without its target being
    // emptied, which the last check of this test confirms.
    ASSERT_TRUE(QFile::link(path("elsewhere"), path(".Doc.glimmet.saving-") + other));
    // Not stale staging folders of this package: another package's, a name of another
    // pattern, and the previous package that a swap without exchange moves aside.
    writeFile(path(".Other.glimmet.saving-") + id + QStringLiteral("/Document.json"), "other");
    // "draft" is not an identifier, so the name does not match and the folder must be kept.
    writeFile(path(".Doc.glimmet.saving-draft/Document.json"), "draft");
    writeFile(path(".Doc.glimmet.previous-") + id + QStringLiteral("/Document.json"), "previous");

    GlimmetPackage::Contents contents;
    contents.documentJSON = documentJSON("");
    GlimmetPackage::write(contents, path("Doc.glimmet"));

    // Hidden entries have to be listed, as the names in question begin with a dot; the filter
    // leaves out the fixture's own folders.
    QStringList left = QDir(m_dir.path())
                           .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                           .filter(QStringLiteral(".glimmet"));
    left.sort();
    // Of the five hidden entries made above, the staging folder and the link are gone and three
    // remain, beside the saved package. The ".previous-" folder may hold the last good state of
    // the document, so a save must not clear it away.
    QStringList expected { QStringLiteral(".Doc.glimmet.previous-") + id, QStringLiteral(".Doc.glimmet.saving-draft"),
        QStringLiteral(".Other.glimmet.saving-") + id, QStringLiteral("Doc.glimmet") };
    expected.sort();
    EXPECT_EQ(left, expected);
    EXPECT_EQ(readFile(path("elsewhere/keep.txt")), QByteArray("KEEP"));
}
