#include "canvas/ui/boards/CanvasFramePasses.h"

#include "canvas/ArtboardGroup.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/ui/blocks/CanvasBlockDrags.h"
#include "canvas/ui/blocks/CanvasBlockInteraction.h"
#include "canvas/ui/boards/CanvasTranslationPlaceholders.h"
#include "canvas/ui/devices/CanvasDeviceInteraction.h"
#include "canvas/ui/editing/CanvasInlineTextEditing.h"
#include "canvas/ui/titles/CanvasTitleRenaming.h"
#include "canvas/ui/titles/CanvasTitleReorder.h"
#include "canvas/undo/DeviceOperations.h"
#include "canvas/view/CanvasViewState.h"
#include "platform/ObservationEachTracking.h"
#include "render/board/ArtboardImageStore.h"

#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace {

// Set on each frame's painter; a tile drawn ahead is drawn with them.
constexpr QPainter::RenderHints frameRenderHints = QPainter::Antialiasing | QPainter::SmoothPixmapTransform;

} // namespace

CanvasFramePasses::CanvasFramePasses(std::shared_ptr<VXCanvasViewModel> viewModel, CanvasViewState &state,
    QWidget &view, Interactions interactions, Host host)
    : m_viewModel(std::move(viewModel))
    , m_state(state)
    , m_view(view)
    , m_titleRenaming(interactions.titleRenaming)
    , m_titleReorder(interactions.titleReorder)
    , m_placeholders(interactions.placeholders)
    , m_blocks(interactions.blocks)
    , m_textEditing(interactions.textEditing)
    , m_drags(interactions.drags)
    , m_devices(interactions.devices)
    , m_host(std::move(host))
{
}

void CanvasFramePasses::paint(QPainter &p, double now, EntranceFrame &entrance)
{
    const QSizeF size(m_view.width(), m_view.height());
    const bool dark = m_host.isDark();
    p.setRenderHints(frameRenderHints);
    m_paintWatch.cancel();
    m_paintWatch = ObservationEachTracking::track(
        [&] {
            const auto &artboards = m_viewModel->artboards();
            const auto &selection = m_viewModel->selection();
            std::optional<QUuid> edited;
            if ((m_viewModel->activeTextBlockID() || m_viewModel->activeImageBlockID()) && selection.size() == 1)
                edited = selection.begin()->artboardID;
            CanvasPaintScene scene { m_state, artboards, selection, m_host.imageStore(), dark,
                m_view.devicePixelRatioF(), m_host.roundCorners(), edited };
            if (m_host.nearbyBoards)
                scene.nearby = m_host.nearbyBoards(size, true);
            m_state.renamingArtboardID = m_titleRenaming.editedArtboardID();
            m_titleReorder.placeTiles(m_painter);
            m_painter.drawGrid(p, size, scene);
            m_painter.drawArtboardTiles(p, size, scene, now, entrance);
            m_painter.chrome().drawArtboardOutlines(p, size, scene);
            m_painter.chrome().drawDropTargetHighlight(p, size, scene);
            m_titleReorder.paint(p, m_painter, m_host.roundCorners(), dark);
            m_painter.chrome().drawArtboardTitles(p, size, scene);
            m_placeholders.paint(p);
            m_blocks.paintBlockOverlays(p, size, m_state.hoveredArtboardID, m_textEditing.editedBlockID(),
                m_drags.draggedImageBlockID(), m_titleReorder.isLifted(), dark);
            m_drags.paintShapeDrawPreview(p);
            m_devices.paint(
                p, dark, m_state.isPointerInsideCanvas ? std::optional(m_state.cursorPosition) : std::nullopt);
            m_painter.chrome().drawMarquee(p, scene);
            // The shown artboards are one screenshot group.
            const auto &groups = m_host.artboardGroups();
            if (!groups.empty())
                m_painter.chrome().drawGroupHeader(p, groups.front(), dark);
            m_drags.paintDragPreviews(p);
            m_blocks.paintGhost(p);
        },
        [this](ObservationKey key, const ObservationRegistrar &object) {
            // A changed title, and a changed list of boards, are repainted by the model's
            // reaction, which reads every title and tells what the list's change owes.
            if (key == "artboards" && &object == &m_viewModel->registrar() && m_host.listChanged)
                m_host.listChanged(key, object);
            else if (const ArtboardImageStore *store = m_host.imageStore();
                     key == "images" && store && &object == &store->registrar())
                repaintChangedPictures(*store);
            else if (key != "name")
                m_view.update();
        },
        ObservationRegistrar::Phase::DidSet);
    m_paintedOnce = true;
}

void CanvasFramePasses::repaintChangedPictures(const ArtboardImageStore &store)
{
    // The store may be written while a reaction's reads are watched: these reads are not its.
    ObservationTracking::untracked([&] {
        // A board's new picture, as one board after another draws, owes its tile alone;
        // the pictures of boards the frame did not draw owe nothing.
        const auto changes = m_painter.takePictureChanges(store);
        if (changes.changed.empty())
            return;
        // Where cards enter or tiles move, or a device's handles reach beyond its board,
        // the whole canvas, as any frame.
        const auto device = DeviceOperations(*m_viewModel).canvasDeviceSelection();
        if (!m_state.entrance.isEmpty() || m_titleReorder.isRunning()
            || (device && std::ranges::find(changes.changed, device->artboardID) != changes.changed.end())) {
            m_view.update();
            return;
        }
        if (!changes.damage.isEmpty())
            m_view.update(changes.damage);
        if (changes.ahead)
            queueSpritesAhead();
    });
}

void CanvasFramePasses::queueSpritesAhead()
{
    if (m_spritesAheadQueued || !m_host.imageStore())
        return;
    m_spritesAheadQueued = true;
    // After the frame, when the event loop has nothing else to do.
    QTimer::singleShot(0, &m_view, [this] {
        m_spritesAheadQueued = false;
        const auto &selection = m_viewModel->selection();
        CanvasPaintScene scene { m_state, m_viewModel->artboards(), selection, m_host.imageStore(), m_host.isDark(),
            m_view.devicePixelRatioF(), m_host.roundCorners(), std::nullopt };
        const QSizeF size(m_view.width(), m_view.height());
        // Between frames the groups are left for the next frame to look at.
        if (m_host.nearbyBoards)
            scene.nearby = m_host.nearbyBoards(size, false);
        // A few milliseconds a turn, so input and frames come between.
        if (m_painter.prepareSpritesAhead(size, scene, std::chrono::milliseconds(4)))
            queueSpritesAhead();
    });
}

void CanvasFramePasses::prepareFirstFrame()
{
    if (m_paintedOnce)
        return;
    // The window's first frame comes after it is exposed; its grid and the boards' waiting
    // tiles are drawn meanwhile, for the painter paintEvent() sets up.
    m_painter.prepareGrid(QSizeF(m_view.size()), m_state.camera.scale(), m_view.devicePixelRatioF(), m_host.isDark());
    CanvasPaintScene scene { m_state, m_viewModel->artboards(), m_viewModel->selection(), m_host.imageStore(),
        m_host.isDark(), m_view.devicePixelRatioF(), m_host.roundCorners(), std::nullopt };
    // A new painter antialiases text already.
    m_painter.prepareWaitingTiles(
        QSizeF(m_view.size()), scene, m_view.font(), QPainter::TextAntialiasing | frameRenderHints);
}
