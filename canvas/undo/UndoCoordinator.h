#pragma once

#include "canvas/undo/BackgroundEdits.h"
#include "canvas/undo/CalloutEdits.h"
#include "canvas/undo/CoalescedEdits.h"
#include "canvas/undo/MoveSessions.h"
#include "canvas/undo/ShadowEdits.h"
#include "canvas/undo/TextEdits.h"
#include "canvas/undo/TextStyleEdits.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboardBackgroundStyle.h"
#include "model/devices/VXScreenRole.h"
#include "platform/Cancellable.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QMimeData;
class Scheduler;
class UndoManager;
class VXArtboard;
class VXCanvasViewModel;
class VXModelInstance;
struct DynamicBackgroundState;
struct ImageBlockFrame;
struct ImageRef;
struct LocalizedScreenTarget;
struct ScreenImageSnapshot;
struct ShapeBlockState;
struct TextBlockStyleSnapshot;
struct VXImageBlock;
struct VXTextBlock;

// The undo front end of one document window. Every undoable edit passes through it: an
// operation of one of its families (ArtboardListEdits, BackgroundEdits, ...) captures the
// state it replaces, performs the edit and registers one named step here. Steps carry
// identifiers and values, never model objects, and hold the coordinator weakly; the view
// model and the undo manager are held weakly too. Repeated edits of one thing are merged
// and committed 0.7 s after the last change, or earlier by flushPendingEdits().
// Main thread only; hold it in a shared_ptr (make()).
class UndoCoordinator final : public std::enable_shared_from_this<UndoCoordinator>
{
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    struct Services {
        // Runs the merge timers and the undo and redo toasts.
        std::shared_ptr<Scheduler> scheduler;
        // The undo manager of the key window, used while none is bound; may be empty.
        std::function<std::shared_ptr<UndoManager>()> keyWindowUndoManager;
        // The system beep (the application's QApplication::beep); none stays silent.
        std::function<void()> beep;

        [[nodiscard]] static Services standard();
    };

    // The quiet time after the last change of a merged edit.
    static constexpr std::chrono::milliseconds typingDebounce { 700 };

    [[nodiscard]] static std::shared_ptr<UndoCoordinator> make(
        const std::shared_ptr<VXCanvasViewModel> &viewModel, Services services = Services::standard());
    UndoCoordinator(Passkey, const std::shared_ptr<VXCanvasViewModel> &viewModel, Services services);
    // Drops the pending merged edits without committing them and takes this coordinator's
    // steps off the bound manager.
    ~UndoCoordinator();
    UndoCoordinator(const UndoCoordinator &) = delete;
    UndoCoordinator &operator=(const UndoCoordinator &) = delete;

    // Binding a different manager takes this coordinator's steps off the old one; an
    // absent manager leaves everything as it is.
    void bindUndoManager(const std::shared_ptr<UndoManager> &manager);
    // The bound manager while it lives.
    [[nodiscard]] std::shared_ptr<UndoManager> undoManager() const;
    [[nodiscard]] std::shared_ptr<VXCanvasViewModel> viewModel() const;
    [[nodiscard]] const std::shared_ptr<Scheduler> &scheduler() const;
    void beep() const;

    // What the Edit menu shows and does; UndoManager::notifications() announces changes.
    [[nodiscard]] bool canUndo() const;
    [[nodiscard]] bool canRedo() const;
    [[nodiscard]] QString undoActionName() const;
    [[nodiscard]] QString redoActionName() const;
    void undo();
    void redo();

    // One step: the handler undoes the edit and registers its own inverse. Pending merged
    // edits are committed first (outside an undo or a redo), so they stay in order.
    // `bytes`: about how much the handler keeps alive beyond a few values (the artboards,
    // blocks or devices it brings back), counted against the history's byte bound.
    void registerUndoStep(const QString &actionName, std::function<void()> undo, qsizetype bytes = 0);
    // A step that runs only while this coordinator and its view model live.
    using Step = std::function<void(UndoCoordinator &, VXCanvasViewModel &)>;
    void registerStep(const QString &actionName, Step step, qsizetype bytes = 0);
    // A step that writes `apply` and registers itself again with the two values swapped,
    // so undo and redo alternate without end; a write that answers false (what it writes
    // is gone) ends the alternation. `bytes`: what the two values keep alive, as above.
    template <typename T>
    void registerSwapStep(const QString &actionName, T apply, T inverse,
        std::function<bool(UndoCoordinator &, VXCanvasViewModel &, const T &)> write, qsizetype bytes = 0);
    // Makes the next registration a step of its own.
    void breakUndoGroup();
    // What is registered while it lives is one step of its own under the name, for edits
    // that do not come from the window's own input (an agent's): the step open before it and
    // the merges still pending are closed first, and nothing registered after it joins it.
    // Nested, the outermost one names the step. Never held across a suspension.
    class SeparateStep
    {
    public:
        SeparateStep(UndoCoordinator &coordinator, QString actionName);
        ~SeparateStep();
        SeparateStep(const SeparateStep &) = delete;
        SeparateStep &operator=(const SeparateStep &) = delete;

    private:
        std::weak_ptr<UndoCoordinator> m_coordinator;
        QString m_actionName;
    };
    // Commits every pending merged edit: text, text style, background, shadow, callout styles and moves,
    // then the typing held by other views.
    void flushPendingEdits();
    // Typing a view keeps uncommitted (an App Store text field's): every flush, and so every
    // step that begins, commits it first as a step of its own. Held while the result lives.
    [[nodiscard]] Cancellable holdPendingTyping(std::function<void()> commit);

    // A timer that commits a merged edit after the quiet time, unless cancelled first.
    [[nodiscard]] Cancellable startMergeTimer(std::function<void(UndoCoordinator &)> commit);
    CoalescedEdits<TextEdits::Key, TextEdits::Value> &textEdits() { return m_textEdits; }
    CoalescedEdits<TextStyleEdits::Key, std::optional<TextBlockStyleSnapshot>> &styleEdits() { return m_styleEdits; }
    CoalescedEdits<BackgroundEdits::Key, std::optional<VXArtboardBackgroundStyle>> &backgroundEdits()
    {
        return m_backgroundEdits;
    }

    CoalescedEdits<ShadowEdits::Key, std::optional<VXShadowStyle>> &shadowEdits() { return m_shadowEdits; }
    CoalescedEdits<CalloutEdits::Key, Float2> &calloutOffsetEdits() { return m_calloutOffsetEdits; }
    CoalescedEdits<CalloutEdits::Key, VXCallout> &calloutStyleEdits() { return m_calloutStyleEdits; }
    // The canvas drags of text and image layers in progress.
    MoveSessions::State &moveSessions() { return m_moveSessions; }

    // Document assets, for the clipboard: the file of an asset by name, and storing bytes
    // as a new asset under a proposed file name (the name given, or none on failure).
    // Absent until the document window installs them; the clipboard then uses files.
    std::function<std::optional<QUrl>(const QString &)> documentAssetResolver;
    std::function<std::optional<QString>(const QString &, const QByteArray &)> documentAssetImporter;

    // The first artboard of the document with the identifier.
    [[nodiscard]] std::shared_ptr<VXArtboard> findArtboard(const QUuid &artboardID) const;
    // Pushes the artboard into its render board, when there is an engine.
    void syncBoard(const VXArtboard &artboard) const;
    // After an edit of the artboard's text or image blocks alone.
    void syncBoardBlocks(const VXArtboard &artboard) const;
    // Syncs, then announces a base artboard on the view model's change stream.
    void syncAndPublish(const VXArtboard &artboard) const;
    // The same after an edit of the artboard's blocks alone: the board keeps its render.
    void syncBlocksAndPublish(const VXArtboard &artboard) const;
    // Syncs and announces the artboard, variant or not.
    void syncAndPublishAlways(const VXArtboard &artboard) const;
    // Writes one image block through `change`, then syncs and publishes; false when the
    // artboard or the block is missing.
    bool updateImageBlock(
        const QUuid &artboardID, const QUuid &blockID, const std::function<void(VXImageBlock &)> &change) const;

    // The document verbs of the window's menus and views; each call is one named step.
    // "Add Screenshot"; the new artboard, or none when nothing was added. With `focusCamera`
    // the canvas flies to it.
    std::shared_ptr<VXArtboard> addArtboard(const std::optional<QString> &sizePresetID,
        const std::optional<QString> &assetPurpose, const std::optional<QUuid> &anchorArtboardID,
        bool focusCamera = true);
    // "Add Screenshot" of a pixel size that follows no preset, placed beside the anchor.
    std::shared_ptr<VXArtboard> addCustomArtboard(
        QSize pixelSize, const std::optional<QUuid> &anchorArtboardID, bool focusCamera = true);
    // "Create Blank" of the optional App Store artwork ("Add Header", ...): the purpose's
    // artboard with its starter layout, or the one already there, selected.
    std::shared_ptr<VXArtboard> addCreativeAssetArtboards(AssetPurpose purpose);
    // "Add Device".
    void addDevice(const QString &assetName, const QUuid &artboardID);
    // Inserts a copy of the device into the artboard as one step under the action name;
    // the removal is its undo. With selectDevice the new device becomes the active one.
    void insertDevice(
        const VXModelInstance &device, const QUuid &artboardID, const QString &actionName, bool selectDevice);
    // "Duplicate": the artboards with their language variants.
    void duplicateArtboards(const QList<QUuid> &artboardIDs);
    // Each base artboard with its variants; a localization variant is refused with a toast.
    void deleteArtboards(const QList<QUuid> &artboardIDs, const QString &actionName);
    // "Reorder Screenshots": applies the order; undo restores the previous one.
    void reorderArtboards(const QList<QUuid> &order, const QList<QUuid> &previousOrder);
    // Device steps of the Edit menu. The pasteboard holds "app.glimmet.device.v1".
    // copyDevice is no undo step: false when the pasteboard was not written.
    void pasteDevice(const QMimeData &pasteboard, const QUuid &artboardID);
    bool copyDevice(const QUuid &modelID, const QUuid &artboardID, QMimeData &pasteboard);
    void deleteDevice(const QUuid &modelID, const QUuid &artboardID);
    // The selected artboards onto the pasteboard as "app.glimmet.artboards.v2" (no step);
    // pasting them back is one "Paste" step.
    void copySelectedArtboards(QMimeData &pasteboard);
    void pasteArtboards(const QMimeData &pasteboard);
    // The base device's screen image of the role on the targets, as one step under the
    // action name; the number of devices changed.
    int applyScreenshotToLocalizations(const QUuid &artboardID, const QUuid &modelID, VXScreenRole role,
        const std::vector<LocalizedScreenTarget> &targets, const QString &actionName);
    // "Copy Style": each (source, target) pair's style onto the target as one step; the
    // number of artboards changed.
    int pasteArtboardStyle(const std::vector<std::pair<QUuid, QUuid>> &pairs);
    void duplicateDevice(const QUuid &modelID, const QUuid &artboardID);
    // Image and shape blocks. insertImageBlock only inserts; undoImageBlockInsertion
    // removes the block again and registers its re-insertion under the action name.
    void insertImageBlock(const VXImageBlock &block, qint64 index, const QUuid &artboardID);
    void undoImageBlockInsertion(
        const VXImageBlock &block, qint64 index, const QUuid &artboardID, const QString &actionName);
    // Inserts the block as one step under the action name: undo removes it, redo puts it back.
    void addImageBlock(const VXImageBlock &block, qint64 index, const QUuid &artboardID, const QString &actionName);
    void deleteImageBlock(const QUuid &blockID, const QUuid &artboardID, const QString &actionName);
    void replaceImage(const QUuid &blockID, const QUuid &artboardID, const ImageRef &ref, const QString &actionName);
    // Writes the states and registers the step that writes the ones they replaced.
    void restoreDynamicBackgroundStates(const std::vector<DynamicBackgroundState> &states, const QString &actionName);
    // Sets every listed screen; "Link Screenshots" is registered only when the lists differ.
    void linkScreenshots(
        const std::vector<ScreenImageSnapshot> &apply, const std::vector<ScreenImageSnapshot> &restore);
    // A screen image already changed on the device of every listed artboard, as the
    // screen-image step ("Add Screen Image", "Change Screen Image", ...).
    void registerScreenImageChange(const QList<QUuid> &artboardIDs, const QUuid &modelID, VXScreenRole role,
        const std::optional<QUrl> &from, const std::optional<QUrl> &to);
    // A canvas block resize: the position, width and recipe aspect as one step under the
    // action name.
    void resizeShapeBlock(const QUuid &artboardID, const QUuid &blockID, const QString &actionName, double xPct,
        double yPct, double scalePct, double aspect);
    // Shape, image and text block verbs (UndoCoordinator+Blocks.cpp). Each write re-renders
    // and announces a base artboard. editShapeBlock registers one step under the action
    // name only when the mutation changed the block's ShapeBlockState.
    void editShapeBlock(const QUuid &artboardID, const QUuid &blockID, const QString &actionName,
        const std::function<void(VXImageBlock &)> &mutation);
    // Undo handlers: write the state (the frame) and register the inverse step.
    void restoreShapeBlockState(
        const QUuid &artboardID, const QUuid &blockID, const ShapeBlockState &state, const QString &actionName);
    void restoreImageFrame(const QUuid &artboardID, const QUuid &blockID, const QString &actionName,
        const ImageBlockFrame &apply, const ImageBlockFrame &other);
    // Writes the frame without a step.
    void setImageFrame(const QUuid &artboardID, const QUuid &blockID, const ImageBlockFrame &frame);
    // Stacking order: applyImageOrder registers nothing; revertImageOrder applies `before`
    // and registers the step back to `after` ("Reorder Images").
    void applyImageOrder(const QUuid &artboardID, const QList<QUuid> &order);
    void revertImageOrder(const QUuid &artboardID, const QList<QUuid> &before, const QList<QUuid> &after);
    // "Add Text Block": at `position` in index order (clamped), or last with `append`; the
    // translations give a base artboard's named variants their copy.
    void addTextBlock(const QUuid &artboardID, const VXTextBlock &block, qsizetype position, bool append,
        const QHash<QUuid, QString> &translations);
    // "Delete Text Block"; undo brings the variants' copies back too.
    void deleteTextBlock(const QUuid &artboardID, const QUuid &blockID);
    // A copied style onto each (source, target) block target, scaled between paired size
    // groups, as one step under the action name.
    void applyCopiedTextStyle(const QString &actionName, const std::vector<std::pair<QUuid, QUuid>> &targets,
        const TextBlockStyleSnapshot &style, const VXArtboard &source);

private:
    [[nodiscard]] std::shared_ptr<UndoManager> resolveManager() const;
    void installObservers(const std::shared_ptr<UndoManager> &manager);
    void beginSeparateStep();
    void endSeparateStep(const QString &actionName);

    std::weak_ptr<VXCanvasViewModel> m_viewModel;
    Services m_services;
    std::weak_ptr<UndoManager> m_undoManager;
    Cancellable m_observer;
    bool m_isFlushing = false;
    // Counts registrations, to tell whether a flush registered anything.
    quint64 m_registrations = 0;
    // While a merge timer commits its edit.
    bool m_isCommittingAfterPause = false;
    // The separate step being built: how deep its holders nest, the manager that groups it
    // and the registrations counted when it began.
    int m_separateStepDepth = 0;
    std::weak_ptr<UndoManager> m_separateStepManager;
    quint64 m_separateStepStart = 0;
    CoalescedEdits<TextEdits::Key, TextEdits::Value> m_textEdits;
    CoalescedEdits<TextStyleEdits::Key, std::optional<TextBlockStyleSnapshot>> m_styleEdits;
    CoalescedEdits<BackgroundEdits::Key, std::optional<VXArtboardBackgroundStyle>> m_backgroundEdits;
    CoalescedEdits<ShadowEdits::Key, std::optional<VXShadowStyle>> m_shadowEdits;
    CoalescedEdits<CalloutEdits::Key, Float2> m_calloutOffsetEdits;
    CoalescedEdits<CalloutEdits::Key, VXCallout> m_calloutStyleEdits;
    MoveSessions::State m_moveSessions;
    std::map<quint64, std::function<void()>> m_pendingTyping;
    quint64 m_nextTypingHold = 0;
};

template <typename T>
void UndoCoordinator::registerSwapStep(const QString &actionName, T apply, T inverse,
    std::function<bool(UndoCoordinator &, VXCanvasViewModel &, const T &)> write, qsizetype bytes)
{
    registerStep(
        actionName,
        [actionName, apply = std::move(apply), inverse = std::move(inverse), write = std::move(write), bytes](
            UndoCoordinator &coordinator, VXCanvasViewModel &viewModel) {
            if (write(coordinator, viewModel, apply))
                coordinator.registerSwapStep<T>(actionName, inverse, apply, write, bytes);
        },
        bytes);
}
