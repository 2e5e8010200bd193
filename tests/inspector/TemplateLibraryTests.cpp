/*
 * Checks the inspector's template library from the controller's filters and apply commands,
 * through the section widget that loads and lists a catalog, down to the lookup and tile behind
 * its thumbnails. The fixture opens a document, selects its first artboard and prepares two
 * templates, so an apply has a target. Deferred work lands during turn(), so checks on the
 * document or a tile usually follow one. Services are injected as callbacks or temporary folders,
 * whereas the shared template loader outlives a test and must be emptied by the one that fills it.
 */
#include "canvas/export/FileManagerRevealing.h"
#include "inspector/templates/TemplateLibraryController.h"
#include "inspector/templates/TemplateThumbnailLookup.h"
#include "inspector/templates/ui/TemplateLibrarySection.h"
#include "inspector/templates/ui/TemplateThumbItem.h"
#include "model/templates/GlimmetTemplateLoader.h"
#include "templates/CatalogThumbnails.h"
#include "templates/ThumbnailCache.h"
#include "tests/canvas/undo/UndoTestSupport.h"
#include "tests/support/ScopedServices.h"
#include "tests/support/TextStyleExpectations.h"
#include "ui/UiServices.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

struct RecordingFileManager : FileManagerRevealing {
    QStringList opened;
    void revealFile(const QString &) override { }
    void openFolder(const QString &path) override { opened << path; }
};

// Returns a template with one device and a default background. The label repeats the id, and the
// source stays unset unless the caller names one, which is how the catalog gets both a sourceless
// and a user template.
VXTemplate libraryTemplate(const char *id, std::optional<TemplateSource> source = std::nullopt)
{
    VXTemplate templ;
    templ.id = QString::fromLatin1(id);
    templ.label = templ.id;
    templ.source = source;
    templ.backgroundStyle = VXBackgroundStyle {};
    VXModelSpec device;
    device.assetName = QStringLiteral("iPhone16Pro");
    device.positionOffset = std::vector<float> { 0.1f, -0.2f, 0 };
    device.rotationEulerDeg = std::vector<float> { 0, 20, 0 };
    templ.models = { device };
    return templ;
}

class TemplateLibraryTest : public UndoTest
{
public:
    void SetUp() override
    {
        openFixture();
        viewModel->assignSelection({ VXSelection::artboard(at(0)->id()) });
        catalog.templates = { libraryTemplate("calm"), libraryTemplate("mine", TemplateSource::user) };
    }
    VXTemplateCatalog catalog;
    ScopedServices<UiServices> ui { UiServices { .scheduler = scheduler, .reduceMotion = [] { return true; } } };
};

} // namespace

TEST_F(TemplateLibraryTest, TheBoxSaysWhyNothingShowsUnderItsFilters)
{
    using State = TemplateLibraryController::State;
    TemplateLibraryController library(viewModel, coordinator);
    EXPECT_EQ(library.state(), State::noTemplates);
    library.setCatalog(catalog);
    EXPECT_EQ(library.state(), State::list);
    // Standalone templates show only under "All" devices.
    library.setDeviceType(DeviceTypeFilter::ipad);
    // The catalog still holds two templates here, but neither is listed for iPad, so the state and
    // its title name the device.
    EXPECT_EQ(library.state(), State::noneForDevice);
    EXPECT_EQ(library.noneForDeviceTitle(), "No iPad templates, yet");
    library.setSourceFilter(TemplateSourceFilter::myTemplates);
    // With both filters set the source filter decides the message: "mine" is a user template that
    // the iPad filter hides, yet the state is buildYourLibrary and not noneForDevice.
    EXPECT_EQ(library.state(), State::buildYourLibrary);
    // A shared preset chooses the device filter; none leaves it.
    library.sharedSizePresetChanged(QStringLiteral("app_store_iphone"));
    EXPECT_EQ(library.deviceType(), DeviceTypeFilter::iphone);
    library.sharedSizePresetChanged(std::nullopt);
    EXPECT_EQ(library.deviceType(), DeviceTypeFilter::iphone);
    EXPECT_NE(library.tileAspectRatio(2.0), 2.0) << "the tiles take the device's preset shape";
    library.setDeviceType(DeviceTypeFilter::all);
    // The argument is the fallback ratio, given back unchanged when no device is filtered for, so
    // 2.0 in means 2.0 out.
    EXPECT_EQ(library.tileAspectRatio(2.0), 2.0);
}

TEST_F(TemplateLibraryTest, ATileAppliesTheTemplateAndTheMenuOnlyItsDevicePlacement)
{
    TemplateLibraryController library(viewModel, coordinator);
    library.setCatalog(catalog);
    const auto before = DocumentState::of(*viewModel);
    library.applyDeviceTransforms(QStringLiteral("calm"));
    turn();
    EXPECT_EQ(coordinator->undoActionName(), "Apply Device Transforms");
    coordinator->undo();
    turn();
    EXPECT_DOCUMENT(*viewModel, before);
    library.applyTemplate(QStringLiteral("calm"));
    turn();
    EXPECT_EQ(coordinator->undoActionName(), "Apply Template");
    coordinator->undo();
    turn();
    EXPECT_DOCUMENT(*viewModel, before);
    library.applyTemplate(QStringLiteral("missing"));
    turn();
    // Both earlier steps are undone, so a coordinator with nothing to undo shows that the unknown
    // id recorded no step.
    EXPECT_FALSE(coordinator->canUndo());
}

// A user template whose "Assets" folder is a link, or holds one, would bring a file from
// elsewhere into the artboard: applying it says why and changes nothing, as for an agent.
TEST_F(TemplateLibraryTest, ATemplateThatBringsFilesFromOutsideItsPackageIsRefusedWithAnAlert)
{
    QTemporaryDir root;
    const QString package = root.filePath("Mine.glimmet");
    ASSERT_TRUE(QDir().mkpath(package + "/Assets"));
    QFile outside(root.filePath("outside.png"));
    // Opening for writing and closing creates an empty file, which gives the link below an
    // existing target.
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    ASSERT_TRUE(QFile::link(root.path(), package + "/Linked"));
    ASSERT_TRUE(QFile::link(root.filePath("outside.png"), package + "/Assets/bg.png"));
    GlimmetTemplateLoader &loader = GlimmetTemplateLoader::shared();
    // Replaces the shared loader's records with a single one for "mine", built from the artboard
    // at index 2 and pointing at the given assets folder.
    const auto useAssets = [&](const QString &folder) {
        loader.setRecords({ { "mine", { VXArtboardSnapshot::from(*at(2)), {}, folder } } });
    };
    TemplateLibraryController library(viewModel, coordinator);
    library.setCatalog(catalog);
    const auto before = DocumentState::of(*viewModel);

    for (const QString &folder : { package + "/Linked", package + "/Assets" }) {
        SCOPED_TRACE(folder.toStdString());
        useAssets(folder);
        library.applyTemplate(QStringLiteral("mine"));
        turn();
        ASSERT_TRUE(viewModel->criticalAlert());
        EXPECT_EQ(viewModel->criticalAlert()->title(), "This template can\u2019t be applied");
        EXPECT_EQ(viewModel->criticalAlert()->message(),
            "Its Assets folder is a link, or holds links or other files that are not its own pictures, so nothing "
            "from outside the template is brought in. Copy the pictures into the template\u2019s Assets folder and "
            "apply it again.");
        EXPECT_DOCUMENT(*viewModel, before);
        EXPECT_FALSE(coordinator->canUndo());
        // Clearing the alert makes the next round prove its own refusal; a leftover from the first
        // folder would satisfy the check otherwise.
        viewModel->setCriticalAlert(std::nullopt);
    }

    // Its own pictures only: it applies.
    ASSERT_TRUE(QFile::remove(package + "/Assets/bg.png"));
    QFile own(package + "/Assets/bg.png");
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.close();
    library.applyTemplate(QStringLiteral("mine"));
    turn();
    EXPECT_FALSE(viewModel->criticalAlert());
    EXPECT_EQ(coordinator->undoActionName(), "Apply Template");
    // The catalog entry names iPhone16Pro, so a different device on the artboard means the result
    // was not taken from that entry.
    EXPECT_EQ(at(0)->models().front()->assetName(), "iPhone18ProMax");
    // The loader is shared by the whole process, so the record must not stay for later tests.
    loader.setRecords({});
}

TEST_F(TemplateLibraryTest, TheSectionListsTilesAndOpensTheTemplatesFolder)
{
    auto files = std::make_shared<RecordingFileManager>();
    TemplateLibrarySection::Services services;
    services.fileManager = files;
    // The templates arrive when the reading off the main thread is done, after any turn.
    std::function<void(VXTemplateCatalog)> deliver;
    // Storing the callback instead of calling it holds the section in its loading state until the
    // test delivers a catalog by hand.
    services.load = [&](std::function<void(VXTemplateCatalog)> done) { deliver = std::move(done); };
    services.thumbnails = TemplateThumbnailLookup::Services {};
    TemplateLibrarySection section(viewModel, coordinator, std::nullopt, 0.5, services);
    EXPECT_EQ(section.stateLabel()->text(), "Loading templates...") << "the templates load on a later turn";
    section.resize(300, 400);
    section.show();
    // Layout must have run before positions are read. This processes Qt's events without
    // delivering the catalog, so the spinner is still up.
    QApplication::processEvents();
    // The spinner stands before the message, on its line.
    auto *spinner = section.findChild<QWidget *>(QStringLiteral("inspector.templateSpinner"));
    ASSERT_TRUE(spinner && spinner->isVisible());
    const QRect spun(spinner->mapTo(&section, QPoint(0, 0)), spinner->size());
    const QRect said(section.stateLabel()->mapTo(&section, QPoint(0, 0)), section.stateLabel()->size());
    EXPECT_LE(spun.right(), said.left());
    EXPECT_LE(std::abs(spun.center().y() - said.center().y()), 1);
    turn();
    ASSERT_TRUE(deliver);
    EXPECT_EQ(section.stateLabel()->text(), "Loading templates...");
    EXPECT_FALSE(section.findChild<QToolButton *>(QStringLiteral("inspector.template.calm")));
    deliver(catalog);
    EXPECT_TRUE(section.findChild<QToolButton *>(QStringLiteral("inspector.template.calm")));
    EXPECT_TRUE(section.findChild<QToolButton *>(QStringLiteral("inspector.template.mine")));
    EXPECT_TRUE(section.stateLabel()->isHidden());
    // The groups are headed in the subheadline size, in the secondary colour.
    const auto titles = section.findChildren<QLabel *>(QStringLiteral("inspector.templateSetTitle"));
    ASSERT_FALSE(titles.isEmpty());
    for (const QLabel *title : titles)
        EXPECT_TRUE(hasTextStyle(title, { "inspector.templateSetTitle", TextStyles::Style::subheadline, true }))
            << title->text().toStdString();
    auto *folder = section.findChild<QPushButton *>(QStringLiteral("inspector.templatesFolder"));
    ASSERT_TRUE(folder);
    folder->click();
    ASSERT_EQ(files->opened.size(), 1);
    EXPECT_TRUE(files->opened.front().endsWith("Glimmet/Templates"));
    EXPECT_EQ(folder->toolTip(), files->opened.front()) << "the hint shows the folder";
}

TEST(TemplateThumbnailLookupTest, APictureIsMemoisedAndAMissingOneIsQueuedOnlyWhenItCanBeRendered)
{
    QImage red(8, 12, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The three outcomes of a lookup: a found picture queues nothing, even if it could be
    // rendered; a missing one that can be rendered is queued once and reported as generating; a
    // missing one that cannot is neither. The ids differ per row because the memo is static and
    // keyed by id.
    const struct {
        const char *id;
        bool found;
        bool renderable;
        bool generating;
        bool queued;
    } cases[] = {
        { "lookup.found", true, true, false, false },
        { "lookup.renderable", false, true, true, true },
        { "lookup.placeholder", false, false, false, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        QStringList queued;
        TemplateThumbnailLookup::Services services;
        services.find = [&](const QString &) { return c.found ? std::optional(red) : std::nullopt; };
        services.canRender = [&](const QString &) { return c.renderable; };
        services.enqueue = [&](const QString &id) { queued << id; };
        const auto result = TemplateThumbnailLookup::load(QLatin1String(c.id), services);
        EXPECT_EQ(result.image.has_value(), c.found);
        EXPECT_EQ(result.generating, c.generating);
        EXPECT_EQ(queued.size(), c.queued ? 1 : 0);
        // A miss must not be memoised, or a picture rendered later could stay hidden behind it.
        EXPECT_EQ(TemplateThumbnailLookup::memoised(QLatin1String(c.id)).has_value(), c.found);
    }
}

// A tile shows the picture that ships with a template before one rendered for it, and the
// render where nothing (readable) ships; the new-document chooser's lookup keeps preferring
// the render.
TEST_F(TemplateLibraryTest, ATileShowsTheShippedPictureBeforeARender)
{
    QTemporaryDir root;
    const QString shippedFolder = root.filePath(QStringLiteral("Thumbnails"));
    ASSERT_TRUE(QDir().mkpath(shippedFolder));
    ThumbnailCache cache { root.filePath(QStringLiteral("TemplateCache")) };
    GlimmetTemplateLoader versions;
    const QColor shipped(Qt::blue), rendered(Qt::red);
    const struct {
        const char *id;
        bool ships;
        bool shippedDecodes;
        bool renderedNow;
        std::optional<QColor> shown;
    } cases[] = {
        { "tile.both", true, true, true, shipped },
        { "tile.shippedOnly", true, true, false, shipped },
        { "tile.renderedOnly", false, false, true, rendered },
        { "tile.brokenShipped", true, false, true, rendered },
    };
    QHash<QString, QString> fingerprints;
    // Fingerprints are set before the first store, because a render is filed under its template's
    // fingerprint and the tile's lookup, given the same loader, has to ask for the same value.
    for (const auto &c : cases)
        fingerprints.insert(QLatin1String(c.id), QStringLiteral("0123456789abcdef"));
    versions.setRecords({}, fingerprints);
    QWidget window;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        const QString id = QLatin1String(c.id);
        QImage picture(40, 80, QImage::Format_RGB32);
        if (c.ships) {
            const QString path = shippedFolder + u'/' + id + QStringLiteral(".png");
            if (c.shippedDecodes) {
                picture.fill(shipped);
                ASSERT_TRUE(picture.save(path, "PNG"));
            } else {
                QFile broken(path);
                // The file starts like a PNG but holds no image, so it exists and yet fails to
                // decode; the tile then has to fall back to the render. The QFile closes at the
                // end of this block, before the tile reads the folder.
                ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
                broken.write("\x89PNG\r\n\x1a\nbroken");
            }
        }
        if (c.renderedNow) {
            picture.fill(rendered);
            cache.store(picture, id, versions.fingerprint(id));
        }
        // The window owns the tiles. It is declared after the cache and the loader, so it and its
        // tiles are destroyed before the services they look through.
        auto *tile = new TemplateThumbItem(
            id, 0.5, TemplateThumbnailLookup::Services::over(cache, versions, shippedFolder), &window);
        window.show();
        tile->show();
        turn();
        ASSERT_EQ(tile->image().has_value(), c.shown.has_value());
        if (c.shown) {
            EXPECT_EQ(tile->image()->pixelColor(0, 0), *c.shown);
        }
        // Applies to "tile.both" alone: from the same cache and folder the tile took the shipped
        // blue, while the chooser takes the rendered red.
        if (c.ships && c.shippedDecodes && c.renderedNow) {
            const auto chooser = CatalogThumbnails(cache, versions, shippedFolder).image(id);
            ASSERT_TRUE(chooser);
            EXPECT_EQ(chooser->pixelColor(0, 0), rendered);
        }
    }
}

TEST_F(TemplateLibraryTest, ATileShimmersWhileItsRenderIsQueuedAndShowsTheRenderWhenItArrives)
{
    std::optional<QImage> rendered;
    QStringList queued;
    TemplateThumbnailLookup::Services services;
    // Captures the variable by reference, so a picture assigned to it later is found without
    // replacing the services.
    services.find = [&](const QString &) { return rendered; };
    services.canRender = [](const QString &) { return true; };
    services.enqueue = [&](const QString &id) { queued << id; };
    QWidget window;
    auto *tile = new TemplateThumbItem(QStringLiteral("tile.generated"), 0.5, services, &window);
    window.show();
    turn();
    EXPECT_TRUE(tile->isGenerating());
    EXPECT_FALSE(tile->image());
    EXPECT_EQ(queued, QStringList { QStringLiteral("tile.generated") });

    QImage picture(40, 80, QImage::Format_RGB32);
    picture.fill(Qt::green);
    // The picture is available before either notification is posted, so a tile that reacted to
    // another template's id would load it and fail the first check.
    rendered = picture;
    ThumbnailCacheDidGenerateThumbnail { QStringLiteral("another") }.post();
    turn();
    EXPECT_TRUE(tile->isGenerating()) << "another template's render changes nothing";
    ThumbnailCacheDidGenerateThumbnail { QStringLiteral("tile.generated") }.post();
    turn();
    EXPECT_FALSE(tile->isGenerating());
    ASSERT_TRUE(tile->image());
    EXPECT_EQ(tile->image()->pixelColor(0, 0), QColor(Qt::green));
    // Grabbing the widget tests what is painted, not just the image the tile holds.
    const QImage shown = tile->grab().toImage();
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::green));
}
