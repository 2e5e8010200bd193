/*
 * Keeps the baked PNG of shape blocks in step with their recipe and pixel size. Changes to the
 * artboards queue a scan; the scan compares each shape's stored key with a newly computed one and
 * starts a bake where they differ. Drawing and file writing run on a pool, and the result returns
 * through the scheduler, where applyBake stores it if the key still fits. At most one bake per
 * block is in flight, and requests made meanwhile become a single rerun. The document and the
 * bookkeeping sets are touched on the scheduler's side, not on the pool.
 */
#include "backgrounds/ShapeBakeService.h"

#include "backgrounds/ShapeBakeActivity.h"
#include "backgrounds/VXShapeRecipe+Bake.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/UndoViewModelBridge.h"
#include "model/core/KnownBoards.h"
#include "model/core/VXArtboard.h"
#include "platform/FileLocations.h"
#include "platform/Observation.h"
#include "platform/Scheduler.h"
#include "render/engine/RenderEngineAPI.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QThreadPool>
#include <QUrl>
#include <cmath>

namespace {

// A width of 1.0 stands for 800 pixels, so 1.5 gives 1200.
int artboardPixelWidth(const VXArtboard &artboard)
{
    return static_cast<int>(std::lround(artboard.size().x * 800.0f));
}

// What a block needs baked right now. The scan, the start of a bake and its end all compute it
// through planFor, so comparing keys tells whether the recipe or the pixel size has moved on.
struct BakePlan {
    VXShapeRecipe recipe;
    ShapeBakeSize size;
    QString key;
};

std::optional<BakePlan> planFor(const VXArtboard &artboard, const VXImageBlock &block)
{
    const auto recipe = block.shapeRecipe();
    if (!recipe)
        return std::nullopt;
    const auto size = shapeBakePixelSize(artboardPixelWidth(artboard), block.scalePct, recipe->aspect);
    return BakePlan { *recipe, size, shapeBakeKey(*recipe, size.width, size.height) };
}

std::shared_ptr<VXArtboard> findArtboard(const VXCanvasViewModel &viewModel, const QUuid &id)
{
    for (const auto &artboard : viewModel.artboards()) {
        if (artboard->id() == id)
            return artboard;
    }
    return nullptr;
}

} // namespace

ShapeBakeService::ShapeBakeService(
    std::weak_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<Scheduler> scheduler, QThreadPool *pool)
    : m_viewModel(std::move(viewModel))
    , m_scheduler(std::move(scheduler))
    , m_pool(pool ? pool : QThreadPool::globalInstance())
{
}

std::variant<QString, SVGRasterizer::RasterError> ShapeBakeService::importedImagesDirectory()
{
    const QString folder = FileLocations::privateImportedImages();
    if (folder.isEmpty())
        return SVGRasterizer::RasterError::encodeFailed;
    return folder;
}

QString ShapeBakeService::stagingDirectory()
{
    return FileLocations::privateWorkingFolder(QStringLiteral("Glimmet_Shapes"));
}

// Runs on pool threads as well as directly from bakeNewShape, so it works from its arguments
// alone. Interactive bakes go to the staging folder, others to the imported images; an unavailable
// folder, a failed drawing or a failed write all give no path.
std::optional<QString> ShapeBakeService::renderShapeFile(
    const VXShapeRecipe &recipe, int pixelWidth, int pixelHeight, double scale, bool interactive)
{
    QString folder;
    if (interactive) {
        folder = stagingDirectory();
    } else if (auto imported = importedImagesDirectory(); std::holds_alternative<QString>(imported)) {
        folder = std::get<QString>(imported);
    }
    if (folder.isEmpty())
        return std::nullopt;
    auto raster
        = SVGRasterizer::rasterize(shapeSvgDocument(recipe, pixelWidth, pixelHeight, scale), pixelWidth, pixelHeight);
    if (!std::holds_alternative<QImage>(raster))
        return std::nullopt;
    auto png = SVGRasterizer::pngData(std::get<QImage>(raster));
    if (!std::holds_alternative<QByteArray>(png))
        return std::nullopt;
    // The kind comes from a document; only a known one may name a file.
    const QString kind = shapeKindFromString(recipe.kindRaw) ? recipe.kindRaw : QStringLiteral("shape");
    // The new UUID gives every bake its own file, so an image that a block still refers to is not
    // overwritten.
    const QString path = folder + QStringLiteral("/shape-") + kind + QLatin1Char('-')
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png");
    // The bytes reach the final name only on commit; a short write or failed commit leaves no
    // half-written PNG there.
    QSaveFile file(path);
    const QByteArray &bytes = std::get<QByteArray>(png);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return std::nullopt;
    return path;
}

// Bakes on the calling thread, unlike startBake, and touches no artboard: the caller receives the
// file path and the completed recipe. The recipe's own aspect decides the size, so when a recipe
// is given the aspect argument has no effect.
std::variant<CanvasServices::NewShapeBake, QString> ShapeBakeService::bakeNewShape(
    VXShapeKind kind, const std::optional<VXShapeRecipe> &recipe, double aspect, int artboardWidthPx, double scalePct)
{
    VXShapeRecipe shape = recipe.value_or(makeShapeRecipe(kind, aspect));
    const auto size = shapeBakePixelSize(artboardWidthPx, scalePct, shape.aspect);
    const auto path = renderShapeFile(shape, size.width, size.height, size.scale, false);
    if (!path)
        return QStringLiteral("The shape could not be drawn or saved.");
    shape.bakedAssetName = QFileInfo(*path).fileName();
    // Stored so that a scan which computes the same key for the placed block does not bake it
    // again.
    shape.bakedKey = shapeBakeKey(shape, size.width, size.height);
    return CanvasServices::NewShapeBake { *path, shape };
}

// Later calls do nothing. The service must already be owned by a shared_ptr, as shared_from_this
// needs one.
void ShapeBakeService::start()
{
    if (m_started)
        return;
    m_started = true;
    if (const auto viewModel = m_viewModel.lock()) {
        viewModel->setShapeBaker(shared_from_this());
        observeArtboards();
    }
    scheduleScan();
}

// Watches the boards from index `from` onward. Zero drops the existing watches and rebuilds them
// all, including the one on the list; a higher value adds one watch for the new boards and leaves
// the others in place.
void ShapeBakeService::observeArtboards(size_t from)
{
    const auto viewModel = m_viewModel.lock();
    if (!viewModel)
        return;
    std::weak_ptr<ShapeBakeService> weak = weak_from_this();
    const auto scheduler = m_scheduler;
    if (from == 0) {
        m_watches.clear();
        m_watched.clear();
        // A loading document appends a batch at a time: the boards watched already stay so.
        m_listWatch = viewModel->registrar().observe(
            { "artboards" }, [weak, scheduler](ObservationKey, ObservationRegistrar::Phase phase) {
                if (phase != ObservationRegistrar::Phase::DidSet)
                    return;
                // The flag folds a burst of list changes into one queued listChanged.
                if (auto self = weak.lock(); self && !self->m_listChangeQueued) {
                    self->m_listChangeQueued = true;
                    scheduler->runSoon([weak] {
                        if (auto self = weak.lock())
                            self->listChanged();
                    });
                }
            });
    }
    std::vector<std::shared_ptr<VXArtboard>> artboards;
    // Read untracked because the list has its own watch above.
    ObservationTracking::untracked([&] { artboards = viewModel->artboards(); });
    m_watches.push_back(ObservationTracking::track(
        [&] {
            // The values are thrown away on purpose: reading them inside track is what subscribes
            // to them. A property that affects a bake but is not read here would change without
            // causing a scan.
            for (size_t i = from; i < artboards.size(); ++i) {
                const auto &artboard = artboards[i];
                (void)artboard->imageBlocks();
                (void)artboard->size();
                if (artboard->variation())
                    (void)artboard->langPayload();
            }
        },
        [weak, scheduler] {
            // Put off until the change has finished, then all boards are watched anew before the
            // scan is queued.
            scheduler->runSoon([weak] {
                if (auto self = weak.lock()) {
                    self->observeArtboards();
                    self->scheduleScan();
                }
            });
        },
        ObservationRegistrar::Phase::DidSet));
    for (size_t i = from; i < artboards.size(); ++i)
        m_watched.push_back(artboards[i]);
}

void ShapeBakeService::listChanged()
{
    m_listChangeQueued = false;
    const auto viewModel = m_viewModel.lock();
    if (!viewModel)
        return;
    std::vector<std::shared_ptr<VXArtboard>> artboards;
    ObservationTracking::untracked([&] { artboards = viewModel->artboards(); });
    // With four boards watched and six in a list that begins with those four, only indexes 4 and 5
    // are added. When the list does not begin with the watched boards, everything is watched
    // afresh.
    observeArtboards(startsWithKnownBoards(m_watched, artboards) ? m_watched.size() : 0);
    scheduleScan();
}

void ShapeBakeService::scheduleScan()
{
    if (m_scanScheduled)
        return;
    m_scanScheduled = true;
    std::weak_ptr<ShapeBakeService> weak = weak_from_this();
    m_scheduler->runSoon([weak] {
        if (auto self = weak.lock()) {
            // Cleared before scanning so that a change made during the scan can queue the next
            // one.
            self->m_scanScheduled = false;
            self->scanAll();
        }
    });
}

void ShapeBakeService::scanAll()
{
    const auto viewModel = m_viewModel.lock();
    if (!viewModel)
        return;
    const auto artboards = viewModel->artboards();
    for (const auto &artboard : artboards) {
        // A variation whose payload has linkImages set is passed over, so the scan starts no bakes
        // for it.
        if (artboard->variation() && artboard->langPayload().linkImages)
            continue;
        for (const auto &block : artboard->imageBlocks()) {
            const auto plan = planFor(*artboard, block);
            // A recipe without a stored key differs from any computed key and is baked. A failed
            // bake leaves the old key in place, so a later scan tries again.
            if (plan && plan->recipe.bakedKey != plan->key)
                startBake(artboard->id(), block.id);
        }
    }
}

void ShapeBakeService::startBake(const QUuid &artboardID, const QUuid &blockID)
{
    // Ten requests during one bake leave one entry here, and so cause one further bake with the
    // latest recipe.
    if (m_inFlight.contains(blockID)) {
        m_rerun.insert(blockID);
        return;
    }
    const auto viewModel = m_viewModel.lock();
    if (!viewModel)
        return;
    const auto artboard = findArtboard(*viewModel, artboardID);
    if (!artboard)
        return;
    const auto &blocks = artboard->imageBlocks();
    const auto block
        = std::find_if(blocks.begin(), blocks.end(), [&](const VXImageBlock &b) { return b.id == blockID; });
    if (block == blocks.end())
        return;
    // Planned from the block as it is now, since a rerun may start long after it was asked for.
    const auto plan = planFor(*artboard, *block);
    if (!plan)
        return;
    const bool interactive = m_interactiveBlockID == blockID;
    m_inFlight.insert(blockID);
    // Counted only after the last early return, so each begin is matched by the end in the
    // callback below. Both assert the main thread, so the scheduler must deliver there.
    ShapeBakeActivity::shared().begin();
    std::weak_ptr<ShapeBakeService> weak = weak_from_this();
    const auto scheduler = m_scheduler;
    // The plan is copied and the service held weakly: the pool thread never reads the document,
    // and a running bake does not keep the service alive.
    m_pool->start([plan = *plan, interactive, weak, scheduler, artboardID, blockID] {
        auto path = renderShapeFile(plan.recipe, plan.size.width, plan.size.height, plan.size.scale, interactive);
        scheduler->runSoon([weak, artboardID, blockID, key = plan.key, path] {
            if (auto self = weak.lock())
                self->applyBake(artboardID, blockID, key, path);
            // Outside the check on self, so the count drops even when the service is gone. It
            // follows applyBake so that waiters find the result stored; a rerun begun in there
            // takes the count from 1 to 2 and back to 1, and nobody is woken between the two
            // bakes.
            ShapeBakeActivity::shared().end();
        });
    });
}

void ShapeBakeService::applyBake(
    const QUuid &artboardID, const QUuid &blockID, const QString &key, const std::optional<QString> &path)
{
    // Must come before the rerun at the end, which would otherwise find the block still in flight
    // and only queue itself again.
    m_inFlight.remove(blockID);
    const auto viewModel = m_viewModel.lock();
    const auto artboard = path && viewModel ? findArtboard(*viewModel, artboardID) : nullptr;
    if (artboard) {
        auto blocks = artboard->imageBlocks();
        const auto block
            = std::find_if(blocks.begin(), blocks.end(), [&](const VXImageBlock &b) { return b.id == blockID; });
        const auto plan = block != blocks.end() ? planFor(*artboard, *block) : std::nullopt;
        // Discards a result that no longer fits, for example when the block was resized during the
        // drawing. The block may also have been deleted or lost its recipe, which leaves no plan.
        if (plan && plan->key == key) {
            const QUrl url = QUrl::fromLocalFile(*path);
            block->ref = ImageRef::fromUrl(url);
            block->shape->bakedAssetName = url.fileName();
            // Image, name and key are set on the copy and stored together, so the scan that this
            // change causes finds a matching key and stops there.
            block->shape->bakedKey = key;
            artboard->setImageBlocks(std::move(blocks));
            UndoViewModelBridge(*viewModel).syncAndAnnounce(*artboard);
        }
    }
    rerunIfRequested(blockID, artboardID);
}

void ShapeBakeService::rerunIfRequested(const QUuid &blockID, const QUuid &artboardID)
{
    // remove reports whether an entry was there, so testing and clearing the request are one step.
    if (m_rerun.remove(blockID))
        startBake(artboardID, blockID);
}

// Ends the interactive state of a block and has its staging image replaced by one among the
// imported images. A call for a block that is not the interactive one is ignored.
void ShapeBakeService::endInteraction(const QUuid &artboardID, const QUuid &blockID)
{
    if (m_interactiveBlockID != blockID)
        return;
    // Cleared before the scan is queued, because startBake reads it to choose the folder.
    m_interactiveBlockID.reset();
    const auto viewModel = m_viewModel.lock();
    const auto artboard = viewModel ? findArtboard(*viewModel, artboardID) : nullptr;
    const QString staging = stagingDirectory();
    if (artboard && !staging.isEmpty()) {
        auto blocks = artboard->imageBlocks();
        const auto block
            = std::find_if(blocks.begin(), blocks.end(), [&](const VXImageBlock &b) { return b.id == blockID; });
        if (block != blocks.end() && block->shapeRecipe()) {
            const auto url = block->ref.url();
            // Both sides are cleaned so that a trailing slash or a doubled separator does not hide
            // a match.
            if (url && url->isLocalFile()
                && QDir::cleanPath(QFileInfo(url->toLocalFile()).path()) == QDir::cleanPath(staging)) {
                // The staging image may already have the right key, and the scan would then leave
                // it alone. Without a key the block counts as changed and is baked again.
                block->shape->bakedKey.reset();
                artboard->setImageBlocks(std::move(blocks));
            }
        }
    }
    scheduleScan();
}
