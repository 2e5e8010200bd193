#pragma once

#include "model/catalogs/AssetPurpose.h"
#include "model/devices/VXScreenRole.h"

#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QMimeData;
struct LocalizedScreenTarget;
struct ImageRef;
struct VXImageBlock;
struct DynamicBackgroundState;
class VXArtboard;
class VXModelInstance;
struct ScreenImageSnapshot;
struct ImageBlockFrame;
struct ShapeBlockState;
struct TextBlockStyleSnapshot;
struct VXTextBlock;

// The window's undo front end, as the canvas view model records its edits through it:
// each call is one named undo step. The undo area implements it.
class UndoCoordinating
{
public:
    virtual ~UndoCoordinating() = default;

    // Ends the open undo group, so that the next step stands on its own.
    virtual void breakUndoGroup() = 0;
    // One step under the action name; the handler undoes it and registers its own inverse.
    virtual void registerUndoStep(const QString &actionName, std::function<void()> undo) = 0;
    // "Add Screenshot"; the new artboard, or none when nothing was added.
    virtual std::shared_ptr<VXArtboard> addArtboard(const std::optional<QString> &sizePresetID,
        const std::optional<QString> &assetPurpose, const std::optional<QUuid> &anchorArtboardID)
        = 0;
    // "Add Screenshot" of a pixel size that follows no preset, placed beside the anchor.
    virtual std::shared_ptr<VXArtboard> addCustomArtboard(QSize pixelSize, const std::optional<QUuid> &anchorArtboardID)
        = 0;
    // "Create Blank" of the optional App Store artwork ("Add Header", ...): the purpose's
    // artboard with its starter layout, or the one already there, selected.
    virtual std::shared_ptr<VXArtboard> addCreativeAssetArtboards(AssetPurpose purpose) = 0;
    // "Add Device".
    virtual void addDevice(const QString &assetName, const QUuid &artboardID) = 0;
    // Inserts a copy of the device into the artboard as one step under the action name;
    // the removal is its undo. With selectDevice the new device becomes the active one.
    virtual void insertDevice(
        const VXModelInstance &device, const QUuid &artboardID, const QString &actionName, bool selectDevice)
        = 0;
    // "Duplicate": the artboards with their language variants.
    virtual void duplicateArtboards(const QList<QUuid> &artboardIDs) = 0;
    // Each base artboard with its variants; a localization variant is refused with a toast.
    virtual void deleteArtboards(const QList<QUuid> &artboardIDs, const QString &actionName) = 0;
    // "Reorder Screenshots": applies the order; undo restores the previous one.
    virtual void reorderArtboards(const QList<QUuid> &order, const QList<QUuid> &previousOrder) = 0;
    // Device steps of the Edit menu. The pasteboard holds "app.glimmet.device.v1".
    // copyDevice is no undo step: false when the pasteboard was not written.
    virtual void pasteDevice(const QMimeData &pasteboard, const QUuid &artboardID) = 0;
    virtual bool copyDevice(const QUuid &modelID, const QUuid &artboardID, QMimeData &pasteboard) = 0;
    virtual void deleteDevice(const QUuid &modelID, const QUuid &artboardID) = 0;
    // The selected artboards onto the pasteboard as "app.glimmet.artboards.v2" (no step);
    // pasting them back is one "Paste" step.
    virtual void copySelectedArtboards(QMimeData &pasteboard) = 0;
    virtual void pasteArtboards(const QMimeData &pasteboard) = 0;
    // The base device's screen image of the role on the targets, as one step under the
    // action name; the number of devices changed.
    virtual int applyScreenshotToLocalizations(const QUuid &artboardID, const QUuid &modelID, VXScreenRole role,
        const std::vector<LocalizedScreenTarget> &targets, const QString &actionName)
        = 0;
    // "Copy Style": each (source, target) pair's style onto the target as one step; the
    // number of artboards changed.
    virtual int pasteArtboardStyle(const std::vector<std::pair<QUuid, QUuid>> &pairs) = 0;
    virtual void duplicateDevice(const QUuid &modelID, const QUuid &artboardID) = 0;
    // Image and shape blocks. insertImageBlock only inserts; undoImageBlockInsertion
    // removes the block again and registers its re-insertion under the action name.
    virtual void insertImageBlock(const VXImageBlock &block, qint64 index, const QUuid &artboardID) = 0;
    virtual void undoImageBlockInsertion(
        const VXImageBlock &block, qint64 index, const QUuid &artboardID, const QString &actionName)
        = 0;
    virtual void deleteImageBlock(const QUuid &blockID, const QUuid &artboardID, const QString &actionName) = 0;
    virtual void replaceImage(
        const QUuid &blockID, const QUuid &artboardID, const ImageRef &ref, const QString &actionName)
        = 0;
    // Puts the backgrounds back and registers the inverse under the same action name.
    virtual void restoreDynamicBackgroundStates(
        const std::vector<DynamicBackgroundState> &states, const QString &actionName)
        = 0;
    // Sets every listed screen; "Link Screenshots" is registered only when the lists differ.
    virtual void linkScreenshots(
        const std::vector<ScreenImageSnapshot> &apply, const std::vector<ScreenImageSnapshot> &restore)
        = 0;
    // A screen image already changed on the device of every listed artboard, as the
    // screen-image step ("Add Screen Image", "Change Screen Image", ...).
    virtual void registerScreenImageChange(const QList<QUuid> & /*artboardIDs*/, const QUuid & /*modelID*/,
        VXScreenRole /*role*/, const std::optional<QUrl> & /*from*/, const std::optional<QUrl> & /*to*/)
    {
    }
    // A canvas block resize: the position, width and recipe aspect as one step under the
    // action name.
    virtual void resizeShapeBlock(const QUuid &artboardID, const QUuid &blockID, const QString &actionName, double xPct,
        double yPct, double scalePct, double aspect)
        = 0;

    // The block verbs below do nothing unless implemented (stand-ins need not).
    // Shape and image block geometry; each write re-renders and announces a base artboard.
    // editShapeBlock registers one step under the action name only when the mutation
    // changed the block's ShapeBlockState.
    virtual void editShapeBlock(const QUuid & /*artboardID*/, const QUuid & /*blockID*/, const QString & /*actionName*/,
        const std::function<void(VXImageBlock &)> & /*mutation*/)
    {
    }
    // Undo handlers: write the state (the frame) and register the inverse step.
    virtual void restoreShapeBlockState(const QUuid & /*artboardID*/, const QUuid & /*blockID*/,
        const ShapeBlockState & /*state*/, const QString & /*actionName*/)
    {
    }
    virtual void restoreImageFrame(const QUuid & /*artboardID*/, const QUuid & /*blockID*/,
        const QString & /*actionName*/, const ImageBlockFrame & /*apply*/, const ImageBlockFrame & /*other*/)
    {
    }
    // Writes the frame without a step.
    virtual void setImageFrame(
        const QUuid & /*artboardID*/, const QUuid & /*blockID*/, const ImageBlockFrame & /*frame*/)
    {
    }
    // Stacking order: applyImageOrder registers nothing; revertImageOrder applies `before`
    // and registers the step back to `after` ("Reorder Images").
    virtual void applyImageOrder(const QUuid & /*artboardID*/, const QList<QUuid> & /*order*/) { }
    virtual void revertImageOrder(
        const QUuid & /*artboardID*/, const QList<QUuid> & /*before*/, const QList<QUuid> & /*after*/)
    {
    }

    // Text blocks. "Add Text Block": at `position` in index order (clamped), or last with
    // `append`; the translations give a base artboard's named variants their copy.
    virtual void addTextBlock(const QUuid & /*artboardID*/, const VXTextBlock & /*block*/, qsizetype /*position*/,
        bool /*append*/, const QHash<QUuid, QString> & /*translations*/)
    {
    }
    // "Delete Text Block"; undo brings the variants' copies back too.
    virtual void deleteTextBlock(const QUuid & /*artboardID*/, const QUuid & /*blockID*/) { }
    // A copied style onto each (artboard, block) target, scaled between paired size
    // groups, as one step under the action name.
    virtual void applyCopiedTextStyle(const QString & /*actionName*/,
        const std::vector<std::pair<QUuid, QUuid>> & /*targets*/, const TextBlockStyleSnapshot & /*style*/,
        const VXArtboard & /*source*/)
    {
    }
};
