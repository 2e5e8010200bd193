#pragma once

#include "backgrounds/SVGRasterizer.h"
#include "canvas/CanvasServices.h"
#include "canvas/ports/ShapeBaking.h"
#include "model/core/VXShapeRecipe.h"
#include "platform/Cancellable.h"

#include <QSet>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QThreadPool;
class Scheduler;
class VXArtboard;
class VXCanvasViewModel;

// Keeps every shape layer of one document showing a PNG baked from its recipe at its
// current size: watches the artboards, bakes blocks whose key changed off the main
// thread and points them at the new files, without an undo step. Main thread only.
class ShapeBakeService : public ShapeBaking, public std::enable_shared_from_this<ShapeBakeService>
{
public:
    ShapeBakeService(
        std::weak_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<Scheduler> scheduler, QThreadPool *pool = nullptr);

    // Starts watching, becomes the view model's shape baker and schedules a scan; later
    // calls do nothing.
    void start();
    // Starts the bakes that every stale shape block needs, now.
    void scanAll();
    // The block being edited live bakes into the staging folder until its edit ends.
    [[nodiscard]] const std::optional<QUuid> &interactiveBlockID() const override { return m_interactiveBlockID; }
    void setInteractiveBlockID(std::optional<QUuid> blockID) override { m_interactiveBlockID = std::move(blockID); }
    // Ends the live edit of that block: its staged picture is baked again for good.
    void endInteraction(const QUuid &artboardID, const QUuid &blockID) override;

    [[nodiscard]] bool isStarted() const { return m_started; }
    [[nodiscard]] bool isScanScheduled() const { return m_scanScheduled; }
    [[nodiscard]] const QSet<QUuid> &inFlight() const { return m_inFlight; }

    // "Glimmet/ImportedImages" in Application Support, made when missing.
    static std::variant<QString, SVGRasterizer::RasterError> importedImagesDirectory();
    // "Glimmet_Shapes" in the private working folder; empty when it cannot be made.
    static QString stagingDirectory();
    // Draws the recipe and writes "shape-<kind>-<UUID>.png" into the folder; the file's
    // path, or nothing on any failure.
    static std::optional<QString> renderShapeFile(
        const VXShapeRecipe &recipe, int pixelWidth, int pixelHeight, double scale, bool interactive);
    // A new shape's first picture in the imported-images folder (the canvas's hook):
    // the recipe, or the kind's default, baked at its pixel size, with the key that a
    // later scan of the block computes, so it is not baked twice.
    [[nodiscard]] static std::variant<CanvasServices::NewShapeBake, QString> bakeNewShape(VXShapeKind kind,
        const std::optional<VXShapeRecipe> &recipe, double aspect, int artboardWidthPx, double scalePct);

private:
    // Watches the boards from `from` on; from 0, every board anew, and the list.
    void observeArtboards(size_t from = 0);
    // The list changed: boards only appended are watched alone, else all of them anew.
    void listChanged();
    void scheduleScan();
    void startBake(const QUuid &artboardID, const QUuid &blockID);
    void applyBake(
        const QUuid &artboardID, const QUuid &blockID, const QString &key, const std::optional<QString> &path);
    void rerunIfRequested(const QUuid &blockID, const QUuid &artboardID);

    std::weak_ptr<VXCanvasViewModel> m_viewModel;
    const std::shared_ptr<Scheduler> m_scheduler;
    QThreadPool *const m_pool;
    bool m_started = false;
    bool m_scanScheduled = false;
    QSet<QUuid> m_inFlight;
    QSet<QUuid> m_rerun;
    std::optional<QUuid> m_interactiveBlockID;
    // One watch per run of boards read, and one over the list; the boards read, held
    // weakly: a board gone shows even where another takes its address.
    std::vector<Cancellable> m_watches;
    Cancellable m_listWatch;
    std::vector<std::weak_ptr<VXArtboard>> m_watched;
    bool m_listChangeQueued = false;
};
