#pragma once

#include "canvas/UndoCoordinating.h"
#include "canvas/undo/BackgroundEdits.h"
#include "canvas/undo/CalloutEdits.h"
#include "canvas/undo/CoalescedEdits.h"
#include "canvas/undo/MoveSessions.h"
#include "canvas/undo/ShadowEdits.h"
#include "canvas/undo/TextEdits.h"
#include "canvas/undo/TextStyleEdits.h"
#include "model/core/VXArtboardBackgroundStyle.h"
#include "platform/Cancellable.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Scheduler;
class UndoManager;
class VXArtboard;
struct VXImageBlock;
class VXCanvasViewModel;

// The undo front end of one document window. Every undoable edit passes through it: an
// operation of one of its families (ArtboardListEdits, BackgroundEdits, ...) captures the
// state it replaces, performs the edit and registers one named step here. Steps carry
// identifiers and values, never model objects, and hold the coordinator weakly; the view
// model and the undo manager are held weakly too. Repeated edits of one thing are merged
// and committed 0.7 s after the last change, or earlier by flushPendingEdits().
// Main thread only; hold it in a shared_ptr (make()).
class UndoCoordinator final : public UndoCoordinating, public std::enable_shared_from_this<UndoCoordinator>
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
    ~UndoCoordinator() override;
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
    void registerUndoStep(const QString &actionName, std::function<void()> undo) override;
    // A step that runs only while this coordinator and its view model live.
    using Step = std::function<void(UndoCoordinator &, VXCanvasViewModel &)>;
    void registerStep(const QString &actionName, Step step);
    // A step that writes `apply` and registers itself again with the two values swapped,
    // so undo and redo alternate without end; a write that answers false (what it writes
    // is gone) ends the alternation.
    template <typename T>
    void registerSwapStep(const QString &actionName, T apply, T inverse,
        std::function<bool(UndoCoordinator &, VXCanvasViewModel &, const T &)> write);
    // Makes the next registration a step of its own.
    void breakUndoGroup() override;
    // Commits every pending merged edit: text, text style, background, shadow, callout styles and moves.
    void flushPendingEdits();

    // A timer that commits a merged edit after the quiet time, unless cancelled first.
    [[nodiscard]] Cancellable startMergeTimer(std::function<void(UndoCoordinator &)> commit);
    CoalescedEdits<TextEdits::Key, TextEdits::Value> &textEdits() { return m_textEdits; }
    CoalescedEdits<TextStyleEdits::Key, std::optional<TextBlockStyleSnapshot>> &styleEdits() { return m_styleEdits; }
    CoalescedEdits<BackgroundEdits::Key, std::optional<VXArtboardBackgroundStyle>> &backgroundEdits()
    {
        return m_backgroundEdits;
    }

    CoalescedEdits<ShadowEdits::Key, VXShadowStyle> &shadowEdits() { return m_shadowEdits; }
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

    // UndoCoordinating
    std::shared_ptr<VXArtboard> addArtboard(const std::optional<QString> &sizePresetID,
        const std::optional<QString> &assetPurpose, const std::optional<QUuid> &anchorArtboardID) override;
    std::shared_ptr<VXArtboard> addCustomArtboard(
        QSize pixelSize, const std::optional<QUuid> &anchorArtboardID) override;
    std::shared_ptr<VXArtboard> addCreativeAssetArtboards(AssetPurpose purpose) override;
    void addDevice(const QString &assetName, const QUuid &artboardID) override;
    void insertDevice(
        const VXModelInstance &device, const QUuid &artboardID, const QString &actionName, bool selectDevice) override;
    void duplicateArtboards(const QList<QUuid> &artboardIDs) override;
    void deleteArtboards(const QList<QUuid> &artboardIDs, const QString &actionName) override;
    void reorderArtboards(const QList<QUuid> &order, const QList<QUuid> &previousOrder) override;
    void pasteDevice(const QMimeData &pasteboard, const QUuid &artboardID) override;
    bool copyDevice(const QUuid &modelID, const QUuid &artboardID, QMimeData &pasteboard) override;
    void deleteDevice(const QUuid &modelID, const QUuid &artboardID) override;
    void copySelectedArtboards(QMimeData &pasteboard) override;
    void pasteArtboards(const QMimeData &pasteboard) override;
    int applyScreenshotToLocalizations(const QUuid &artboardID, const QUuid &modelID, VXScreenRole role,
        const std::vector<LocalizedScreenTarget> &targets, const QString &actionName) override;
    int pasteArtboardStyle(const std::vector<std::pair<QUuid, QUuid>> &pairs) override;
    void duplicateDevice(const QUuid &modelID, const QUuid &artboardID) override;
    void insertImageBlock(const VXImageBlock &block, qint64 index, const QUuid &artboardID) override;
    void undoImageBlockInsertion(
        const VXImageBlock &block, qint64 index, const QUuid &artboardID, const QString &actionName) override;
    void deleteImageBlock(const QUuid &blockID, const QUuid &artboardID, const QString &actionName) override;
    void replaceImage(
        const QUuid &blockID, const QUuid &artboardID, const ImageRef &ref, const QString &actionName) override;
    // Writes the states and registers the step that writes the ones they replaced.
    void restoreDynamicBackgroundStates(
        const std::vector<DynamicBackgroundState> &states, const QString &actionName) override;
    void linkScreenshots(
        const std::vector<ScreenImageSnapshot> &apply, const std::vector<ScreenImageSnapshot> &restore) override;
    void registerScreenImageChange(const QList<QUuid> &artboardIDs, const QUuid &modelID, VXScreenRole role,
        const std::optional<QUrl> &from, const std::optional<QUrl> &to) override;
    void resizeShapeBlock(const QUuid &artboardID, const QUuid &blockID, const QString &actionName, double xPct,
        double yPct, double scalePct, double aspect) override;
    // Shape, image and text block verbs (UndoCoordinator+Blocks.cpp).
    void editShapeBlock(const QUuid &artboardID, const QUuid &blockID, const QString &actionName,
        const std::function<void(VXImageBlock &)> &mutation) override;
    void restoreShapeBlockState(const QUuid &artboardID, const QUuid &blockID, const ShapeBlockState &state,
        const QString &actionName) override;
    void restoreImageFrame(const QUuid &artboardID, const QUuid &blockID, const QString &actionName,
        const ImageBlockFrame &apply, const ImageBlockFrame &other) override;
    void setImageFrame(const QUuid &artboardID, const QUuid &blockID, const ImageBlockFrame &frame) override;
    void applyImageOrder(const QUuid &artboardID, const QList<QUuid> &order) override;
    void revertImageOrder(const QUuid &artboardID, const QList<QUuid> &before, const QList<QUuid> &after) override;
    void addTextBlock(const QUuid &artboardID, const VXTextBlock &block, qsizetype position, bool append,
        const QHash<QUuid, QString> &translations) override;
    void deleteTextBlock(const QUuid &artboardID, const QUuid &blockID) override;
    void applyCopiedTextStyle(const QString &actionName, const std::vector<std::pair<QUuid, QUuid>> &targets,
        const TextBlockStyleSnapshot &style, const VXArtboard &source) override;

private:
    [[nodiscard]] std::shared_ptr<UndoManager> resolveManager() const;
    void installObservers(const std::shared_ptr<UndoManager> &manager);

    std::weak_ptr<VXCanvasViewModel> m_viewModel;
    Services m_services;
    std::weak_ptr<UndoManager> m_undoManager;
    bool m_hasBoundManager = false;
    Cancellable m_observer;
    bool m_isFlushing = false;
    // Counts registrations, to tell whether a flush registered anything.
    quint64 m_registrations = 0;
    // While a merge timer commits its edit.
    bool m_isCommittingAfterPause = false;
    CoalescedEdits<TextEdits::Key, TextEdits::Value> m_textEdits;
    CoalescedEdits<TextStyleEdits::Key, std::optional<TextBlockStyleSnapshot>> m_styleEdits;
    CoalescedEdits<BackgroundEdits::Key, std::optional<VXArtboardBackgroundStyle>> m_backgroundEdits;
    CoalescedEdits<ShadowEdits::Key, VXShadowStyle> m_shadowEdits;
    CoalescedEdits<CalloutEdits::Key, Float2> m_calloutOffsetEdits;
    CoalescedEdits<CalloutEdits::Key, VXCallout> m_calloutStyleEdits;
    MoveSessions::State m_moveSessions;
};

template <typename T>
void UndoCoordinator::registerSwapStep(const QString &actionName, T apply, T inverse,
    std::function<bool(UndoCoordinator &, VXCanvasViewModel &, const T &)> write)
{
    registerStep(actionName,
        [actionName, apply = std::move(apply), inverse = std::move(inverse), write = std::move(write)](
            UndoCoordinator &coordinator, VXCanvasViewModel &viewModel) {
            if (write(coordinator, viewModel, apply))
                coordinator.registerSwapStep<T>(actionName, inverse, apply, write);
        });
}
