#include "PreviewSupport.h"
#include "canvas/CanvasServices.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/undo/ArtboardListEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXArtboardBackgroundStyle.h"
#include "model/devices/VXModelInstance.h"
#include "platform/ManualScheduler.h"
#include "platform/UndoManager.h"
#include "render/RenderServices.h"
#include "render/board/ArtboardImageStore.h"
#include "templates/DocumentPreviewService.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"
#include "tests/canvas/viewmodel/FakeThumbnailQueue.h"
#include "tests/support/ScopedServices.h"

#include <QDirIterator>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

std::shared_ptr<VXArtboard> artboard(const QString &name, int weight)
{
    VXArtboard::Init init;
    init.name = name;
    init.size = { 1290 / 800.0f, 2796 / 800.0f };
    if (weight >= 1)
        init.textBlocks = { VXTextBlock::makeDefault("Title", 0, name) };
    auto made = VXArtboard::make(std::move(init));
    if (weight == 2) {
        auto device = std::make_shared<VXModelInstance>("iPhone17ProMax");
        device->setScreenImageURL(QUrl::fromLocalFile("/screens/" + name + ".png"));
        made->setModels({ device });
    } else if (weight == 3) {
        // A device without a screen weighs as much as a block.
        made->setModels({ std::make_shared<VXModelInstance>("iPhone17ProMax") });
    }
    return made;
}

QStringList names(const QList<QUuid> &ids, const VXCanvasViewModel::ArtboardList &all)
{
    QStringList found;
    for (const QUuid &id : ids) {
        for (const auto &a : all) {
            if (a->id() == id)
                found << a->name();
        }
    }
    return found;
}

// A document over a fake engine whose preview service renders on a hand-driven clock;
// the image work runs at once unless the test holds it.
class PreviewServiceTest : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeRenderEngine> engine;
    std::shared_ptr<DocumentPreviewService> service;
    int renders = 0;
    bool holdRenders = false;
    std::vector<std::function<void()>> held;
    // The engine's settled pictures: each asked-for artboard in its background colour, as it
    // is when the test lets them come.
    bool holdSettles = false;
    std::vector<std::function<void()>> heldSettles;
    std::vector<DocumentPreviewService::PictureRequest> pictureRequests;
    // How long the program's threads have been runnable, as the service reads it; none: never.
    std::optional<double> runnableSeconds;
    std::function<DocumentPreviewService::RenderOutput(const QList<QImage> &, const QList<QImage> &)> outputs
        = [](const QList<QImage> &fan, const QList<QImage> &pages) {
              return DocumentPreviewService::makeOutputs(fan, pages);
          };

    ScopedServices<RenderServices> render { [this](RenderServices &services) {
        services.makeEngine = [this](bool) {
            engine = std::make_shared<FakeRenderEngine>();
            return std::static_pointer_cast<RenderEngineAPI>(engine);
        };
    } };
    ScopedServices<CanvasServices> canvas { [this](CanvasServices &services) {
        services.makeDocumentPreviews = [this](ArtboardImageStore *store) {
            DocumentPreviewService::Services previews;
            previews.scheduler = scheduler;
            previews.render = [this](QList<QImage> fan, QList<QImage> pages, DocumentPreviewService::RenderDone done) {
                ++renders;
                auto work = [this, fan, pages, done] { done(outputs(fan, pages)); };
                if (holdRenders)
                    held.push_back(work);
                else
                    work();
            };
            previews.settledImages = [this](const GlimmetDocument &, DocumentPreviewService::PictureRequest request,
                                         DocumentPreviewService::ImagesDone done) {
                pictureRequests.push_back(request);
                auto work = [chosen = request.chosen, done] {
                    QHash<QUuid, QImage> images;
                    for (const auto &drawn : chosen)
                        images.insert(drawn->id(), solidImage(1290, 2796, backgroundOf(*drawn)));
                    done(images);
                };
                if (holdSettles)
                    heldSettles.push_back(work);
                else
                    work();
            };
            previews.progress = [this] {
                return runnableSeconds ? RunnableTime({ { 1, std::uint64_t(*runnableSeconds * 1e9) } })
                                       : RunnableTime();
            };
            service = std::make_shared<DocumentPreviewService>(store, previews);
            return service;
        };
    } };

    std::shared_ptr<GlimmetDocument> makeDocument(const VXCanvasViewModel::ArtboardList &artboards)
    {
        auto document = GlimmetDocument::makeNew({ scheduler, std::make_shared<FakeThumbnailQueue>() });
        document->viewModel()->setArtboards(artboards);
        return document;
    }
    // The engine composited every artboard.
    void composite(const GlimmetDocument &document, QColor color = QColor(20, 90, 160))
    {
        QHash<QUuid, QImage> images;
        for (const auto &a : document.viewModel()->artboards())
            images.insert(a->id(), solidImage(1290, 2796, color));
        engine->artboardImageStore().setImages(images);
        scheduler->runPending();
    }
    QString path(const QString &name) const { return folder.filePath(name); }
    // The document drawn as the engine first composites it, its previews made, and saved as
    // `name`: the package.
    QString savedOnce(GlimmetDocument &document, const QString &name)
    {
        composite(document);
        scheduler->advance(2s);
        const QString package = path(name);
        document.saveAs(package);
        return package;
    }
    static QByteArray bytesOf(const QString &file)
    {
        QFile stored(file);
        return stored.open(QIODevice::ReadOnly) ? stored.readAll() : QByteArray();
    }
    // The thumbnail of a one-artboard document whose artboard is drawn in `color`.
    static QByteArray expectedThumbnail(QColor color)
    {
        const QImage image = solidImage(1290, 2796, color);
        return DocumentPreviewService::makeOutputs({ image }, { image }).thumbnailPNG.value_or(QByteArray());
    }
    // The colour a thumbnail's middle shows, by name: there, a one-artboard fan shows its card.
    static QString middleColour(const std::optional<QByteArray> &png)
    {
        const QImage image = png ? QImage::fromData(*png) : QImage();
        return image.isNull() ? QStringLiteral("nothing")
                              : image.pixelColor(image.width() / 2, image.height() / 2).name();
    }
    // An edit a picture shows, another each time: the artboard's background colour, which
    // it returns.
    QColor editPicture(VXArtboard &edited)
    {
        ++edits;
        edited.setBackgroundStyle(VXArtboardBackgroundStyle::color(Color::rgba(0, 0, edits / 255.0)));
        return backgroundOf(edited);
    }
    // The colour an artboard is drawn in by the engine's settled pictures.
    static QColor backgroundOf(const VXArtboard &drawn)
    {
        const auto *solid = drawn.backgroundStyle().asColor();
        return solid ? QColor::fromRgbF(float(solid->color.r), float(solid->color.g), float(solid->color.b))
                     : QColor(Qt::black);
    }
    int edits = 0;
    // The engine's pictures asked for so far come.
    void settle()
    {
        for (const auto &work : std::exchange(heldSettles, {}))
            work();
    }
    static QStringList quickLook(const QString &package)
    {
        QStringList entries = QDir(package + "/QuickLook").entryList(QDir::Files);
        entries.sort();
        return entries;
    }
};

} // namespace

TEST(DocumentPreviewSelection, RanksArtboardsForTheFanAndKeepsDocumentOrderForThePages)
{
    const VXCanvasViewModel::ArtboardList artboards { artboard("A", 0), artboard("B", 2), artboard("C", 1),
        artboard("D", 3) };
    EXPECT_EQ(DocumentPreviewService::previewWeight(*artboards[0]), 0);
    EXPECT_EQ(DocumentPreviewService::previewWeight(*artboards[1]), 2);
    EXPECT_EQ(DocumentPreviewService::previewWeight(*artboards[3]), 1);
    const auto selection = DocumentPreviewService::selectArtboards(artboards);
    ASSERT_TRUE(selection);
    EXPECT_EQ(names(selection->fan, artboards), (QStringList { "C", "D", "B" }));
    EXPECT_EQ(names(selection->pages, artboards), (QStringList { "A", "B", "C", "D" }));

    const VXCanvasViewModel::ArtboardList equal { artboard("X", 1), artboard("Y", 1) };
    EXPECT_EQ(names(DocumentPreviewService::selectArtboards(equal)->fan, equal), (QStringList { "Y", "X" }));

    VXCanvasViewModel::ArtboardList twelve;
    for (int i = 0; i < 12; ++i)
        twelve.push_back(artboard(QString::number(i), 1));
    EXPECT_EQ(DocumentPreviewService::selectArtboards(twelve)->pages.size(), 10);

    VXArtboard::Init variant;
    variant.parentID = QUuid::createUuid();
    variant.variation = VXVariation { VXVariationKind::language, "de" };
    EXPECT_FALSE(DocumentPreviewService::selectArtboards({ VXArtboard::make(variant) }));
    EXPECT_FALSE(DocumentPreviewService::selectArtboards({}));
}

TEST_F(PreviewServiceTest, ANewDocumentSavedBeforeAnyImageHasNoQuickLookFolder)
{
    auto document = makeDocument({ artboard("A", 1) });
    // The engine has yet to draw the pictures that follow the save.
    holdSettles = true;
    document->saveAs(path("New.glimmet"));
    EXPECT_FALSE(QFileInfo::exists(path("New.glimmet/QuickLook")));
    settle();
    EXPECT_EQ(quickLook(path("New.glimmet")), (QStringList { "Preview.pdf", "Thumbnail.png" }));
}

TEST_F(PreviewServiceTest, TwoSecondsAfterTheImagesSettleASaveCarriesCurrentPreviews)
{
    VXCanvasViewModel::ArtboardList twelve;
    for (int i = 0; i < 12; ++i)
        twelve.push_back(artboard(QStringLiteral("Shot %1").arg(i), 1));
    auto document = makeDocument(twelve);
    composite(*document);
    scheduler->advance(1999ms);
    EXPECT_EQ(renders, 0);
    composite(*document, Qt::red); // a later change restarts the wait
    scheduler->advance(1999ms);
    EXPECT_EQ(renders, 0);
    scheduler->advance(1ms);
    EXPECT_EQ(renders, 1);
    document->saveAs(path("Twelve.glimmet"));
    EXPECT_EQ(quickLook(path("Twelve.glimmet")), (QStringList { "Preview.pdf", "Thumbnail.png" }));
    QFile pdf(path("Twelve.glimmet/QuickLook/Preview.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const auto pages = readPdf(pdf.readAll());
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->count, 11);
    EXPECT_EQ(pages->sizes.value(0), QSizeF(1024, 1024));
    EXPECT_EQ(pages->sizes.value(1), QSizeF(332, 720));
    QImage thumbnail(path("Twelve.glimmet/QuickLook/Thumbnail.png"));
    EXPECT_EQ(thumbnail.size(), QSize(1024, 1024));

    // The same content again renders nothing.
    composite(*document, Qt::blue);
    scheduler->advance(3s);
    EXPECT_EQ(renders, 1);
    // A change of what is saved renders again.
    document->viewModel()->artboards().front()->setName("Renamed");
    composite(*document);
    scheduler->advance(3s);
    EXPECT_EQ(renders, 2);
}

TEST_F(PreviewServiceTest, NothingRendersWithoutBaseArtboardsOrWithAnImageMissing)
{
    auto document = makeDocument({ artboard("A", 1), artboard("B", 1) });
    engine->artboardImageStore().setImage(document->viewModel()->artboards().front()->id(), solidImage(10, 20));
    scheduler->runPending();
    scheduler->advance(3s);
    EXPECT_EQ(renders, 0);
    EXPECT_FALSE(service->cachedThumbnailPNG());

    document->viewModel()->setArtboards({});
    composite(*document);
    engine->artboardImageStore().setImage(QUuid::createUuid(), solidImage(10, 20));
    scheduler->runPending();
    scheduler->advance(3s);
    EXPECT_EQ(renders, 0);
}

TEST_F(PreviewServiceTest, AnEditDuringARenderDropsItsResult)
{
    auto document = makeDocument({ artboard("A", 1) });
    holdRenders = true;
    composite(*document);
    scheduler->advance(2s);
    ASSERT_EQ(held.size(), 1u);
    document->viewModel()->artboards().front()->setName("Edited");
    composite(*document, Qt::red);
    held.front()();
    EXPECT_FALSE(service->cachedThumbnailPNG());
    scheduler->advance(2s);
    ASSERT_EQ(held.size(), 2u);
    held.back()();
    EXPECT_TRUE(service->cachedThumbnailPNG());
}

TEST_F(PreviewServiceTest, ClosingPreventsAPendingRenderAndDropsARunningOne)
{
    auto document = makeDocument({ artboard("A", 1) });
    composite(*document);
    document->close();
    scheduler->advance(3s);
    EXPECT_EQ(renders, 0);

    auto other = makeDocument({ artboard("B", 1) });
    holdRenders = true;
    composite(*other);
    scheduler->advance(2s);
    ASSERT_EQ(held.size(), 1u);
    other->close();
    held.front()();
    EXPECT_FALSE(service->cachedPreviewPDF());
}

TEST_F(PreviewServiceTest, OpeningThenSavingWritesTheStoredPreviewsByteForByte)
{
    auto document = makeDocument({ artboard("A", 1), artboard("B", 0) });
    composite(*document);
    scheduler->advance(2s);
    document->saveAs(path("Kept.glimmet"));
    QFile thumbnail(path("Kept.glimmet/QuickLook/Thumbnail.png"));
    QFile preview(path("Kept.glimmet/QuickLook/Preview.pdf"));
    ASSERT_TRUE(thumbnail.open(QIODevice::ReadOnly) && preview.open(QIODevice::ReadOnly));
    const QByteArray png = thumbnail.readAll();
    const QByteArray pdf = preview.readAll();
    thumbnail.close();
    preview.close();
    document->close();

    auto opened = GlimmetDocument::open(path("Kept.glimmet"), { scheduler, std::make_shared<FakeThumbnailQueue>() });
    // The previews that follow the save wait for the engine.
    holdSettles = true;
    opened->saveAs(path("Again.glimmet"));
    QFile again(path("Again.glimmet/QuickLook/Thumbnail.png"));
    QFile againPdf(path("Again.glimmet/QuickLook/Preview.pdf"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly) && againPdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), png);
    EXPECT_EQ(againPdf.readAll(), pdf);

    // Once composited, the opened document renders previews of its own.
    composite(*opened, Qt::red);
    scheduler->advance(2s);
    EXPECT_EQ(renders, 2);
    EXPECT_NE(service->cachedThumbnailPNG(), png);
}

TEST_F(PreviewServiceTest, ARenderThatYieldsOnlyAPdfClearsTheThumbnail)
{
    auto document = makeDocument({ artboard("A", 1) });
    composite(*document);
    scheduler->advance(2s);
    ASSERT_TRUE(service->cachedThumbnailPNG());
    outputs = [](const QList<QImage> &, const QList<QImage> &pages) {
        return DocumentPreviewService::makeOutputs({}, pages);
    };
    document->viewModel()->artboards().front()->setName("Changed");
    composite(*document, Qt::red);
    scheduler->advance(2s);
    EXPECT_FALSE(service->cachedThumbnailPNG());
    document->saveAs(path("PdfOnly.glimmet"));
    EXPECT_EQ(quickLook(path("PdfOnly.glimmet")), QStringList { "Preview.pdf" });

    // Nothing at all leaves the cache as it was.
    outputs = [](const QList<QImage> &, const QList<QImage> &) { return DocumentPreviewService::RenderOutput {}; };
    document->viewModel()->artboards().front()->setName("Again");
    composite(*document);
    scheduler->advance(2s);
    EXPECT_TRUE(service->cachedPreviewPDF());
}

// A picture that lands while the engine still owes newer ones (a composite begun before an
// edit) may show the state before it: the save draws its pictures anew, and once the owed
// pictures have come the engine's are of the saved state again.
TEST_F(PreviewServiceTest, APictureThatLandsWhileNewerAreOwedDoesNotStandForTheSavedState)
{
    auto document = makeDocument({ artboard("A", 1) });
    const QString thumbnail = savedOnce(*document, "Owed.glimmet") + "/QuickLook/Thumbnail.png";
    ASSERT_EQ(bytesOf(thumbnail), expectedThumbnail(QColor(20, 90, 160)));

    holdSettles = true;
    const QColor saved = editPicture(*document->viewModel()->artboards().front());
    engine->owing = true;
    composite(*document, Qt::blue);
    document->save();
    ASSERT_EQ(heldSettles.size(), 1u) << "the picture at hand may be of the state before the edit";
    engine->owing = false;
    composite(*document, Qt::red);
    settle();
    EXPECT_EQ(bytesOf(thumbnail), expectedThumbnail(saved));

    // The owed picture came: the next save takes the engine's pictures as they are.
    editPicture(*document->viewModel()->artboards().front());
    composite(*document, Qt::green);
    document->save();
    EXPECT_TRUE(heldSettles.empty());
    EXPECT_EQ(bytesOf(thumbnail), expectedThumbnail(Qt::green));
}

// A picture that came while the engine still owed others, whose owed passes then found
// their pictures standing (a board marked again while it was drawn), shows the document:
// a rename's previews and a save's come from the engine's pictures, drawing nothing anew,
// until a picture changes without the engine publishing it.
TEST_F(PreviewServiceTest, OncePicturesOwedEndWithoutANewOneTheLastOneStandsForTheDocument)
{
    auto document = makeDocument({ artboard("A", 1) });
    const auto edited = document->viewModel()->artboards().front();
    const QString thumbnail = savedOnce(*document, "Standing.glimmet") + "/QuickLook/Thumbnail.png";
    holdSettles = true;
    const QColor shown = editPicture(*edited);
    engine->owing = true;
    composite(*document, shown);
    engine->owing = false;

    edited->setName("Renamed");
    scheduler->advance(2s);
    EXPECT_TRUE(heldSettles.empty()) << "drawn anew for a rename";
    EXPECT_EQ(service->cachedThumbnailPNG(), expectedThumbnail(shown));
    document->save();
    EXPECT_TRUE(heldSettles.empty()) << "drawn anew for the save";
    EXPECT_EQ(bytesOf(thumbnail), expectedThumbnail(shown));

    // An edit the engine has not drawn: its pictures stand for nothing.
    editPicture(*edited);
    document->save();
    EXPECT_EQ(heldSettles.size(), 1u);
}

// A save made before the previews caught up does not wait for them: the package keeps those of
// the last saved state (never none, and never those of a state nobody saved) until those of the
// saved state, drawn from copies of what the save wrote, follow the save into it, whatever the
// artboards show by then; only the newest save's pictures are written.
TEST_F(PreviewServiceTest, ASaveBeforeThePreviewsCaughtUpKeepsTheLastSavedOnesUntilItsOwnAreWritten)
{
    auto document = makeDocument({ artboard("A", 1) });
    const auto edited = document->viewModel()->artboards().front();
    const QString package = savedOnce(*document, "Edited.glimmet");
    const QString thumbnail = package + "/QuickLook/Thumbnail.png";
    ASSERT_EQ(bytesOf(thumbnail), expectedThumbnail(QColor(20, 90, 160)));
    EXPECT_EQ(renders, 1);

    // The engine has not drawn the edit yet when the user saves.
    // The cache catches up with an edit nobody saves.
    composite(*document, editPicture(*edited));
    scheduler->advance(2s);
    ASSERT_EQ(renders, 2);
    ASSERT_NE(service->cachedThumbnailPNG(), expectedThumbnail(QColor(20, 90, 160)));

    holdRenders = true;
    holdSettles = true;
    const QColor first = editPicture(*edited);
    document->save();
    EXPECT_EQ(quickLook(package), (QStringList { "Preview.pdf", "Thumbnail.png" }));
    EXPECT_TRUE(bytesOf(thumbnail) == expectedThumbnail(QColor(20, 90, 160)))
        << "the package shows " << middleColour(bytesOf(thumbnail)).toStdString() << ", not the state saved before";
    ASSERT_EQ(heldSettles.size(), 1u) << "the save asks for pictures of what it wrote";
    EXPECT_TRUE(pictureRequests.back().copies);
    ASSERT_EQ(pictureRequests.back().chosen.size(), 1);
    EXPECT_NE(pictureRequests.back().chosen.front(), edited) << "the document's own artboard is drawn";
    EXPECT_TRUE(held.empty()) << "and does not wait for them";
    composite(*document, Qt::red);
    heldSettles.front()();
    ASSERT_EQ(held.size(), 1u);
    held.front()();
    EXPECT_EQ(bytesOf(thumbnail), expectedThumbnail(first));
    EXPECT_EQ(quickLook(package), (QStringList { "Preview.pdf", "Thumbnail.png" }));
    scheduler->advance(3s);
    EXPECT_EQ(renders, 3) << "the debounced render finds the previews current";

    // Only the newest save's pictures are written.
    editPicture(*edited);
    document->save();
    const QColor third = editPicture(*edited);
    document->save();
    ASSERT_EQ(heldSettles.size(), 3u);
    composite(*document, Qt::blue);
    heldSettles[1]();
    EXPECT_EQ(held.size(), 1u) << "the older save's pictures came too late";
    heldSettles[2]();
    ASSERT_EQ(held.size(), 2u);
    held[1]();
    EXPECT_EQ(bytesOf(thumbnail), expectedThumbnail(third));
    EXPECT_EQ(service->cachedThumbnailPNG(), expectedThumbnail(third));

    // An edit before the pictures come stays out of them.
    const QColor fourth = editPicture(*edited);
    document->save();
    const QColor later = editPicture(*edited);
    composite(*document, later);
    ASSERT_EQ(heldSettles.size(), 4u);
    heldSettles[3]();
    ASSERT_EQ(held.size(), 3u);
    held[2]();
    EXPECT_TRUE(bytesOf(thumbnail) == expectedThumbnail(fourth))
        << "the package shows " << middleColour(bytesOf(thumbnail)).toStdString() << ", saved "
        << fourth.name().toStdString();
}

// The previews a save's render wrote into the package are what the next save carries, even
// when a later change had the render's result dropped from the cache meanwhile: a save never
// writes pictures of an older state over newer ones.
TEST_F(PreviewServiceTest, ASaveNeverWritesOlderPreviewsOverTheNewerOnesOnDisk)
{
    auto document = makeDocument({ artboard("A", 1) });
    const QString package = savedOnce(*document, "Racing.glimmet");
    const QString thumbnail = package + "/QuickLook/Thumbnail.png";
    ASSERT_EQ(bytesOf(thumbnail), expectedThumbnail(QColor(20, 90, 160)));

    holdRenders = true;
    holdSettles = true;
    const QColor first = editPicture(*document->viewModel()->artboards().front());
    document->save();
    ASSERT_EQ(heldSettles.size(), 1u);
    composite(*document, Qt::red);
    settle();
    ASSERT_EQ(held.size(), 1u);
    // The pictures change again while the save's previews are made.
    composite(*document, Qt::green);
    held.front()();
    ASSERT_EQ(bytesOf(thumbnail), expectedThumbnail(first)) << "the saved state's previews followed the save";

    const QColor second = editPicture(*document->viewModel()->artboards().front());
    document->save();
    EXPECT_EQ(bytesOf(thumbnail), expectedThumbnail(first)) << "the previews of the save before stay meanwhile";
    ASSERT_EQ(heldSettles.size(), 1u);
    composite(*document, Qt::blue);
    settle();
    ASSERT_EQ(held.size(), 2u);
    held.back()();
    EXPECT_EQ(bytesOf(thumbnail), expectedThumbnail(second));
}

// A save right after the engine drew the last edit makes its previews from the engine's
// pictures at once, without drawing the artboards again; closing the document and quitting
// wait for them, and stop waiting when they never come.
TEST_F(PreviewServiceTest, ClosingAndQuittingWaitForTheSavesPreviews)
{
    const QString package = path("Quit.glimmet");
    const QString thumbnail = package + "/QuickLook/Thumbnail.png";
    auto document = makeDocument({ artboard("A", 1) });
    holdRenders = true;
    holdSettles = true;
    composite(*document, Qt::red);
    document->saveAs(package);
    EXPECT_TRUE(heldSettles.empty()) << "the engine's pictures show what was saved";
    ASSERT_EQ(held.size(), 1u);

    int closed = 0;
    int quit = 0;
    service->whenSavedPreviewsWritten([&] { ++closed; });
    DocumentPreviewService::whenEverySavedPreviewWritten([&] { ++quit; });
    document->close();
    EXPECT_EQ(closed + quit, 0) << "they wait for the save's previews";
    held.front()();
    EXPECT_EQ(bytesOf(thumbnail), expectedThumbnail(Qt::red)) << "written after the document closed";
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(quit, 1);
    service->whenSavedPreviewsWritten([&] { ++closed; });
    DocumentPreviewService::whenEverySavedPreviewWritten([&] { ++quit; });
    EXPECT_EQ(closed, 2) << "nothing to wait for";
    EXPECT_EQ(quit, 2);

    // Previews that never come are given up after a while.
    auto other = makeDocument({ artboard("B", 1) });
    composite(*other, Qt::blue);
    editPicture(*other->viewModel()->artboards().front());
    other->saveAs(path("Stuck.glimmet"));
    ASSERT_EQ(heldSettles.size(), 1u);
    service->whenSavedPreviewsWritten([&] { ++closed; });
    DocumentPreviewService::whenEverySavedPreviewWritten([&] { ++quit; });
    scheduler->advance(DocumentPreviewService::savedPreviewsPatience - 1ms);
    EXPECT_EQ(quit, 2);
    scheduler->advance(1ms);
    EXPECT_EQ(closed, 3);
    EXPECT_EQ(quit, 3);
    other->close();

    // Previews drawn on a busy machine are waited for while the program works on them.
    runnableSeconds = 0;
    auto busy = makeDocument({ artboard("C", 1) });
    composite(*busy, Qt::green);
    editPicture(*busy->viewModel()->artboards().front());
    busy->saveAs(path("Busy.glimmet"));
    ASSERT_FALSE(heldSettles.empty()) << "the save waits for pictures of what it wrote";
    DocumentPreviewService::whenEverySavedPreviewWritten([&] { ++quit; });
    for (int round = 0; round < 3; ++round) {
        *runnableSeconds += 60;
        scheduler->advance(DocumentPreviewService::savedPreviewsPatience);
    }
    EXPECT_EQ(quit, 3) << "three patiences in which the program worked";
    scheduler->advance(DocumentPreviewService::savedPreviewsPatience);
    EXPECT_EQ(quit, 4) << "then one in which it did nothing";
    busy->close();
}

// Undo and redo change the document faster than the engine draws it: previews made 2 s after
// its last picture, while that picture still shows the state before the last edits, are not
// the previews of the document as it is. What is cached and saved shows the saved state, in
// the save's own write when the previews were ready before it.
TEST_F(PreviewServiceTest, PreviewsMadeWhileTheEngineLagsBehindAnEditShowTheEditedState)
{
    const QString package = path("Lagging.glimmet");
    const QString thumbnail = package + "/QuickLook/Thumbnail.png";
    auto document = makeDocument({ artboard("A", 1) });
    holdSettles = true;
    composite(*document, Qt::blue);
    scheduler->advance(1s);
    // Edited a second after the last picture; the engine draws it only after the 2 s are over.
    const QColor edited = editPicture(*document->viewModel()->artboards().front());
    scheduler->advance(1s);
    composite(*document, edited);
    settle();
    scheduler->advance(3s);
    settle();
    EXPECT_TRUE(service->cachedThumbnailPNG() == expectedThumbnail(edited))
        << "the cache shows " << middleColour(service->cachedThumbnailPNG()).toStdString() << ", not the edited "
        << edited.name().toStdString();

    document->saveAs(package);
    EXPECT_TRUE(bytesOf(thumbnail) == expectedThumbnail(edited))
        << "the save's own write carries " << middleColour(bytesOf(thumbnail)).toStdString() << ", not "
        << edited.name().toStdString();
    EXPECT_EQ(quickLook(package), (QStringList { "Preview.pdf", "Thumbnail.png" }));
    EXPECT_TRUE(heldSettles.empty()) << "nothing is left to draw after the save";
}

// With nothing changed since the engine's last picture, the previews come from the composited
// pictures: drawing the artboards again would only hold their full-size pictures once more.
// A change after that picture draws them anew.
TEST_F(PreviewServiceTest, PreviewsOfAnUnchangedDocumentComeFromTheCompositedPictures)
{
    auto document = makeDocument({ artboard("A", 1) });
    holdSettles = true;
    composite(*document, Qt::blue);
    scheduler->advance(3s);
    EXPECT_TRUE(heldSettles.empty()) << "an unchanged document's artboards were drawn again";
    EXPECT_TRUE(service->cachedThumbnailPNG() == expectedThumbnail(Qt::blue))
        << "the cache shows " << middleColour(service->cachedThumbnailPNG()).toStdString();

    composite(*document, Qt::green);
    editPicture(*document->viewModel()->artboards().front());
    scheduler->advance(3s);
    EXPECT_EQ(heldSettles.size(), 1u) << "a change after the last picture draws the artboards again";
    settle();
}

// The cache's pictures are drawn from the document's own artboards: a change while they are
// drawn may be in them, so they are dropped and drawn again after it.
TEST_F(PreviewServiceTest, AChangeWhileTheCachesPicturesAreDrawnHasThemDrawnAgain)
{
    auto document = makeDocument({ artboard("A", 1) });
    const auto edited = document->viewModel()->artboards().front();
    holdSettles = true;
    composite(*document, Qt::blue);
    editPicture(*edited);
    scheduler->advance(2s);
    ASSERT_EQ(heldSettles.size(), 1u);
    EXPECT_FALSE(pictureRequests.back().copies);
    const QColor later = editPicture(*edited);
    settle();
    EXPECT_EQ(renders, 0) << "pictures drawn across a change were kept";
    scheduler->advance(2s);
    ASSERT_EQ(heldSettles.size(), 1u) << "nothing drew them again";
    settle();
    EXPECT_TRUE(service->cachedThumbnailPNG() == expectedThumbnail(later))
        << "the cache shows " << middleColour(service->cachedThumbnailPNG()).toStdString();
}

// A save's copies show the images the save wrote, read from the files the save took them from;
// an opened package's own previews go with a save only while the document is as it was opened.
TEST_F(PreviewServiceTest, ASavesCopiesShowItsImagesAndAChangedOpenedDocumentKeepsTheStoredPreviewsMeanwhile)
{
    const QString screen = path("screen.png");
    ASSERT_TRUE(solidImage(1290, 2796, Qt::red).save(screen));
    auto withScreen = artboard("Screen", 1);
    auto device = std::make_shared<VXModelInstance>("iPhone17ProMax");
    device->setScreenImageURL(QUrl::fromLocalFile(screen));
    withScreen->setModels({ device });
    auto document = makeDocument({ withScreen, artboard("Other", 0) });
    const QString package = savedOnce(*document, "Images.glimmet");
    ASSERT_EQ(quickLook(package), (QStringList { "Preview.pdf", "Thumbnail.png" }));
    document->close();

    holdSettles = true;
    auto opened = GlimmetDocument::open(package, { scheduler, std::make_shared<FakeThumbnailQueue>() });
    opened->viewModel()->artboards().back()->setName("Changed");
    const QByteArray stored = bytesOf(package + "/QuickLook/Thumbnail.png");
    opened->save();
    EXPECT_EQ(bytesOf(package + "/QuickLook/Thumbnail.png"), stored) << "the saved state before stays until its own";
    ASSERT_EQ(pictureRequests.size(), 1u);
    const auto &request = pictureRequests.back();
    ASSERT_EQ(request.context.size(), 2);
    QList<QUuid> originals;
    for (const auto &a : opened->viewModel()->artboards())
        originals << a->id();
    for (const auto &copy : request.context)
        EXPECT_FALSE(originals.contains(copy->id())) << "a copy shares its artboard's identifier";
    EXPECT_EQ(request.context.back()->name(), QStringLiteral("Changed"));
    const auto &models = request.context.front()->models();
    ASSERT_EQ(models.size(), 1u);
    const auto shown = models.front()->screenImageURL();
    ASSERT_TRUE(shown && shown->isLocalFile());
    EXPECT_EQ(QImage(shown->toLocalFile()).pixelColor(0, 0), QColor(Qt::red));
    EXPECT_NE(models.front()->id(), opened->viewModel()->artboards().front()->models().front()->id());
    settle();
    EXPECT_EQ(quickLook(package), (QStringList { "Preview.pdf", "Thumbnail.png" }));
}

// Of the changes made after the engine's last picture, only those a picture can show draw the
// artboards anew: a rename keeps the composited pictures, unless the name orders a panorama's
// row (a screenshot without a sequence index).
TEST_F(PreviewServiceTest, OnlyAChangeAPictureCanShowDrawsTheArtboardsAnew)
{
    const auto screenshot = [](std::optional<qint64> sequenceIndex) {
        auto made = artboard("Screen", 1);
        made->setSizePresetID(QStringLiteral("app_store_iphone"));
        made->setSequenceIndex(sequenceIndex);
        return made;
    };
    const auto rename = [](VXArtboard &a) { a.setName("Renamed"); };
    struct Case {
        const char *name;
        std::shared_ptr<VXArtboard> artboard;
        std::function<void(VXArtboard &)> change;
        bool drawnAnew;
    };
    const Case cases[] = {
        { "a rename", artboard("A", 1), rename, false },
        { "a rename of a board with a device", artboard("A", 2), rename, false },
        { "a rename of a screenshot in sequence", screenshot(0), rename, false },
        { "a rename of a screenshot without a sequence index", screenshot(std::nullopt), rename, true },
        { "a new background", artboard("A", 2),
            [](VXArtboard &a) { a.setBackgroundStyle(VXArtboardBackgroundStyle::color(Color::rgba(0.9, 0.2, 0.2))); },
            true },
        { "a rename and a text edit", artboard("A", 1),
            [](VXArtboard &a) {
                a.setName("Renamed");
                a.setTextBlocks({ VXTextBlock::makeDefault("Title", 0, "Edited") });
            },
            true },
    };
    holdSettles = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto document = makeDocument({ c.artboard });
        composite(*document, Qt::blue);
        scheduler->advance(1s);
        c.change(*c.artboard);
        scheduler->advance(2s);
        EXPECT_EQ(heldSettles.size(), c.drawnAnew ? 1u : 0u);
        settle();
        const QColor shown = c.drawnAnew ? backgroundOf(*c.artboard) : QColor(Qt::blue);
        EXPECT_TRUE(service->cachedThumbnailPNG() == expectedThumbnail(shown))
            << "the cache shows " << middleColour(service->cachedThumbnailPNG()).toStdString();
        document->close();
    }
}

// The previews stored in an opened package may be of an older save (another run of the program
// saved them before its engine caught up): saving it again, changed or not, writes previews of
// what it holds, not those stored ones carried forward.
TEST_F(PreviewServiceTest, AnOpenedPackagesStoredPreviewsAreDrawnAgainAtItsNextSave)
{
    const QString package = path("Reopened.glimmet");
    const QString thumbnail = package + "/QuickLook/Thumbnail.png";
    auto document = makeDocument({ artboard("A", 1) });
    composite(*document, Qt::blue);
    scheduler->advance(2s);
    document->saveAs(package);
    ASSERT_TRUE(bytesOf(thumbnail) == expectedThumbnail(Qt::blue));
    document->close();

    auto opened = GlimmetDocument::open(package, { scheduler, std::make_shared<FakeThumbnailQueue>() });
    composite(*opened, Qt::red);
    opened->save();
    EXPECT_TRUE(bytesOf(thumbnail) == expectedThumbnail(Qt::red))
        << "the package keeps " << middleColour(bytesOf(thumbnail)).toStdString() << ", not the red it holds";
    EXPECT_FALSE(opened->isModified());
}

// The fingerprint keeps each artboard's part: an edit of the last of thirty artboards (the
// one the fan shows in front), its undo and its redo each bring previews of the document as
// it then is, from the engine's pictures of it; pictures of an unchanged document bring none.
TEST_F(PreviewServiceTest, AnEditOfTheLastArtboardItsUndoAndItsRedoEachRenderAgain)
{
    VXCanvasViewModel::ArtboardList thirty;
    for (int i = 0; i < 29; ++i)
        thirty.push_back(artboard(QStringLiteral("Empty %1").arg(i), 0));
    thirty.push_back(artboard("Last", 1));
    auto document = makeDocument(thirty);
    const auto manager = std::make_shared<UndoManager>(scheduler);
    const auto coordinator = UndoCoordinator::make(document->viewModel(), { scheduler, {}, {} });
    coordinator->bindUndoManager(manager);
    document->viewModel()->setUndoCoordinator(coordinator);
    composite(*document, Qt::blue);
    scheduler->advance(2s);
    ASSERT_EQ(renders, 1);
    ASSERT_EQ(middleColour(service->cachedThumbnailPNG()), QColor(Qt::blue).name());

    struct Step {
        const char *name;
        std::function<void()> act;
        QColor drawn;
    };
    const Step steps[] = {
        { "an edit of the last artboard",
            [&] { ArtboardListEdits(*coordinator).renameArtboard(thirty.back()->id(), QStringLiteral("Renamed")); },
            Qt::red },
        { "its undo", [&] { manager->undo(); }, Qt::green },
        { "its redo", [&] { manager->redo(); }, Qt::yellow },
    };
    int expected = 1;
    for (const Step &step : steps) {
        step.act();
        scheduler->runPending();
        composite(*document, step.drawn);
        scheduler->advance(2s);
        EXPECT_EQ(renders, ++expected) << step.name;
        EXPECT_EQ(middleColour(service->cachedThumbnailPNG()), step.drawn.name()) << step.name;
    }
    EXPECT_EQ(thirty.back()->name(), QStringLiteral("Renamed"));
    composite(*document, Qt::black);
    scheduler->advance(3s);
    EXPECT_EQ(renders, expected) << "pictures of an unchanged document";
}
