/*
 * Tests a document through its whole life: making, opening, editing, saving, reverting and closing
 * packages on disk. The fixture gives each test a temporary folder and points the environment at
 * it, and small helpers write packages by hand or build a document in memory. A typical test
 * saves, reads the bytes back, opens the package again and compares, so that both what is written
 * and what is understood are checked. Services such as analytics, previews and the metadata store
 * are replaced before the document that uses them is made. A manual scheduler stands in for time.
 */
#include "canvas/BasicAppStoreMetadataStore.h"
#include "canvas/CanvasServices.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/ports/AppStoreMetadataStoring.h"
#include "canvas/ports/DocumentPreviewServicing.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/translation/StaleTranslations.h"
#include "canvas/translation/TranslationEngine.h"
#include "canvas/writes/LanguageLayerWrites.h"
#include "canvas/writes/TranslationSettingsWrites.h"
#include "canvas/writes/VariantWrites.h"
#include "model/core/JsonDecodingError.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/package/GlimmetDocumentError.h"
#include "model/package/GlimmetFilePayload.h"
#include "platform/ManualScheduler.h"
#include "platform/PlatformServices.h"
#include "tests/support/ScopedServices.h"

#include <QDirIterator>
#include <QLocale>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Makes the missing parent folders first, so a test can write deep into a package that does not
// exist yet. An existing file is replaced, and a write that stops short gives false.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as empty, the same as an empty file. Where that difference
// matters, the caller has to check that the bytes are not empty before it compares them.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lists what lies below `folder` by relative path, hidden entries and folders included, so that a
// leftover temporary file shows up in a comparison. The list is sorted because QDirIterator
// promises no order.
QStringList tree(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(QDir(folder).relativeFilePath(it.next()));
    entries.sort();
    return entries;
}

// The files of a package's "Assets", by name.
std::map<QString, QByteArray> assetFiles(const QString &package)
{
    std::map<QString, QByteArray> files;
    // Takes plain files alone, so a folder inside "Assets" would not appear in the map.
    for (const QFileInfo &info : QDir(package + QStringLiteral("/Assets")).entryInfoList(QDir::Files))
        files.emplace(info.fileName(), readFile(info.filePath()));
    return files;
}

// Collects the analytics events sent while it lives. The recorder holds `this`, so a log has to
// stay where it was made, and `events` is declared before `recorder` so that the list exists
// before the first event can arrive and outlasts the recorder.
struct AnalyticsLog {
    QList<std::pair<QString, AppAnalytics::Properties>> events;
    ScopedServices<PlatformServices> recorder { [this](PlatformServices &services) {
        services.analyticsRecorder = [this](const QString &event, const AppAnalytics::Properties &properties) {
            events.append({ event, properties });
        };
    } };
};

// Holds whatever previews a test gives it, and what an opened package offered.
class FakePreviews final : public DocumentPreviewServicing
{
public:
    std::optional<QByteArray> cachedThumbnailPNG() const override { return thumbnail; }
    std::optional<QByteArray> cachedPreviewPDF() const override { return preview; }
    void setDocument(std::weak_ptr<GlimmetDocument> d) override { document = std::move(d); }
    bool isStopped() const override { return stopped; }
    void stop() override { stopped = true; }
    // Counted rather than flagged, so that a test can tell one start from two.
    void startObserving() override { ++observing; }
    // The test's previews show whatever is saved.
    GlimmetPackage::StoredPreviews previewsToSave(const QByteArray &) const override { return { thumbnail, preview }; }
    void adoptStoredPreviews(const GlimmetPackage::StoredPreviews &previews, const QByteArray &) override
    {
        // What a package offers is noted here and not taken over as `thumbnail` or `preview`; a
        // later save therefore writes what the test has set and not what was read from the file.
        adopted = previews;
    }

    std::optional<QByteArray> thumbnail;
    std::optional<QByteArray> preview;
    // A weak pointer keeps the fake from holding the document alive, and lets a test check by
    // lock() which document it was given.
    std::weak_ptr<GlimmetDocument> document;
    bool stopped = false;
    int observing = 0;
    // Empty until a package offers its previews, so "not offered" differs from "offered, but with
    // nothing in them".
    std::optional<GlimmetPackage::StoredPreviews> adopted;
};

// Gives each test a folder of its own for packages, temporary files, caches and built-in
// resources, and a fixed default locale. The environment is process-wide, so it is changed before
// a test makes its first document and put back afterwards.
class DocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_savedTmp = qgetenv("TMPDIR");
        m_savedCaches = qgetenv("XDG_CACHE_HOME");
        m_savedResources = qgetenv("GLIMMET_RESOURCES");
        QDir().mkpath(path("tmp"));
        QDir().mkpath(path("resources"));
        // The three variables are set after their old values are kept and before a document
        // exists. The tests then find the working copies below "cache" and can provide built-in
        // pictures below "resources".
        qputenv("TMPDIR", path("tmp").toUtf8());
        qputenv("XDG_CACHE_HOME", path("cache").toUtf8());
        qputenv("GLIMMET_RESOURCES", path("resources").toUtf8());
        // A new document takes its base language from the default locale, so the locale is fixed;
        // otherwise the expected codes would depend on the machine the tests run on.
        m_savedLocale = QLocale();
        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
    }
    void TearDown() override
    {
        qputenv("TMPDIR", m_savedTmp);
        qputenv("XDG_CACHE_HOME", m_savedCaches);
        qputenv("GLIMMET_RESOURCES", m_savedResources);
        QLocale::setDefault(m_savedLocale);
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Where working copies go: kept out of the temporary directory, whose cleaners
    // would empty it under a document open for days.
    QString workingFolder() const { return path("cache/Glimmet/Working"); }
    QUrl image(const QString &name, const QByteArray &bytes) const
    {
        // The bytes are short markers such as "PHOTO" and not real pictures. The tests compare
        // them after a save to see which file ended up under which name.
        writeFile(path(name), bytes);
        return QUrl::fromLocalFile(path(name));
    }
    QStringList workingCopies() const
    {
        // Counts across all documents of the running test, since they share one cache folder. A
        // folder that does not exist gives an empty list, which is how the tests see that no copy
        // was made or that none is left.
        return QDir(workingFolder()).entryList({ QStringLiteral("Glimmet_Assets_*") }, QDir::Dirs | QDir::Hidden);
    }
    QString package(const QString &name, const QByteArray &json, const std::map<QString, QByteArray> &assets = {})
    {
        // Writes the JSON as given, without checking it, so that damaged and refused packages can
        // be made too. Calling it again with the same name replaces the files it writes and leaves
        // others in the folder.
        const QString folder = path(name);
        writeFile(folder + QStringLiteral("/Document.json"), json);
        QDir().mkpath(folder + QStringLiteral("/Assets"));
        for (const auto &[file, bytes] : assets)
            writeFile(folder + QStringLiteral("/Assets/") + file, bytes);
        return folder;
    }

    // A document holding every kind of content the file format carries.
    // Home, with a title "Hello" and a subtitle "Fast".
    static VXArtboard::Init homeScreen()
    {
        // Returned as an Init and not as an artboard, so that a caller can make the base from it
        // and then copy it for a variant.
        VXArtboard::Init base;
        base.name = QStringLiteral("Home");
        base.size = { 1.5075f, 3.2775f };
        base.textBlocks = { VXTextBlock::makeDefault(QStringLiteral("title"), 0, QStringLiteral("Hello")),
            VXTextBlock::makeDefault(QStringLiteral("subtitle"), 1, QStringLiteral("Fast")) };
        return base;
    }
    // Home and its German variant ("Hallo", "Schnell"), translated by hand.
    static std::shared_ptr<GlimmetDocument> translatedByHand()
    {
        auto document = GlimmetDocument::makeNew();
        auto &vm = *document->viewModel();
        const VXArtboard::Init base = homeScreen();
        auto home = VXArtboard::make(base);
        // The copy is given an id of its own, but its text blocks keep the ids of Home's. Base and
        // variant texts are matched by these ids: the tests use the id of Home's title to look up
        // the German one.
        VXArtboard::Init german = base;
        german.id = QUuid::createUuid();
        german.parentID = home->id();
        german.variation = VXVariation { VXVariationKind::language, QStringLiteral("de") };
        german.textBlocks[0].translatedString = QStringLiteral("Hallo");
        german.textBlocks[1].translatedString = QStringLiteral("Schnell");
        vm.setArtboards({ home, VXArtboard::make(german) });
        // Marks German as translated by hand. The tests rely on this: when the source changes, the
        // German text stays and is reported as out of date.
        TranslationSettingsWrites(vm).setTranslationEngine(TranslationEngine::manual, QStringLiteral("de"));
        return document;
    }
    std::shared_ptr<GlimmetDocument> richDocument()
    {
        // The built-in picture has to exist as a file before the document is saved, because the
        // save copies it into the package for the artboard that uses it as a background.
        writeFile(path("resources/Background Images/Sunset.png"), "SUNSET");
        auto document = GlimmetDocument::makeNew();

        VXTextBlock title = VXTextBlock::makeDefault(QStringLiteral("title"), 0, QStringLiteral("Plan your week"));
        title.weight = FontWeight::heavy;
        title.alignment = TextAlignment::leading;
        title.textStrokes = { { Color::rgba(1, 0.5, 0, 1), 2.5 } };
        title.textShadows = { { Color::rgba(0, 0, 0, 0.5), 4, 1, -2 } };
        title.textBackground = VXTextBackground { Color::rgba(0.2, 0.4, 0.6, 0.8), 8, 4, 6 };
        title.translationPhrase = QStringLiteral("Plan your week");
        VXTextBlock subtitle = VXTextBlock::makeDefault(QStringLiteral("subtitle"), 1, QStringLiteral("Fast"));
        subtitle.sidePaddingMode = VXSidePaddingMode::uniform;

        VXCallout callout;
        callout.sourceRect = QRectF(0.1, 0.2, 0.3, 0.25);
        callout.imageURL = image(QStringLiteral("pictures/callout-1.png"), "CALLOUT");
        callout.borderStyle = VXCalloutBorderStyle::liquidGlass;
        VXCallout coverCallout;
        coverCallout.screenRole = VXScreenRole::cover;
        coverCallout.sourceRect = QRectF(0, 0, 1, 1);

        VXModelInstance::Properties phone;
        phone.assetName = QStringLiteral("iPhone16");
        phone.instanceLabel = QStringLiteral("iPhone 16");
        phone.deviceStyle = VXDeviceStyle::clay;
        phone.clayColor = Color::rgba(0.25, 0.5, 0.75, 1);
        phone.rotationEuler = { 0.1f, -0.2f, 0.3f };
        phone.scale = { 1.2f, 1.2f, 1.2f };
        phone.positionOffset = { 0.01f, -0.02f, 0 };
        // The first of two screens called Screenshot.png, in different folders with different
        // bytes. A package has one flat "Assets" folder, so the save has to rename one of them.
        phone.screenImageURL = image(QStringLiteral("shots/Screenshot.png"), "SCREEN-1");
        phone.coverScreenImageURL = image(QStringLiteral("shots/cover.png"), "COVER");
        phone.hingeAngleDeg = 95;
        phone.showsDisplayCutout = true;
        phone.callouts = { callout, coverCallout };
        VXModelInstance::Properties second;
        second.assetName = QStringLiteral("iPadPro13");
        second.instanceLabel = QStringLiteral("iPad");
        // Another file with the same name as the first phone's screen.
        second.screenImageURL = image(QStringLiteral("other/Screenshot.png"), "SCREEN-2");
        second.realisticFinish = QStringLiteral("iphone18pro.silver.v1");

        VXImageBlock photo;
        photo.role = QStringLiteral("image1");
        photo.ref = ImageRef::fromUrl(image(QStringLiteral("photo.jpg"), "PHOTO"));
        photo.xPct = 25;
        photo.rotationDeg = 12.5;
        VXImageBlock shape;
        shape.role = QStringLiteral("shape1");
        shape.index = 1;
        shape.ref = ImageRef::fromUrl(image(QStringLiteral("shape-1.png"), "SHAPE"));
        shape.shape = VXShapeRecipe { 1, QStringLiteral("rectangle"), 0.5, VXShapeColor { 1, 0, 0, 1 },
            VXShapeColor { 0, 0, 1, 1 }, 3, 12, QStringLiteral("shape-1.png"), QStringLiteral("k1") };
        VXImageBlock builtIn;
        builtIn.role = QStringLiteral("image2");
        builtIn.index = 2;
        // Refers to a built-in picture by its name and not by a file. The same picture is the
        // background of the last artboard, which a save treats differently.
        builtIn.ref = ImageRef::bundle(QStringLiteral("Sunset"));

        VXArtboard::Init base;
        base.name = QStringLiteral("Home");
        base.sequenceIndex = 0;
        base.sizePresetID = QStringLiteral("app_store_iphone_medium");
        base.position = { 0, 0, 0 };
        base.size = { 1.5075f, 3.2775f };
        base.backgroundStyle
            = VXArtboardBackgroundStyle::linearGradient(Color::rgba(0, 0, 1, 1), Color::rgba(0.5, 0, 0.5, 1));
        base.models = { std::make_shared<VXModelInstance>(phone), std::make_shared<VXModelInstance>(second) };
        base.textBlocks = { title, subtitle };
        base.imageBlocks = { photo, shape, builtIn };
        auto home = VXArtboard::make(base);
        home->setShadowStyle(VXShadowStyle {});
        home->setCameraProjection(VXCameraProjection::orthographic);
        home->setSpanDevicesEnabled(true);

        // Starts from the Init of Home and then drops the devices and the image blocks, so the
        // variant adds no images of its own to the package.
        VXArtboard::Init german = base;
        german.id = QUuid::createUuid();
        german.parentID = home->id();
        german.variation = VXVariation { VXVariationKind::language, QStringLiteral("de-DE") };
        german.models = {};
        german.imageBlocks = {};
        VXTextBlock translated = title;
        translated.translatedString = QStringLiteral("Plane deine Woche");
        german.textBlocks = { translated };
        auto de = VXArtboard::make(german);
        de->setLinkImages(false);

        // Copied from the German variant, so it has the same parent and the same translated title;
        // a second kind of variation next to the language one.
        VXArtboard::Init tone = german;
        tone.id = QUuid::createUuid();
        tone.variation = VXVariation { VXVariationKind::tone, QStringLiteral("playful") };
        tone.backgroundStyle = VXArtboardBackgroundStyle::color(Color::rgba(1, 0.84, 0, 1));
        auto playful = VXArtboard::make(tone);

        VXArtboard::Init generated;
        generated.name = QStringLiteral("Generated");
        generated.sequenceIndex = 1;
        generated.position = { 2, 0, 0 };
        generated.size = { 1.5075f, 3.2775f };
        generated.backgroundStyle = VXArtboardBackgroundStyle::image(
            ImageRef::fromUrl(image(QStringLiteral("baked/bg-1.png"), "BAKED")), FillMode::fill);
        auto gen = VXArtboard::make(generated);
        DynamicBackgroundRecipe recipe;
        recipe.designID = QStringLiteral("aurora");
        recipe.designVersion = 3;
        recipe.colors = { { QStringLiteral("Group#1"), { QStringLiteral("#FF8800"), 0.75 } } };
        recipe.props = { { QStringLiteral("Blob.size"), 0.18917927 } };
        // This is 2^64 - 59. It fits neither a signed 64-bit integer nor, exactly, a double, so a
        // seed that passed through either on its way to the file and back would come out changed.
        recipe.seed = 18446744073709551557ull;
        recipe.bakedAssetName = QStringLiteral("bg-1.png");
        recipe.bakedGiant = DynamicBackgroundRecipe::Size { 2412, 2622 };
        gen->setDynamicBackground(recipe);

        VXArtboard::Init bundled = generated;
        bundled.name = QStringLiteral("Built-in");
        bundled.sequenceIndex = 2;
        bundled.position = { 4, 0, 0 };
        bundled.backgroundStyle
            = VXArtboardBackgroundStyle::image(ImageRef::bundle(QStringLiteral("Sunset")), FillMode::stretch);
        auto builtInBoard = VXArtboard::make(bundled);

        // The tests address the artboards by this order: 0 is Home, 1 the German variant, 2 the
        // playful one, 3 the generated background and 4 the built-in background.
        document->viewModel()->setArtboards({ home, de, playful, gen, builtInBoard });
        document->viewModel()->setBaseLanguageCode(QStringLiteral("en-US"));
        document->viewModel()->setCustomTranslationInstructions(QStringLiteral("Informal tone."));
        document->viewModel()->setTranslationEngineByLanguage(
            { { QStringLiteral("de-de"), QStringLiteral("openAI") } });
        document->viewModel()->setTranslationCloudConfigIDByLanguage(
            { { QStringLiteral("de-de"), QStringLiteral("0F0E0D0C-0B0A-4908-8706-050403020100") } });
        // The summary "12 images" is set so that a test can see it missing from the file: the
        // bookmark and the display path are saved, the result of the last scan is not.
        document->viewModel()->setScreenshotFolderBinding(ScreenshotFolderBinding {
            QByteArray("bookmark"), QStringLiteral("~/Shots"), QStringLiteral("12 images"), ScreenshotScanDetails {} });
        document->appStoreMetadata()->replaceAll(
            { { AppStoreMetadataStoring::baseKey,
                  { QStringLiteral("Plans"), QStringLiteral("New!"), QStringLiteral("Fixes") } },
                { QStringLiteral("de-DE"), { QStringLiteral("Pl\u00E4ne"), QString(), QStringLiteral("Fehler") } } });
        return document;
    }

    QTemporaryDir m_dir;
    QByteArray m_savedTmp;
    QByteArray m_savedCaches;
    QByteArray m_savedResources;
    QLocale m_savedLocale;
};

// Shared by boardJSON() and by variants written by hand, which name it as their parent.
const char *const boardID = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

QByteArray boardJSON(const char *size, const char *extra = "")
{
    // `extra` goes in unchanged after the last key, so it has to begin with a comma. It may repeat
    // a key: a test that passes ,"models":[...] puts a second "models" after the empty one and
    // needs the reader to take the later of the two.
    return QByteArray(R"({"id":")") + boardID + R"(","name":"Board","position":[0,0,0],"size":)" + size
        + R"(,"background":{"color":{"hex":"#102030FF"}},"models":[],"textBlocks":[])" + extra + "}";
}

// Runs `body` with writes limited to `bytes` per file, as a full disk would cut them short.
template <typename Body> void withFileSizeLimit(rlim_t bytes, Body body)
{
    struct rlimit saved {
    };
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an error instead, which is what a full disk looks like to the
    // program. So it is ignored before the limit is lowered and restored after the limit is back.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // Lowers the soft limit and leaves the hard one, since a process without privileges may raise
    // its soft limit again up to the hard one.
    limited.rlim_cur = bytes;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    body();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
}

// Counts how often the document reads its App Store texts: once for each payload it builds.
class CountingMetadataStore final : public BasicAppStoreMetadataStore
{
public:
    const Entries &entries() const override
    {
        ++reads;
        return BasicAppStoreMetadataStore::entries();
    }
    // Mutable because entries() is const and still has to count.
    mutable int reads = 0;
};

} // namespace

TEST_F(DocumentTest, NewDocumentWaitsForTheTemplateChooser)
{
    // The log is made before the document, as the event is sent while the document is being made.
    AnalyticsLog analytics;
    auto document = GlimmetDocument::makeNew();
    EXPECT_TRUE(document->needsTemplateChooser());
    EXPECT_TRUE(document->viewModel()->artboards().empty());
    EXPECT_EQ(document->displayName(), QStringLiteral("Untitled"));
    EXPECT_FALSE(document->filePath());
    EXPECT_FALSE(document->isModified());
    // English in any region becomes the App Store's "en-US".
    EXPECT_EQ(document->viewModel()->baseLanguageCode(), QStringLiteral("en-US"));
    ASSERT_EQ(analytics.events.size(), 1);
    EXPECT_EQ(analytics.events[0].first, QStringLiteral("document_created"));
    EXPECT_TRUE(analytics.events[0].second.isEmpty());
    EXPECT_TRUE(document->appStoreMetadata()->entries().empty());

    // The base language is read when a document is made, so a change of the default locale affects
    // the next one. Austrian German gives plain "de" without a region, while English above gave
    // "en-US".
    QLocale::setDefault(QLocale(QStringLiteral("de_AT")));
    EXPECT_EQ(GlimmetDocument::makeNew()->viewModel()->baseLanguageCode(), QStringLiteral("de"));

    // Without a path there is nowhere to write, and the document has to say so by an error. FAIL()
    // returns from the test and does not throw, so the catch below sees the document's own error
    // alone.
    try {
        document->save();
        FAIL() << "saved an untitled document without a path";
    } catch (const GlimmetDocumentError &error) {
        EXPECT_EQ(error.code(), GlimmetDocumentError::Code::fileWriteFailed);
    }
}

TEST_F(DocumentTest, EverythingSavedReopensEqualAndSavesIdentically)
{
    auto document = richDocument();
    EXPECT_TRUE(document->isModified());
    // The trailing slash and the missing extension are both put right: "Rich/" is saved as
    // "Rich.glimmet", and the display name is "Rich".
    document->saveAs(path("Rich") + QLatin1Char('/'));
    ASSERT_EQ(document->filePath(), path("Rich.glimmet"));
    EXPECT_EQ(document->displayName(), QStringLiteral("Rich"));
    EXPECT_FALSE(document->isModified());
    const QByteArray first = readFile(path("Rich.glimmet/Document.json"));
    const auto firstAssets = assetFiles(path("Rich.glimmet"));

    // Same-named screens are both kept; the built-in background is stored once.
    EXPECT_EQ(firstAssets.at(QStringLiteral("Screenshot.png")), QByteArray("SCREEN-1"));
    EXPECT_EQ(firstAssets.at(QStringLiteral("Screenshot-2.png")), QByteArray("SCREEN-2"));
    // The eight files are Screenshot.png, Screenshot-2.png, cover.png, callout-1.png, photo.jpg,
    // shape-1.png, bg-1.png and the copy of the built-in picture. On failure the whole tree is
    // printed, so that a missing or extra file can be named.
    EXPECT_EQ(firstAssets.size(), 8u) << tree(path("Rich.glimmet")).join(QLatin1Char(' ')).toStdString();
    // No previews were rendered, so the folder for them is not made at all.
    EXPECT_FALSE(QFileInfo::exists(path("Rich.glimmet/QuickLook")));
    // The JSON is written as a single line.
    EXPECT_EQ(first.indexOf('\n'), -1);
    EXPECT_NE(first.indexOf("\"orthoHeight\":0.18917927"), -1);
    // The result of the last folder scan belongs to the session and must not reach the file; after
    // reopening, the binding has no summary either.
    EXPECT_EQ(first.indexOf("12 images"), -1);

    // A second save of the unchanged document writes the same bytes.
    document->save();
    EXPECT_EQ(readFile(path("Rich.glimmet/Document.json")), first);
    EXPECT_EQ(assetFiles(path("Rich.glimmet")), firstAssets);

    auto reopened = GlimmetDocument::open(path("Rich.glimmet"));
    EXPECT_FALSE(reopened->readWarning());
    EXPECT_FALSE(reopened->isModified());
    EXPECT_FALSE(reopened->needsTemplateChooser());
    const auto &vm = *reopened->viewModel();
    ASSERT_EQ(vm.artboards().size(), 5u);
    EXPECT_EQ(vm.baseLanguageCode(), QStringLiteral("en-US"));
    EXPECT_EQ(vm.customTranslationInstructions(), QStringLiteral("Informal tone."));
    EXPECT_EQ(vm.translationEngineByLanguage().value(QStringLiteral("de-de")), QStringLiteral("openAI"));
    ASSERT_TRUE(vm.screenshotFolderBinding());
    EXPECT_EQ(vm.screenshotFolderBinding()->bookmarkData, QByteArray("bookmark"));
    EXPECT_EQ(vm.screenshotFolderBinding()->rootDisplayPath, QStringLiteral("~/Shots"));
    EXPECT_FALSE(vm.screenshotFolderBinding()->lastScanSummary);
    EXPECT_EQ(reopened->appStoreMetadata()->entries(), document->appStoreMetadata()->entries());

    const VXArtboard &home = *vm.artboards()[0];
    EXPECT_EQ(readFile(home.models()[0]->screenImageURL()->toLocalFile()), QByteArray("SCREEN-1"));
    EXPECT_EQ(readFile(home.models()[1]->screenImageURL()->toLocalFile()), QByteArray("SCREEN-2"));
    EXPECT_EQ(readFile(home.models()[0]->callouts()[0].imageURL->toLocalFile()), QByteArray("CALLOUT"));
    EXPECT_TRUE(home.imageBlocks()[1].isShape());
    // An image block on a built-in picture comes back as the same reference by name, unlike the
    // background of the last artboard, which comes back as a file.
    EXPECT_EQ(home.imageBlocks()[2].ref, ImageRef::bundle(QStringLiteral("Sunset")));
    EXPECT_TRUE(vm.artboards()[3]->activeDynamicBackground());
    EXPECT_EQ(vm.artboards()[3]->dynamicBackground()->seed, 18446744073709551557ull);
    EXPECT_EQ(vm.artboards()[1]->textBlocks()[0].translatedString, QStringLiteral("Plane deine Woche"));
    EXPECT_FALSE(vm.artboards()[1]->langPayload().linkImages);
    // The built-in background now refers to the package's own copy.
    const auto &builtIn = *vm.artboards()[4]->backgroundStyle().asImage();
    EXPECT_EQ(readFile(builtIn.ref.url()->toLocalFile()), QByteArray("SUNSET"));
    EXPECT_EQ(builtIn.fill, FillMode::stretch);

    // What the reopened document saves is what was written, to the byte.
    reopened->saveAs(path("Again.glimmet"));
    EXPECT_EQ(readFile(path("Again.glimmet/Document.json")), first);
    EXPECT_EQ(assetFiles(path("Again.glimmet")), firstAssets);
}

TEST_F(DocumentTest, EditsMakeTheDocumentModifiedAndRevertDropsThem)
{
    auto document = richDocument();
    document->saveAs(path("Edit.glimmet"));
    // A second document on the same package, so that the revert goes back to what was read from
    // disk and not to the state of the one that wrote it.
    auto opened = GlimmetDocument::open(path("Edit.glimmet"));
    int changes = 0;
    Cancellable watch = opened->objectWillChange().subscribe([&](bool) { ++changes; });

    opened->viewModel()->artboards()[0]->setName(QStringLiteral("Renamed"));
    EXPECT_TRUE(opened->isModified());
    opened->revert();
    EXPECT_GE(changes, 1);
    // The reverted document's images live in one working copy, not two.
    EXPECT_EQ(workingCopies().size(), 1);
    EXPECT_FALSE(opened->isModified());
    // The artboard is looked up anew after the revert, since the name expected is the one read
    // from the file.
    EXPECT_EQ(opened->viewModel()->artboards()[0]->name(), QStringLiteral("Home"));

    // The cast gives access to the concrete store behind the interface. The change leaves the
    // artboards alone, so it shows that the App Store texts alone are enough to make the document
    // modified.
    std::dynamic_pointer_cast<BasicAppStoreMetadataStore>(opened->appStoreMetadata())
        ->setEntry(QStringLiteral("fr-FR"), { QStringLiteral("Plans"), {}, {} });
    EXPECT_TRUE(opened->isModified());
    opened->save();
    EXPECT_FALSE(opened->isModified());
    EXPECT_EQ(
        GlimmetDocument::open(path("Edit.glimmet"))->appStoreMetadata()->entries().count(QStringLiteral("fr-FR")), 1u);
}

// A language translated by hand keeps its translation when its source changes; that it
// was written for the earlier source is saved, so the export and the publish form still
// name it after the document is opened again, until the translation is written anew.
TEST_F(DocumentTest, AHandTranslationWrittenForAnEarlierSourceStaysOutOfDateAcrossSaving)
{
    auto document = translatedByHand();
    auto &vm = *document->viewModel();
    const auto home = vm.artboards()[0];
    const QUuid title = home->textBlocks()[0].id;
    // "Hallo" was written for "Hello". Once the source reads "Hi" and the change is passed on to
    // the variants, the German title stays "Hallo" but is out of date, so the search lists German
    // on Home. The subtitle is left alone, and its translation stays current.
    home->setString(QStringLiteral("Hi"), title);
    VariantWrites(vm).propagateToVariants(home->id(), QSet<QUuid> { title });
    // Describes the outdated translations as the export would name them; with none left the text
    // is empty.
    const auto notCurrent = [](const GlimmetDocument &opened) {
        auto &model = *opened.viewModel();
        return StaleTranslations::describe(StaleTranslations(model).find(model.artboards()));
    };
    ASSERT_EQ(notCurrent(*document), QStringLiteral("German (Home)"));
    document->saveAs(path("Kept.glimmet"));

    auto reopened = GlimmetDocument::open(path("Kept.glimmet"));
    EXPECT_FALSE(reopened->isModified());
    EXPECT_EQ(reopened->viewModel()->artboards()[1]->textBlocks()[0].translatedString, QStringLiteral("Hallo"));
    EXPECT_EQ(notCurrent(*reopened), QStringLiteral("German (Home)"));
    // Saved again unchanged, it writes the same bytes.
    const QByteArray saved = readFile(path("Kept.glimmet/Document.json"));
    // From here on the document's file is Again.glimmet, so the save further down writes there and
    // leaves Kept.glimmet as it was.
    reopened->saveAs(path("Again.glimmet"));
    EXPECT_EQ(readFile(path("Again.glimmet/Document.json")), saved);

    // Written again for the new source: current, and nothing of the earlier one is kept.
    auto blocks = reopened->viewModel()->artboards()[1]->textBlocks();
    blocks[0].translatedString = QStringLiteral("Hi du");
    reopened->viewModel()->artboards()[1]->setTextBlocks(blocks);
    EXPECT_EQ(notCurrent(*reopened), QString());
    reopened->save();
    // The old wording has to be gone from the whole file, from the text block as well as from the
    // record that tied it to the earlier source.
    EXPECT_EQ(readFile(path("Again.glimmet/Document.json")).indexOf("Hallo"), -1);
    EXPECT_EQ(notCurrent(*GlimmetDocument::open(path("Again.glimmet"))), QString());
}

// A kept translation damaged by hand or by a sync tool used to make the whole document
// unopenable; now only that record is left out, and its correction reads as an ordinary
// translation.
TEST_F(DocumentTest, ADamagedKeptTranslationIsLeftOutAndTheRestOpens)
{
    auto document = translatedByHand();
    auto &vm = *document->viewModel();
    const auto home = vm.artboards()[0];
    const QUuid title = home->textBlocks()[0].id;
    const QUuid subtitle = home->textBlocks()[1].id;
    home->setString(QStringLiteral("Hi"), title);
    home->setString(QStringLiteral("Quick"), subtitle);
    // Both sources changed, so there is one record for each text. One gets damaged below, and the
    // other shows that its neighbours survive.
    VariantWrites(vm).propagateToVariants(home->id(), QSet<QUuid> { title, subtitle });
    document->saveAs(path("Kept.glimmet"));

    auto payload = nlohmann::json::parse(readFile(path("Kept.glimmet/Document.json")).toStdString());
    auto &kept = payload["keptTranslations"];
    ASSERT_EQ(kept.size(), 2u);
    // The file writes ids in upper case and without braces, while QUuid gives lower case, so the
    // id is brought into the file's form before it is compared. The order of the records is not
    // relied on.
    const auto titleRecord = std::ranges::find_if(kept, [&](const nlohmann::json &record) {
        return record["textBlockID"] == title.toString(QUuid::WithoutBraces).toUpper().toStdString();
    });
    // Checked before the iterator is used, as the end of the array has no record to change. The
    // damage that follows puts a number where a text belongs.
    ASSERT_NE(titleRecord, kept.end());
    (*titleRecord)["source"] = 5;
    ASSERT_TRUE(writeFile(path("Kept.glimmet/Document.json"), QByteArray::fromStdString(payload.dump())));

    const auto reopened = GlimmetDocument::open(path("Kept.glimmet"));
    const auto &artboards = reopened->viewModel()->artboards();
    ASSERT_EQ(artboards.size(), 2u);
    // The translation itself is in the text block and does not depend on the record. Without the
    // record the title is no longer known to be out of date, and "Hallo" reads as an ordinary
    // translation.
    EXPECT_EQ(artboards[1]->textBlocks()[0].translatedString, QStringLiteral("Hallo"));
    EXPECT_FALSE(reopened->viewModel()->keptTranslation(artboards[1]->id(), title));
    EXPECT_TRUE(reopened->viewModel()->keptTranslation(artboards[1]->id(), subtitle));
    ASSERT_TRUE(reopened->readWarning());
    // One damaged record gives one detail, which begins with the place in the file where it was
    // found.
    ASSERT_EQ(reopened->readWarning()->details.size(), 1);
    EXPECT_TRUE(reopened->readWarning()->details[0].startsWith(QStringLiteral("keptTranslations[")))
        << reopened->readWarning()->details[0].toStdString();

    // Not an array at all: the document still opens, without kept translations.
    payload["keptTranslations"] = "damaged";
    ASSERT_TRUE(writeFile(path("Kept.glimmet/Document.json"), QByteArray::fromStdString(payload.dump())));
    const auto again = GlimmetDocument::open(path("Kept.glimmet"));
    EXPECT_EQ(again->viewModel()->artboards().size(), 2u);
    EXPECT_FALSE(again->viewModel()->keptTranslation(again->viewModel()->artboards()[1]->id(), subtitle));
}

// A language added untranslated keeps, through a save, which of its texts were never
// asked for: saved again unchanged the same bytes; a text whose source changed, or that
// was translated, is marked no more; a damaged record is left out, and the rest opens.
TEST_F(DocumentTest, TextsALanguageWasAddedWithoutAreSavedAsNotAskedFor)
{
    auto document = GlimmetDocument::makeNew();
    auto &vm = *document->viewModel();
    vm.setArtboards({ VXArtboard::make(homeScreen()) });
    LanguageLayerManager languages;
    // The last argument asks for the language without translating it, so both of its texts, the
    // title and the subtitle, are recorded as not asked for.
    LanguageLayerWrites(languages).addLanguage(QStringLiteral("fr"), vm, false);
    ASSERT_EQ(vm.artboards().size(), 2u);
    const auto home = vm.artboards()[0];
    const QUuid french = vm.artboards()[1]->id();
    const QUuid title = home->textBlocks()[0].id;
    const QUuid subtitle = home->textBlocks()[1].id;
    document->saveAs(path("Declined.glimmet"));
    // Reads the source texts of the records straight from the JSON, independently of the
    // document's own reading. A file without the key counts as one with no records, so the result
    // is an empty set and not an exception.
    const auto declined = [](const QByteArray &bytes) {
        std::set<std::string> sources;
        for (const auto &record :
            nlohmann::json::parse(bytes.toStdString()).value("declinedTranslations", nlohmann::json::array()))
            sources.insert(record.at("source").get<std::string>());
        return sources;
    };
    const QByteArray saved = readFile(path("Declined.glimmet/Document.json"));
    EXPECT_EQ(declined(saved), (std::set<std::string> { "Hello", "Fast" }));

    auto reopened = GlimmetDocument::open(path("Declined.glimmet"));
    EXPECT_FALSE(reopened->isModified());
    // The records are kept by pairs of artboard id and text block id: one French artboard with two
    // texts gives two.
    EXPECT_EQ(reopened->viewModel()->declinedTranslations().size(), 2);
    reopened->saveAs(path("Again.glimmet"));
    EXPECT_EQ(readFile(path("Again.glimmet/Document.json")), saved);

    // A new source for the title, a translation for the subtitle: nothing left to mark.
    auto &model = *reopened->viewModel();
    // The two ways out of the list in one save: the title's record was for "Hello" and the source
    // is now "Hi", while the subtitle has got its translation. The result is read from
    // Again.glimmet, where the document was saved last.
    model.artboards()[0]->setString(QStringLiteral("Hi"), title);
    auto blocks = model.artboards()[1]->textBlocks();
    blocks[1].translatedString = QStringLiteral("Rapide");
    model.artboards()[1]->setTextBlocks(blocks);
    reopened->save();
    EXPECT_EQ(declined(readFile(path("Again.glimmet/Document.json"))), std::set<std::string> {});

    // Starts from the bytes of the first save, which still hold both records, and not from the
    // file just written, which holds none.
    auto payload = nlohmann::json::parse(saved.toStdString());
    auto &records = payload["declinedTranslations"];
    const auto titleRecord = std::ranges::find_if(records, [&](const nlohmann::json &record) {
        return record["textBlockID"] == title.toString(QUuid::WithoutBraces).toUpper().toStdString();
    });
    ASSERT_NE(titleRecord, records.end());
    (*titleRecord)["artboardID"] = "not an id";
    ASSERT_TRUE(writeFile(path("Declined.glimmet/Document.json"), QByteArray::fromStdString(payload.dump())));
    const auto damaged = GlimmetDocument::open(path("Declined.glimmet"));
    EXPECT_EQ(damaged->viewModel()->artboards().size(), 2u);
    // The title's record lost its artboard id and is dropped, which leaves the pair of the French
    // artboard and the subtitle.
    EXPECT_EQ(damaged->viewModel()->declinedTranslations().keys(), QList { std::pair(french, subtitle) });
    ASSERT_TRUE(damaged->readWarning());
    ASSERT_EQ(damaged->readWarning()->details.size(), 1);
    EXPECT_TRUE(damaged->readWarning()->details[0].startsWith(QStringLiteral("declinedTranslations[")))
        << damaged->readWarning()->details[0].toStdString();
}

// A save right after an edit of a base artboard, before the pause after which its
// variants follow, writes them as the edit leaves them: the file holds every variant in
// step with its base, and the document reads as saved, also once the pause is over.
TEST_F(DocumentTest, ASaveRightAfterABaseEditWritesItsVariantsInStep)
{
    // Time stands still until the test advances it, so the pause before variants follow cannot run
    // out by chance between an edit and the save.
    const auto scheduler = std::make_shared<ManualScheduler>();
    auto document = GlimmetDocument::makeNew({ scheduler, nullptr });
    auto &vm = *document->viewModel();
    VXArtboard::Init base;
    base.name = QStringLiteral("Home");
    base.size = { 1.5075f, 3.2775f };
    base.textBlocks = { VXTextBlock::makeDefault(QStringLiteral("title"), 0, QStringLiteral("Hello")) };
    auto home = VXArtboard::make(base);
    VXArtboard::Init german = base;
    german.id = QUuid::createUuid();
    german.parentID = home->id();
    german.variation = VXVariation { VXVariationKind::language, QStringLiteral("de") };
    vm.setArtboards({ home, VXArtboard::make(german) });
    VariantWrites(vm).startVariantPropagation();
    // Lets work that the setup may have scheduled run first, so that the package saved next is a
    // settled state and later differences come from the edits below.
    scheduler->advance(std::chrono::seconds(5));
    document->saveAs(path("Step.glimmet"));

    // The edits' own announcements; their propagation waits for its pause.
    home->setBackgroundStyle(VXArtboardBackgroundStyle::color(Color::rgba(1, 0, 0, 1)));
    home->setSpanDevicesEnabled(true);
    // Announces the edited artboard to whoever follows changes, which is what starts the pause.
    // The text is changed after it, so the save has to pick up an edit made while a propagation is
    // already waiting.
    vm.artboardChangeSubject().send(home->id());
    home->setString(QStringLiteral("Hi"), home->textBlocks().front().id);
    // Time has not moved since the edits, so the save itself has to bring the variant in step
    // before it writes.
    document->save();
    EXPECT_FALSE(document->isModified());

    const auto reopened = GlimmetDocument::open(path("Step.glimmet"));
    const auto &saved = reopened->viewModel()->artboards();
    ASSERT_EQ(saved.size(), 2u);
    // Finds the variant by its variation and not by its place in the list.
    const auto variant = saved[0]->variation() ? saved[0] : saved[1];
    EXPECT_EQ(variant->backgroundStyle(), VXArtboardBackgroundStyle::color(Color::rgba(1, 0, 0, 1)));
    EXPECT_TRUE(variant->spanDevicesEnabled());
    EXPECT_EQ(variant->textBlocks().front().string, QStringLiteral("Hi"));

    // Now the pause runs out. If the save had written the variant as it was before the edits, the
    // late propagation would change it here and the saved document would turn modified without a
    // new edit.
    scheduler->advance(std::chrono::seconds(5));
    EXPECT_FALSE(document->isModified()) << "nothing was left to follow after the save";
    const QByteArray bytes = readFile(path("Step.glimmet/Document.json"));
    document->save();
    EXPECT_EQ(readFile(path("Step.glimmet/Document.json")), bytes);
}

TEST_F(DocumentTest, OpeningAppliesTheFileSettings)
{
    AnalyticsLog analytics;
    // The locale is Canadian French, so a file that names no base language gets "fr": the locale
    // counts on opening as it does for a new document, again without the region.
    QLocale::setDefault(QLocale(QStringLiteral("fr_CA")));
    const auto minimal
        = GlimmetDocument::open(package(QStringLiteral("Min.glimmet"), R"({"schemaVersion":1,"artboards":[]})"));
    EXPECT_TRUE(minimal->viewModel()->artboards().empty());
    EXPECT_EQ(minimal->viewModel()->baseLanguageCode(), QStringLiteral("fr"));
    EXPECT_TRUE(minimal->appStoreMetadata()->entries().empty());
    EXPECT_FALSE(minimal->viewModel()->screenshotFolderBinding());
    EXPECT_TRUE(minimal->viewModel()->translationEngineByLanguage().isEmpty());
    // Opening sends no event, unlike making a new document, which sends "document_created".
    EXPECT_TRUE(analytics.events.isEmpty());

    // The code is trimmed first, so " en " is read as "en", and this becomes "en-US" as it does
    // for a new document.
    const auto english = GlimmetDocument::open(package(
        QStringLiteral("En.glimmet"), R"({"schemaVersion":1,"artboards":[],"baseLanguageCode":" en ","metadata":{}})"));
    EXPECT_EQ(english->viewModel()->baseLanguageCode(), QStringLiteral("en-US"));
    EXPECT_TRUE(english->appStoreMetadata()->entries().empty());
    // "iw" is the old code for Hebrew. It becomes "he", the underscore a hyphen and the region
    // upper case, which gives "he-IL".
    const auto hebrew = GlimmetDocument::open(
        package(QStringLiteral("He.glimmet"), R"({"schemaVersion":1,"artboards":[],"baseLanguageCode":"iw_il"})"));
    EXPECT_EQ(hebrew->viewModel()->baseLanguageCode(), QStringLiteral("he-IL"));

    // The languages of the file's language variants get their translation settings completed.
    const QByteArray variants = boardJSON("[1.5075,3.2775]") + ","
        + R"({"id":"11111111-1111-4111-8111-111111111111","name":"FR","position":[0,0,0],"size":[1.5075,3.2775],)"
          R"("background":{"color":{"hex":"#102030FF"}},"models":[],"textBlocks":[],"parentID":")"
        + boardID + R"(","variation":{"kind":"language","code":"fr-FR"}},)"
        + R"({"id":"22222222-2222-4222-8222-222222222222","name":"Fun","position":[0,0,0],"size":[1.5075,3.2775],)"
          R"("background":{"color":{"hex":"#102030FF"}},"models":[],"textBlocks":[],"parentID":")"
        + boardID + R"(","variation":{"kind":"tone","code":"playful"}})";
    const auto localized = GlimmetDocument::open(
        package(QStringLiteral("Fr.glimmet"), QByteArray(R"({"schemaVersion":1,"artboards":[)") + variants + "]}"));
    // The key is in lower case, "fr-fr", although the file writes "fr-FR".
    EXPECT_EQ(localized->viewModel()->translationEngineByLanguage().keys(), QList<QString> { QStringLiteral("fr-fr") });
}

TEST_F(DocumentTest, HalfDensityFilesAreScaledOnOpening)
{
    AnalyticsLog analytics;
    // At 400 pixels per metre a width of 3.015 is 1206 pixels. The document works at twice that
    // density, so each length is halved: 3.015 becomes 1.5075 and 6.555 becomes 3.2775, with the
    // same number of pixels as before.
    const auto document = GlimmetDocument::open(package(QStringLiteral("Half.glimmet"),
        QByteArray(R"({"schemaVersion":1,"pixelsPerMeter":400,"artboards":[)") + boardJSON("[3.015,6.555]") + "]}"));
    const Float2 size = document->viewModel()->artboards().at(0)->size();
    EXPECT_FLOAT_EQ(size.x, 1.5075f);
    EXPECT_FLOAT_EQ(size.y, 3.2775f);
    // The scaling changes the sizes, so the artboards are marked to be laid out again when the
    // document is shown.
    EXPECT_TRUE(document->viewModel()->layoutOnOpen());
    ASSERT_EQ(analytics.events.size(), 1);
    EXPECT_EQ(analytics.events[0].first, QStringLiteral("Document.ScaleRepaired"));
    EXPECT_EQ(analytics.events[0].second,
        (AppAnalytics::Properties { { QStringLiteral("artboards"), QStringLiteral("1") } }));
    // The repair belongs to opening: a document the user has not touched must not ask to be saved.
    EXPECT_FALSE(document->isModified());
}

TEST_F(DocumentTest, OneUnreadableElementIsLeftOutAndTheUserIsTold)
{
    // The two image blocks differ in one point that matters: the second has no "xPct", which makes
    // it unreadable. The first is complete and has to survive with its picture.
    const QByteArray blocks
        = R"(,"imageBlocks":[)"
          R"({"id":"11111111-1111-4111-8111-111111111111","role":"image1","index":0,"ref":{"type":"document","name":"a.png"},)"
          R"("xPct":50,"yPct":50,"scalePct":30,"opacity":100},)"
          R"({"id":"22222222-2222-4222-8222-222222222222","role":"image2","index":1,"ref":{"type":"document","name":"b.png"},)"
          R"("yPct":50,"scalePct":30,"opacity":100}])";
    const auto document = GlimmetDocument::open(package(QStringLiteral("Broken.glimmet"),
        QByteArray(R"({"schemaVersion":1,"artboards":[)") + boardJSON("[1.5075,3.2775]", blocks.constData()) + "]}",
        { { "a.png", "A" }, { "b.png", "B" } }));
    const auto &artboard = *document->viewModel()->artboards().at(0);
    ASSERT_EQ(artboard.imageBlocks().size(), 1u);
    EXPECT_EQ(readFile(artboard.imageBlocks()[0].ref.url()->toLocalFile()), QByteArray("A"));
    ASSERT_TRUE(document->readWarning());
    EXPECT_EQ(document->readWarning()->details.size(), 1);
    EXPECT_TRUE(document->readWarning()->message.contains(QStringLiteral("Broken")))
        << document->readWarning()->message.toStdString();
    // The warning is also put on the view model as an alert, which is where the user gets to see
    // it; the two carry the same title.
    ASSERT_TRUE(document->viewModel()->criticalAlert());
    EXPECT_EQ(document->viewModel()->criticalAlert()->title(), document->readWarning()->title);
}

TEST_F(DocumentTest, RefusedPackagesLeaveNothingBehind)
{
    // A schema version newer than the one known here is refused as a whole and not read as far as
    // possible. The package has an image, so a working copy begun too early would be found at the
    // end of the test.
    try {
        (void)GlimmetDocument::open(
            package(QStringLiteral("V2.glimmet"), R"({"schemaVersion":2,"artboards":[]})", { { "a.png", "A" } }));
        FAIL();
    } catch (const GlimmetDocumentError &error) {
        EXPECT_EQ(error.code(), GlimmetDocumentError::Code::fileReadCorruptFile);
    }
    // This one fails later, in decoding, because "artboards" is missing. It raises a different
    // kind of error but has to leave as little behind.
    EXPECT_THROW((void)GlimmetDocument::open(package(QStringLiteral("Bad.glimmet"), R"({"schemaVersion":1})")),
        JsonDecodingError);
    EXPECT_TRUE(workingCopies().isEmpty());
}

TEST_F(DocumentTest, TheWorkingCopyIsPrivateAndGoesWhenTheDocumentCloses)
{
    // A second "models" key that takes the place of the empty list in boardJSON(), with one device
    // whose screen is the package's shot.png.
    const QByteArray screen
        = R"(,"models":[{"id":"11111111-1111-4111-8111-111111111111","assetName":"iPhone16",)"
          R"("deviceStyle":"clay","clayColorHex":"#CCCCCCFF","rotationEuler":[0,0,0],"scale":[1,1,1],)"
          R"("positionOffset":[0,0,0],"screenImageFilename":"shot.png"}])";
    const QString packagePath = package(QStringLiteral("Shots.glimmet"),
        QByteArray(R"({"schemaVersion":1,"artboards":[)") + boardJSON("[1.5075,3.2775]", screen.constData()) + "]}",
        { { "shot.png", "SHOT" } });
    auto document = GlimmetDocument::open(packagePath);
    // The screen's URL leads to the document's own copy of the image, so the folder of the working
    // copy can be found from it.
    const QString copy = document->viewModel()->artboards()[0]->models()[0]->screenImageURL()->toLocalFile();
    const QString folder = QFileInfo(copy).absolutePath();
    struct stat info {
    };
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    // Read, write and search for the owner and nothing for others: the images of a document are
    // not for other users of the machine.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(readFile(copy), QByteArray("SHOT"));

    // Closing removes the folder at once, while the document object still exists. Destroying the
    // object afterwards has to cope with the folder being gone and must not bring one back.
    document->close();
    EXPECT_FALSE(QFileInfo::exists(folder));
    document.reset();
    EXPECT_TRUE(workingCopies().isEmpty());
}

TEST_F(DocumentTest, ASaveThatCannotReadAnImageFailsAndKeepsThePreviousPackage)
{
    // A document made in memory goes on reading its images from where they were, also after it has
    // been saved. That is what lets a removed photo.jpg make the next save fail.
    auto document = richDocument();
    document->saveAs(path("Keep.glimmet"));
    const QStringList before = tree(path("Keep.glimmet"));
    const QByteArray json = readFile(path("Keep.glimmet/Document.json"));

    QFile::remove(path("photo.jpg"));
    // Gives the save something new to write, so that the unchanged JSON at the end shows that
    // nothing of the failed save reached the package.
    document->viewModel()->artboards()[0]->setName(QStringLiteral("Changed"));
    try {
        document->save();
        FAIL() << "saved without the photo";
    } catch (const GlimmetDocumentError &error) {
        EXPECT_EQ(error.code(), GlimmetDocumentError::Code::imageUnreadable);
        EXPECT_TRUE(error.description().contains(QStringLiteral("photo.jpg")));
    }
    // The edit is not in the file, so the document must still count as modified. The comparison of
    // the trees also finds temporary files left inside the package.
    EXPECT_TRUE(document->isModified());
    EXPECT_EQ(tree(path("Keep.glimmet")), before);
    EXPECT_EQ(readFile(path("Keep.glimmet/Document.json")), json);
}

TEST_F(DocumentTest, PreviewsGoIntoQuickLookOnlyWhenPresent)
{
    std::shared_ptr<FakePreviews> previews;
    // The factory is replaced before a document is made, as it is called while one is being made.
    // `previews` then points to the fake of the document made last: first that of the new
    // document, later that of the opened one.
    const ScopedServices<CanvasServices> services([&](CanvasServices &canvas) {
        canvas.makeDocumentPreviews = [&](ArtboardImageStore *) {
            previews = std::make_shared<FakePreviews>();
            return previews;
        };
    });
    auto document = GlimmetDocument::makeNew();
    ASSERT_TRUE(previews);
    EXPECT_EQ(previews->document.lock(), document);
    EXPECT_EQ(previews->observing, 1);

    previews->thumbnail = QByteArray("PNG");
    document->saveAs(path("Thumb.glimmet"));
    // With a thumbnail alone, the folder holds that one file and no empty Preview.pdf.
    EXPECT_EQ(tree(path("Thumb.glimmet/QuickLook")), QStringList { QStringLiteral("Thumbnail.png") });

    previews->preview = QByteArray("PDF");
    document->save();
    EXPECT_EQ(tree(path("Thumb.glimmet/QuickLook")),
        (QStringList { QStringLiteral("Preview.pdf"), QStringLiteral("Thumbnail.png") }));

    // Opening makes a second fake, and the previews found in the package are offered to that one.
    auto opened = GlimmetDocument::open(path("Thumb.glimmet"));
    ASSERT_TRUE(previews->adopted);
    EXPECT_EQ(previews->adopted->thumbnailPNG, QByteArray("PNG"));
    EXPECT_EQ(previews->adopted->previewPDF, QByteArray("PDF"));

    // With nothing to show, the save removes the folder that the earlier save had written and does
    // not carry the old pictures on.
    previews->thumbnail.reset();
    previews->preview.reset();
    opened->save();
    EXPECT_FALSE(QFileInfo::exists(path("Thumb.glimmet/QuickLook")));
}

TEST_F(DocumentTest, MetadataChangesAreDocumentChangesWhileTheDocumentLives)
{
    auto document = GlimmetDocument::makeNew();
    const std::shared_ptr<AppStoreMetadataStoring> store = document->appStoreMetadata();
    int changes = 0;
    Cancellable watch = document->objectWillChange().subscribe([&](bool) { ++changes; });
    // Replacing all texts is one change of the document, however many entries it touches, so the
    // count has to be exactly one.
    store->replaceAll(
        { { AppStoreMetadataStoring::baseKey, { QStringLiteral("d"), QStringLiteral("p"), QStringLiteral("w") } } });
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(document->isModified());

    watch.cancel();
    // The test still holds the store, so the store lives on after the document. A subscription the
    // document had left behind would be called by the next change and would show in the subscriber
    // count.
    document.reset();
    // The store outlives the document without keeping it or reaching it.
    store->replaceAll({});
    EXPECT_EQ(store->objectWillChange().subscriberCount(), 0u);
}

TEST(GlimmetDocumentMenus, SaveItemsAreDisabledWhileASheetIsAttached)
{
    // `sheet` tells whether a sheet is attached, `platform` what the platform would answer on its
    // own, and `expected` the combined result.
    struct Case {
        const char *action;
        bool sheet;
        bool platform;
        bool expected;
    };
    // With a sheet, the save, rename and move actions are refused although the platform allows
    // them. Closing and an action without a name keep the platform's answer, as does saving
    // without a sheet. A refusal by the platform stays one in both rows that have it.
    const Case cases[] = {
        { "saveDocument:", true, true, false },
        { "saveDocumentAs:", true, true, false },
        { "renameDocument:", true, true, false },
        { "moveDocument:", true, true, false },
        { "performClose:", true, true, true },
        { "saveDocument:", false, true, true },
        { "saveDocument:", false, false, false },
        { "", true, true, true },
        { "revertDocumentToSaved:", true, false, false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            GlimmetDocument::sheetAwareValidateAction(QString::fromLatin1(c.action), c.sheet, c.platform), c.expected)
            << c.action << " sheet=" << c.sheet;
}

// The identifier of the i-th board of plainBoardsPayload().
QString plainBoardID(int i)
{
    // The number is padded to twelve decimal digits, so board 3 gets
    // 00000000-0000-4000-8000-000000000003, a valid id that a test can work out again from the
    // index.
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
}

// A payload of `count` plain boards, "Board 0" to "Board <count - 1>".
QByteArray plainBoardsPayload(int count)
{
    QList<QByteArray> boards;
    for (int i = 0; i < count; ++i) {
        // Boards stand two metres apart and are 1.5075 wide, so they do not overlap: board 3 is at
        // x = 6. The background #102030FF is used again by a test that sets a colour back to what
        // the file holds.
        boards.append(QByteArray(R"({"id":")") + plainBoardID(i).toUtf8() + R"(","name":"Board )"
            + QByteArray::number(i) + R"(","position":[)" + QByteArray::number(2 * i)
            + R"(,0,0],"size":[1.5075,3.2775],"background":{"color":{"hex":"#102030FF"}},)"
              R"("models":[],"textBlocks":[]})");
    }
    return QByteArray(R"({"schemaVersion":1,"artboards":[)") + boards.join(',') + "]}";
}

// A document of 11 or more artboards installs them in batches; a save before the last
// batch still saves every one of them.
TEST_F(DocumentTest, SavingWhileArtboardsStillLoadKeepsEveryArtboard)
{
    QStringList ids;
    for (int i = 0; i < 12; ++i)
        ids.append(plainBoardID(i));
    // Twelve boards are just above the eleven from which artboards are installed in batches.
    const QString packagePath = package(QStringLiteral("Many.glimmet"), plainBoardsPayload(12));
    const auto scheduler = std::make_shared<ManualScheduler>();
    auto document = GlimmetDocument::open(packagePath, VXCanvasViewModel::Services { scheduler, nullptr });
    ASSERT_TRUE(document->viewModel()->isLoading());
    // Runs what is due now without moving time on. Five of the twelve boards are installed after
    // it, and the other seven still wait.
    scheduler->runPending(); // the first batch
    ASSERT_EQ(document->viewModel()->artboards().size(), 5u);

    // The list on the view model has five boards at this moment. A save that wrote that list alone
    // would drop the other seven from the file, so the waiting ones have to be written too, in the
    // order of the file.
    document->save();
    const GlimmetFilePayload saved
        = GlimmetFilePayload::decoded(readFile(packagePath + QStringLiteral("/Document.json")));
    ASSERT_EQ(saved.artboards.size(), 12u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(saved.artboards[i].id, QUuid::fromString(ids[i])) << i;
    EXPECT_FALSE(document->isModified());

    // The last artboard installed so far, removed while loading, stays removed.
    VXCanvasViewModel::ArtboardList kept = document->viewModel()->artboards();
    // Takes out ids[4], the last of the five. The document has to tell a board that was removed
    // from one that has not arrived yet: twelve less one gives eleven.
    kept.pop_back();
    document->viewModel()->setArtboards(kept);
    document->save();
    const GlimmetFilePayload afterRemoval
        = GlimmetFilePayload::decoded(readFile(packagePath + QStringLiteral("/Document.json")));
    ASSERT_EQ(afterRemoval.artboards.size(), 11u);
    for (const VXArtboardSnapshot &record : afterRemoval.artboards)
        EXPECT_NE(record.id, QUuid::fromString(ids[4]));

    // Loading on, the document saves the same once every artboard is shown.
    scheduler->advance(std::chrono::seconds(1));
    ASSERT_FALSE(document->viewModel()->isLoading());
    ASSERT_EQ(document->viewModel()->artboards().size(), 11u);
    EXPECT_FALSE(document->isModified());
    document->close();
    // Moves time on after the close, so that work still scheduled for the document comes due while
    // the test is running.
    scheduler->advance(std::chrono::minutes(1));
}

// The state a document was opened in is its clean one also for edits made before anything
// asked about it, while its boards still load, and after a revert at that moment: each edit
// counts, taking it back is clean again, and the document prints as a fresh reading does.
TEST_F(DocumentTest, EditsMadeRightAfterOpeningCountAgainstTheStateOpened)
{
    const QString packagePath = package(QStringLiteral("Early.glimmet"), plainBoardsPayload(12));
    const auto scheduler = std::make_shared<ManualScheduler>();
    const VXCanvasViewModel::Services services { scheduler, nullptr };
    // The fresh reading that the others are compared with. It is not edited, and it shares the
    // scheduler, so its boards load along with theirs.
    auto reference = GlimmetDocument::open(packagePath, services);
    for (const bool revertFirst : { false, true }) {
        auto document = GlimmetDocument::open(packagePath, services);
        // Reverts before a single batch has run, so loading starts over and the clean state has to
        // be set a second time.
        if (revertFirst)
            document->revert();
        scheduler->runPending(); // the first batch
        const auto &viewModel = *document->viewModel();
        ASSERT_TRUE(viewModel.isLoading());
        ASSERT_EQ(viewModel.artboards().size(), 5u);
        // Board 2 is among the first five, and it is edited before anything has asked whether the
        // document is modified. The state to compare with must therefore come from the file and
        // not from the first question.
        const std::shared_ptr<VXArtboard> early = viewModel.artboards()[2];
        early->setName(QStringLiteral("Renamed early"));
        scheduler->advance(std::chrono::seconds(1));
        ASSERT_FALSE(viewModel.isLoading());
        ASSERT_EQ(viewModel.artboards().size(), 12u);
        EXPECT_TRUE(document->isModified()) << "revert first: " << revertFirst;
        // Back to the name the payload gives this board, so the document is equal to its file
        // again.
        early->setName(QStringLiteral("Board 2"));
        EXPECT_FALSE(document->isModified()) << "revert first: " << revertFirst;

        // Board 11 comes with the last batch, so an edit of a board that arrived late is checked
        // as well.
        const std::shared_ptr<VXArtboard> late = viewModel.artboards()[11];
        late->setBackgroundStyle(VXArtboardBackgroundStyle::color(Color::rgba(1, 0, 0)));
        EXPECT_TRUE(document->isModified()) << "revert first: " << revertFirst;
        EXPECT_NE(document->contentFingerprint(), reference->contentFingerprint());
        // The same colour as in the payload, read from its hex form so that the components are the
        // ones the file gives.
        late->setBackgroundStyle(VXArtboardBackgroundStyle::color(*Color::fromHex(u"#102030FF")));
        EXPECT_FALSE(document->isModified()) << "revert first: " << revertFirst;
        // Two missing fingerprints would compare equal, so the value is checked for being there
        // first.
        ASSERT_TRUE(document->contentFingerprint());
        EXPECT_EQ(document->contentFingerprint(), reference->contentFingerprint()) << "revert first: " << revertFirst;
        document->close();
    }
    reference->close();
    scheduler->advance(std::chrono::minutes(1));
}

TEST_F(DocumentTest, AWorkingCopyCutShortFailsTheSaveAndThePackageKeepsTheImage)
{
    // 64 KiB is sixteen times the limit of 4096 bytes set below, so the copy of this image is cut
    // short.
    const QByteArray full(64 * 1024, 'x');
    const QByteArray screen = R"(,"models":[{"id":"11111111-1111-4111-8111-111111111111","assetName":"iPhone16",)"
                              R"("instanceLabel":"Phone","deviceStyle":"clay","clayColorHex":"#CCCCCCFF",)"
                              R"("rotationEuler":[0,0,0],"scale":[1,1,1],"positionOffset":[0,0,0],)"
                              R"("screenImageFilename":"big.png"}])";
    const QString packagePath = package(QStringLiteral("Big.glimmet"),
        QByteArray(R"({"schemaVersion":1,"artboards":[)") + boardJSON("[1.5075,3.2775]", screen.constData()) + "]}",
        { { "big.png", full } });
    std::shared_ptr<GlimmetDocument> document;
    // The package was written before the limit applied; only the opening runs under it. Opening
    // succeeds all the same, and the incomplete copy is noticed when the document is saved.
    withFileSizeLimit(4096, [&] { document = GlimmetDocument::open(packagePath); });
    ASSERT_TRUE(document);

    try {
        // The limit is lifted again, so a refusal here comes from the copy and not from the
        // writing. If the save went through, it would replace the one whole image, in the package,
        // by its first part.
        document->save();
        FAIL() << "saved a working copy that was cut short";
    } catch (const GlimmetDocumentError &error) {
        EXPECT_EQ(error.code(), GlimmetDocumentError::Code::imageUnreadable);
        // The message names the file, the device and the artboard, so that the user can find the
        // image to replace.
        EXPECT_TRUE(error.description().contains(
            QStringLiteral("\u201Cbig.png\u201D of \u201CPhone\u201D on the artboard \u201CBoard\u201D")))
            << error.what();
    }
    EXPECT_EQ(readFile(packagePath + QStringLiteral("/Assets/big.png")), full);
}

TEST_F(DocumentTest, AValueThatCannotBeEncodedCountsAsAChangeAndFailsTheSave)
{
    auto document = richDocument();
    document->saveAs(path("Nan.glimmet"));
    const QStringList before = tree(path("Nan.glimmet"));
    const QByteArray json = readFile(path("Nan.glimmet/Document.json"));

    // The setters refuse such values, the device's as the artboard's.
    const auto home = document->viewModel()->artboards()[0];
    // A refused value leaves the old one in place, so the document stays equal to what was saved.
    home->setPosition({ 0, std::numeric_limits<float>::quiet_NaN(), 0 });
    home->models()[0]->setRotationEuler({ std::numeric_limits<float>::infinity(), 0, 0 });
    EXPECT_FALSE(document->isModified());

    // A device built whole still carries one.
    VXModelInstance::Properties spoilt;
    // Properties handed over at construction are not checked as the setters check theirs, which is
    // how an infinite scale gets into the document.
    spoilt.assetName = QStringLiteral("iPhone16");
    spoilt.instanceLabel = QStringLiteral("Spoilt");
    spoilt.scale = { 1, std::numeric_limits<float>::infinity(), 1 };
    // A copy of the list, but of shared pointers: the device added here is the same object the
    // artboard holds afterwards, so it can be mended through `models` later on.
    auto models = home->models();
    models.push_back(std::make_shared<VXModelInstance>(spoilt));
    home->setModels(models);
    bool modified = false;
    // JSON has no way to write infinity, so the comparison with the saved state cannot be made.
    // The question must still be answered, and with yes, since the document differs from its file.
    EXPECT_NO_THROW(modified = document->isModified());
    EXPECT_TRUE(modified);
    try {
        document->save();
        ADD_FAILURE() << "saved";
    } catch (const GlimmetDocumentError &error) {
        // The whole sentence is compared, because it has to name the package, the artboard, the
        // property and the device, and to say that the earlier version is unchanged.
        EXPECT_EQ(error.description().toStdString(),
            QStringLiteral(
                "The file \u201CNan.glimmet\u201D couldn\u2019t be saved (the artboard \u201CHome\u201D holds a number "
                "that is not finite: scale of the device \u201CSpoilt\u201D). The previously saved version "
                "is unchanged.")
                .toStdString());
    }
    EXPECT_EQ(tree(path("Nan.glimmet")), before);
    EXPECT_EQ(readFile(path("Nan.glimmet/Document.json")), json);

    // The document stays editable, and once the value is mended it saves.
    models.back()->setScale({ 1, 1, 1 });
    EXPECT_NO_THROW(document->save());
    EXPECT_FALSE(document->isModified());
    EXPECT_NE(readFile(path("Nan.glimmet/Document.json")).indexOf("Spoilt"), -1);
}

// Until previews are rendered, the ones a package came with are what it keeps.
TEST_F(DocumentTest, StoredPreviewsSurviveASave)
{
    const QString packagePath = package(QStringLiteral("Look.glimmet"), R"({"schemaVersion":1,"artboards":[]})");
    // Added by hand, as package() writes the JSON and the assets alone.
    writeFile(packagePath + QStringLiteral("/QuickLook/Thumbnail.png"), "PNG");
    writeFile(packagePath + QStringLiteral("/QuickLook/Preview.pdf"), "PDF");
    auto document = GlimmetDocument::open(packagePath);
    document->save();
    EXPECT_EQ(readFile(packagePath + QStringLiteral("/QuickLook/Thumbnail.png")), QByteArray("PNG"));
    EXPECT_EQ(readFile(packagePath + QStringLiteral("/QuickLook/Preview.pdf")), QByteArray("PDF"));

    // Without a renderer nothing shows a changed document: its save carries no older picture.
    document->viewModel()->setCustomTranslationInstructions(QStringLiteral("Short."));
    document->save();
    EXPECT_FALSE(QFileInfo::exists(packagePath + QStringLiteral("/QuickLook")));
}

TEST_F(DocumentTest, NumbersThatDoNotFitRefuseTheOpenAndAFailedRevertChangesNothing)
{
    // The first number, 1e39, fits a double but not a float, whose largest value is about 3.4e38.
    // The second, 1E+400, does not even fit a double, which ends at about 1.8e308. Both have to be
    // refused and not read as infinity.
    const QByteArray tooBig[] = {
        QByteArray(R"({"schemaVersion":1,"artboards":[)") + boardJSON("[1e39,3.2775]") + "]}",
        QByteArray(R"({"schemaVersion":1,"pixelsPerMeter":1E+400,"artboards":[]})"),
    };
    for (const QByteArray &json : tooBig) {
        try {
            (void)GlimmetDocument::open(package(QStringLiteral("Huge.glimmet"), json, { { "a.png", "A" } }));
            ADD_FAILURE() << "opened " << json.toStdString();
        } catch (const JsonDecodingError &error) {
            EXPECT_EQ(error.kind(), JsonDecodingError::Kind::dataCorrupted) << error.what();
        }
        // Both rounds use the same package name and carry an image, so a copy left behind by a
        // refused opening would be seen here.
        EXPECT_TRUE(workingCopies().isEmpty());
    }

    auto document = richDocument();
    document->saveAs(path("Revert.glimmet"));
    document->viewModel()->artboards()[0]->setName(QStringLiteral("Edited"));
    // Both are kept from before the revert. Afterwards they must still be the same objects, which
    // shows that the file is read completely before anything of the open document is replaced.
    const auto viewModel = document->viewModel();
    const auto artboards = viewModel->artboards();
    for (const QByteArray &json : tooBig) {
        writeFile(path("Revert.glimmet/Document.json"), json);
        // The package on disk now holds a number that cannot be read, so the revert fails, and the
        // unsaved name "Edited" has to survive it.
        EXPECT_THROW(document->revert(), JsonDecodingError);
        EXPECT_EQ(document->viewModel(), viewModel);
        EXPECT_EQ(viewModel->artboards(), artboards);
        EXPECT_EQ(artboards[0]->name(), QStringLiteral("Edited"));
        EXPECT_TRUE(document->isModified());
    }
    // The document is still whole, so saving it replaces the damaged JSON and the package opens
    // again.
    EXPECT_NO_THROW(document->save());
    EXPECT_EQ(
        GlimmetDocument::open(path("Revert.glimmet"))->viewModel()->artboards()[0]->name(), QStringLiteral("Edited"));
}

// Asking often is cheap: the document compares what it would save only after a change.
TEST_F(DocumentTest, ModifiedStateIsWorkedOutOnlyAfterAChange)
{
    std::shared_ptr<CountingMetadataStore> store;
    const ScopedServices<CanvasServices> services([&](CanvasServices &canvas) {
        // Keeps the store made last, which is the one of the document made next. The store has to
        // be in place before that document is made.
        canvas.makeAppStoreMetadataStore = [&] {
            store = std::make_shared<CountingMetadataStore>();
            return store;
        };
    });
    auto document = richDocument();
    document->saveAs(path("Count.glimmet"));
    ASSERT_TRUE(store);

    // Counted after the save, so the reads the save needed are not part of the comparison.
    const int reads = store->reads;
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(document->isModified());
    // Five questions and no further read: the answer is kept from the save until something
    // changes.
    EXPECT_EQ(store->reads, reads);

    const quint64 generation = document->changeGeneration();
    const auto &home = document->viewModel()->artboards()[0];
    home->setName(QStringLiteral("Renamed"));
    // The generation moves with the edit itself, before anyone asks whether the document is
    // modified.
    EXPECT_GT(document->changeGeneration(), generation);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(document->isModified());
    // At most once, however often it is asked: a rename need not read the texts at all.
    EXPECT_LE(store->reads, reads + 1);

    // Changed back, deep in a device, in the App Store texts: each is seen.
    home->setName(QStringLiteral("Home"));
    EXPECT_FALSE(document->isModified());
    // Kept so that exactly the same numbers can be put back; the document is clean again only if
    // they match what was saved.
    const Float3 scale = home->models()[0]->scale();
    home->models()[0]->setScale({ 2, 2, 2 });
    EXPECT_TRUE(document->isModified());
    home->models()[0]->setScale(scale);
    EXPECT_FALSE(document->isModified());
    store->setEntry(QStringLiteral("fr-FR"), { QStringLiteral("Plans"), {}, {} });
    EXPECT_TRUE(document->isModified());
    document->save();
    EXPECT_FALSE(document->isModified());
}

// A save keeps what it read of each board since its last change, and reads a board edited
// since anew: the saved state is the clean one, whichever boards were read before it.
TEST_F(DocumentTest, ASaveMakesCleanWhatItWroteWhetherOrNotABoardWasReadSinceItsEdit)
{
    auto document = richDocument();
    document->saveAs(path("Kept.glimmet"));
    const auto &home = document->viewModel()->artboards()[0];
    // In the first round the save meets a board that has not been read since its edit, in the
    // second one that isModified() has just read. Either way, the name written has to become the
    // clean one.
    for (const bool readBeforeSaving : { false, true }) {
        home->setName(readBeforeSaving ? QStringLiteral("Read") : QStringLiteral("Unread"));
        if (readBeforeSaving) {
            EXPECT_TRUE(document->isModified());
        }
        document->save();
        EXPECT_FALSE(document->isModified());
        // A copy, as the name changes in the next line and has to be put back after it.
        const QString saved = home->name();
        // "Home" was the clean name before the save. If the document still compared with it, it
        // would wrongly read as unmodified here.
        home->setName(QStringLiteral("Home"));
        EXPECT_TRUE(document->isModified()) << "the save holds " << qPrintable(saved);
        home->setName(saved);
        EXPECT_FALSE(document->isModified());
    }
}

// The picture generation moves for what a picture of the artboards can show: not for a
// rename, even of a board with a device, but for any other edit (one saved before it was read
// too), and for a rename of a screenshot without a sequence index, whose name orders its
// panorama's row.
TEST_F(DocumentTest, ThePictureGenerationMovesOnlyForWhatAPictureCanShow)
{
    auto document = richDocument();
    document->saveAs(path("Pictures.glimmet"));
    const auto &home = document->viewModel()->artboards()[0];
    ASSERT_FALSE(home->models().empty());
    struct Step {
        const char *name;
        std::function<void()> act;
        bool moves;
    };
    // The steps run in order and build on one another: the last renames depend on the sequence
    // index that the steps before them took away and gave back.
    const Step steps[] = {
        { "a rename", [&] { home->setName(QStringLiteral("Renamed")); }, false },
        { "a rename saved before it was read",
            [&] {
                home->setName(QStringLiteral("Home"));
                document->save();
            },
            false },
        { "a new background", [&] { home->setBackgroundStyle(VXArtboardBackgroundStyle::color(Color::rgba(1, 0, 0))); },
            true },
        { "a new background saved before it was read",
            [&] {
                home->setBackgroundStyle(VXArtboardBackgroundStyle::color(Color::rgba(0, 1, 0)));
                document->save();
            },
            true },
        { "a screenshot without a sequence index",
            [&] {
                home->setSizePresetID(QStringLiteral("app_store_iphone"));
                home->setSequenceIndex(std::nullopt);
            },
            true },
        { "its rename", [&] { home->setName(QStringLiteral("Screen")); }, true },
        { "a sequence index", [&] { home->setSequenceIndex(2); }, true },
        { "the rename of a screenshot in sequence", [&] { home->setName(QStringLiteral("Screen 2")); }, false },
    };
    for (const Step &step : steps) {
        const quint64 before = document->pictureGeneration();
        // Read before the step and compared after it. How far the generation moves does not
        // matter, so a step may count more than once.
        step.act();
        EXPECT_EQ(document->pictureGeneration() != before, step.moves) << step.name;
    }
}

// The content fingerprint is worked out again only for the parts changed since it was last
// asked: a change of any part a save writes moves it, taking the change back brings back the
// fingerprint it had, and it is the one a reading of the whole document gives.
TEST_F(DocumentTest, TheContentFingerprintFollowsEveryPartASaveWrites)
{
    auto document = richDocument();
    document->saveAs(path("Print.glimmet"));
    auto &vm = *document->viewModel();
    const VXCanvasViewModel::ArtboardList boards = vm.artboards();
    ASSERT_GE(boards.size(), 3u);
    // Shared pointers to the board and the device, so both stay valid while a row below takes
    // artboards out of the list.
    const auto last = boards.back();
    const QString lastName = last->name();
    const auto device = boards.front()->models().front();
    const Float3 scale = device->scale();
    const auto entries = document->appStoreMetadata()->entries();
    const auto instructions = vm.customTranslationInstructions();
    // The same boards in another order, and then all of them but the last: two changes that leave
    // each board as it was and that the parts kept per board would not show.
    VXCanvasViewModel::ArtboardList reversed(boards.rbegin(), boards.rend());
    VXCanvasViewModel::ArtboardList fewer(boards.begin(), std::prev(boards.end()));
    const auto original = document->contentFingerprint();
    // Without a value at the start, the comparisons in the loop would say nothing.
    ASSERT_TRUE(original);

    struct Row {
        const char *part;
        std::function<void()> change;
        std::function<void()> back;
    };
    // Each row undoes its own change, so the next one starts from the saved state again and a
    // failure points to one part.
    const Row rows[] = {
        { "the last artboard's name", [&] { last->setName(QStringLiteral("Renamed")); },
            [&] { last->setName(lastName); } },
        { "a device of the first artboard",
            [&] {
                device->setScale({ 2, 2, 2 });
            },
            [&] { device->setScale(scale); } },
        { "the artboards' order", [&] { vm.setArtboards(reversed); }, [&] { vm.setArtboards(boards); } },
        { "the list of artboards", [&] { vm.setArtboards(fewer); }, [&] { vm.setArtboards(boards); } },
        { "the App Store texts",
            [&] {
                document->appStoreMetadata()->setEntry(QStringLiteral("fr-FR"), { QStringLiteral("Plans"), {}, {} });
            },
            [&] { document->appStoreMetadata()->replaceAll(entries); } },
        { "the translation instructions", [&] { vm.setCustomTranslationInstructions(QStringLiteral("Short.")); },
            [&] { vm.setCustomTranslationInstructions(instructions); } },
    };
    for (const Row &row : rows) {
        row.change();
        const auto changed = document->contentFingerprint();
        // Being there is checked as well, since a missing fingerprint would also differ from the
        // original.
        EXPECT_TRUE(changed && changed != original) << row.part;
        EXPECT_TRUE(document->isModified()) << row.part;
        // Asked a second time without a change in between, it has to be the same.
        EXPECT_EQ(document->contentFingerprint(), changed) << row.part;
        row.back();
        EXPECT_EQ(document->contentFingerprint(), original) << row.part;
        EXPECT_FALSE(document->isModified()) << row.part;
    }

    // A save reads the document whole.
    last->setName(QStringLiteral("Saved"));
    // Worked out from the changed board and the parts kept from before. The save then reads
    // everything, and the two have to agree; a part kept too long would show as a difference.
    const auto edited = document->contentFingerprint();
    document->save();
    EXPECT_EQ(document->contentFingerprint(), edited);

    // A value that cannot be encoded leaves none until it is mended.
    VXModelInstance::Properties spoilt;
    spoilt.assetName = QStringLiteral("iPhone16");
    spoilt.scale = { 1, std::numeric_limits<float>::infinity(), 1 };
    auto models = last->models();
    models.push_back(std::make_shared<VXModelInstance>(spoilt));
    last->setModels(models);
    // The infinite scale cannot be written, so there is no fingerprint at all and not one for a
    // part of the document.
    EXPECT_FALSE(document->contentFingerprint());
    models.back()->setScale({ 1, 1, 1 });
    EXPECT_TRUE(document->contentFingerprint());
}

TEST_F(DocumentTest, AbsurdDensitiesOpenUnscaled)
{
    AnalyticsLog analytics;
    // Extremes in both directions: 3.4e38 is close to the largest float, 1e-30 is almost nothing,
    // and 25600 is an ordinary number that is still refused as a density.
    for (const char *density : { "1e30", "1e-30", "3.4e38", "25600" }) {
        SCOPED_TRACE(density);
        const auto document = GlimmetDocument::open(package(QStringLiteral("Dense.glimmet"),
            QByteArray(R"({"schemaVersion":1,"pixelsPerMeter":)") + density + R"(,"artboards":[)"
                + boardJSON("[1.5075,3.2775]") + "]}"));
        const Float2 size = document->viewModel()->artboards().at(0)->size();
        // Compared exactly and not to a tolerance as after a real scaling: the size must not have
        // been multiplied at all. There is no event and no new layout either.
        EXPECT_EQ(size.x, 1.5075f);
        EXPECT_EQ(size.y, 3.2775f);
        EXPECT_FALSE(document->viewModel()->layoutOnOpen());
        EXPECT_FALSE(document->isModified());
    }
    EXPECT_TRUE(analytics.events.isEmpty());
}

// A package written by the format's own rules (fixtures/Reference.glimmet) is saved back
// byte for byte: keys in declaration order, whole numbers without a fraction.
TEST_F(DocumentTest, AReferencePackageSavedRightAfterOpeningIsByteIdentical)
{
    const QString fixture = qEnvironmentVariable("GLIMMET_TEST_DATA") + QStringLiteral("/fixtures/Reference.glimmet");
    const QByteArray expected = readFile(fixture + QStringLiteral("/Document.json"));
    // A wrong or missing data folder would give empty bytes, so this stops the test there before
    // the comparison.
    ASSERT_FALSE(expected.isEmpty());
    auto document = GlimmetDocument::open(fixture);
    EXPECT_FALSE(document->readWarning());
    EXPECT_FALSE(document->isModified());
    document->saveAs(path("Copy.glimmet"));
    const QByteArray saved = readFile(path("Copy.glimmet/Document.json"));
    EXPECT_EQ(saved.toStdString(), expected.toStdString());
    // The images have to arrive under the names they had, since the JSON refers to them by name.
    EXPECT_EQ(assetFiles(path("Copy.glimmet")), assetFiles(fixture));
}

TEST_F(DocumentTest, ImagesKeptByNameLiveInTheWorkingCopyAndGoIntoTheSavedPackage)
{
    auto document = GlimmetDocument::makeNew();
    // Only plain file names name an image of the document; nothing is written for others.
    for (const char *name : { "", ".", "..", "../x.png", "a/b.png", "a\\b.png", "/tmp/x.png" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(document->importAsset(QString::fromUtf8(name), "BYTES"), std::nullopt);
        EXPECT_EQ(document->assetURL(QString::fromUtf8(name)), std::nullopt);
    }
    EXPECT_TRUE(workingCopies().isEmpty());

    // An untitled document gets its private working copy with the first image.
    EXPECT_EQ(document->importAsset(QStringLiteral("pic.png"), "PIC"), QStringLiteral("pic.png"));
    ASSERT_EQ(workingCopies().size(), 1);
    const auto url = document->assetURL(QStringLiteral("pic.png"));
    ASSERT_TRUE(url);
    EXPECT_EQ(readFile(url->toLocalFile()), QByteArray("PIC"));
    struct stat info {
    };
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(url->toLocalFile()).absolutePath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The same bytes again reuse the file; different ones never replace it.
    EXPECT_EQ(document->importAsset(QStringLiteral("pic.png"), "PIC"), QStringLiteral("pic.png"));
    // The name is taken by other bytes, so the new image becomes pic-2.png and artboards that
    // refer to pic.png keep their picture.
    EXPECT_EQ(document->importAsset(QStringLiteral("pic.png"), "OTHER"), QStringLiteral("pic-2.png"));
    EXPECT_EQ(readFile(url->toLocalFile()), QByteArray("PIC"));
    EXPECT_EQ(document->assetURL(QStringLiteral("missing.png")), std::nullopt);

    VXArtboard::Init init;
    init.name = QStringLiteral("Board");
    init.size = { 1.5075f, 3.2775f };
    // Both references go by name alone. One belongs to a background and one to an image block, so
    // that the save has to find the files in the working copy for either kind.
    init.backgroundStyle
        = VXArtboardBackgroundStyle::image(ImageRef::document(QStringLiteral("pic.png")), FillMode::fill);
    VXImageBlock layer;
    layer.role = QStringLiteral("Logo");
    layer.ref = ImageRef::document(QStringLiteral("pic-2.png"));
    init.imageBlocks = { layer };
    document->viewModel()->setArtboards({ VXArtboard::make(init) });
    document->saveAs(path("Named.glimmet"));
    EXPECT_EQ(assetFiles(path("Named.glimmet")),
        (std::map<QString, QByteArray> { { "pic.png", "PIC" }, { "pic-2.png", "OTHER" } }));

    const auto reopened = GlimmetDocument::open(path("Named.glimmet"));
    const auto &board = reopened->viewModel()->artboards().at(0);
    // After reopening, the names have become URLs of files in the new working copy, and assetURL()
    // leads to the same file as the image block does.
    ASSERT_TRUE(board->imageBlocks().at(0).ref.url());
    EXPECT_EQ(readFile(board->imageBlocks().at(0).ref.url()->toLocalFile()), QByteArray("OTHER"));
    ASSERT_TRUE(board->backgroundStyle().asImage());
    EXPECT_EQ(readFile(board->backgroundStyle().asImage()->ref.url()->toLocalFile()), QByteArray("PIC"));
    EXPECT_EQ(reopened->assetURL(QStringLiteral("pic-2.png"))->toLocalFile(),
        board->imageBlocks().at(0).ref.url()->toLocalFile());
}
