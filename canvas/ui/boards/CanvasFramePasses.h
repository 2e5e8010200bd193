#pragma once

#include "canvas/ui/boards/CanvasBoardPainter.h"
#include "platform/Cancellable.h"
#include "platform/Observation.h"

#include <functional>
#include <memory>
#include <vector>

class ArtboardImageStore;
class CanvasBlockDrags;
class CanvasBlockInteraction;
class CanvasDeviceInteraction;
class CanvasInlineTextEditing;
class CanvasTitleRenaming;
class CanvasTitleReorder;
class CanvasTranslationPlaceholders;
class QPainter;
class QWidget;
class VXCanvasViewModel;
struct ArtboardGroup;
struct CanvasViewState;

// The drawing passes of one canvas frame, back to front (grid, tiles, outlines, titles,
// placeholders, block and device feedback, marquee, the reorder's lifted tile, the
// header, the drag previews), read under observation so that a change of anything they
// drew from repaints the canvas; and the pictures drawn ahead of the first frame and
// between frames. The canvas view owns one and paints through it. Main thread only.
class CanvasFramePasses
{
public:
    // The canvas's interactions, which draw their own feedback in the frame.
    struct Interactions {
        CanvasTitleRenaming &titleRenaming;
        CanvasTitleReorder &titleReorder;
        CanvasTranslationPlaceholders &placeholders;
        CanvasBlockInteraction &blocks;
        CanvasInlineTextEditing &textEditing;
        CanvasBlockDrags &drags;
        CanvasDeviceInteraction &devices;
    };
    struct Host {
        std::function<ArtboardImageStore *()> imageStore;
        std::function<const std::vector<ArtboardGroup> &()> artboardGroups;
        std::function<bool()> roundCorners;
        std::function<bool()> isDark;
        // The shown boards whose tiles meet the painter's nearby region of a view of this
        // size; none where that is not known. Only a look at the groups brings them up to
        // date, and a look takes the renames the view's reaction has yet to see.
        std::function<const std::vector<size_t> *(QSizeF size, bool lookAtGroups)> nearbyBoards;
        // The list of boards changed: the view's reaction to the model tells what it owes.
        std::function<void(ObservationKey key, const ObservationRegistrar &object)> listChanged;
    };

    CanvasFramePasses(std::shared_ptr<VXCanvasViewModel> viewModel, CanvasViewState &state, QWidget &view,
        Interactions interactions, Host host);

    [[nodiscard]] const CanvasBoardPainter &painter() const { return m_painter; }
    [[nodiscard]] CanvasBoardPainter &painter() { return m_painter; }
    // The passes of the frame at `now`, with the entrance steps its tiles took.
    void paint(QPainter &p, double now, EntranceFrame &entrance);
    // Builds the pictures of boards about to scroll in after the frame, off its path.
    void queueSpritesAhead();
    // Until the first frame: its grid and the boards' waiting tiles, drawn ahead.
    void prepareFirstFrame();

private:
    void repaintChangedPictures(const ArtboardImageStore &store);

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    CanvasViewState &m_state;
    QWidget &m_view;
    CanvasTitleRenaming &m_titleRenaming;
    CanvasTitleReorder &m_titleReorder;
    CanvasTranslationPlaceholders &m_placeholders;
    CanvasBlockInteraction &m_blocks;
    CanvasInlineTextEditing &m_textEditing;
    CanvasBlockDrags &m_drags;
    CanvasDeviceInteraction &m_devices;
    Host m_host;
    CanvasBoardPainter m_painter;
    Cancellable m_paintWatch;
    bool m_spritesAheadQueued = false;
    bool m_paintedOnce = false;
};
