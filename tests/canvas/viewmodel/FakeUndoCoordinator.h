/*
 * Stands in for the undo coordinator by turning each request into a line of text and leaving
 * artboards, devices and clipboard data untouched. Tests check the order and wording of the lines,
 * and read the few arguments kept whole from separate lists. Methods that must return something
 * answer from fields a test can set beforehand, or from the size of their input. Arguments left
 * unnamed in a signature don't reach the log.
 */
#pragma once

#include "canvas/DynamicBackgroundState.h"
#include "canvas/LocalizedScreenTarget.h"
#include "canvas/UndoCoordinating.h"
#include "model/core/ImageRef.h"
#include "model/core/VXImageBlock.h"
#include "model/devices/VXModelInstance.h"

#include <QStringList>

// Records the steps asked of it; performs nothing unless a test installs a handler.
class FakeUndoCoordinator final : public UndoCoordinating
{
public:
    void breakUndoGroup() override { calls << QStringLiteral("breakUndoGroup"); }
    // The undo closure is stored, not run; a test undoes a step by calling the matching entry of
    // undoSteps itself.
    void registerUndoStep(const QString &actionName, std::function<void()> undo) override
    {
        calls << QStringLiteral("registerUndoStep ") + actionName;
        undoSteps.push_back(std::move(undo));
    }
    std::shared_ptr<VXArtboard> addArtboard(
        const std::optional<QString> &, const std::optional<QString> &, const std::optional<QUuid> &) override
    {
        calls << QStringLiteral("addArtboard");
        // Null until a test sets addArtboardResult, so by default the caller sees an add that
        // produced no artboard.
        return addArtboardResult;
    }
    std::shared_ptr<VXArtboard> addCustomArtboard(QSize pixelSize, const std::optional<QUuid> &) override
    {
        // A size of 800 by 600 is logged as "addCustomArtboard 800x600".
        calls << QStringLiteral("addCustomArtboard %1x%2").arg(pixelSize.width()).arg(pixelSize.height());
        return addArtboardResult;
    }
    std::shared_ptr<VXArtboard> addCreativeAssetArtboards(AssetPurpose purpose) override
    {
        calls << QStringLiteral("addCreativeAssetArtboards ") + purpose.rawValue();
        // Shares its answer with the two other add methods, so one setting serves all three.
        return addArtboardResult;
    }
    void addDevice(const QString &assetName, const QUuid &artboardID) override
    {
        calls << QStringLiteral("addDevice %1 %2").arg(assetName, artboardID.toString(QUuid::WithoutBraces));
    }
    void insertDevice(const VXModelInstance &device, const QUuid &, const QString &actionName, bool) override
    {
        // Identifies the device by asset name, not by id, and doesn't log the target artboard.
        calls << QStringLiteral("insertDevice %1 %2").arg(device.assetName(), actionName);
    }
    void restoreDynamicBackgroundStates(
        const std::vector<DynamicBackgroundState> &states, const QString &actionName) override
    {
        // The states are ignored; only the action name can be checked.
        Q_UNUSED(states);
        calls << QStringLiteral("restoreDynamicBackgroundStates ") + actionName;
    }
    void insertImageBlock(const VXImageBlock &block, qint64 index, const QUuid &) override
    {
        // Logs the block's role and the requested index; undoing the insertion logs the role and
        // action name instead.
        calls << QStringLiteral("insertImageBlock %1 %2").arg(block.role).arg(index);
    }
    void undoImageBlockInsertion(const VXImageBlock &block, qint64, const QUuid &, const QString &actionName) override
    {
        calls << QStringLiteral("undoImageBlockInsertion %1 %2").arg(block.role, actionName);
    }
    void deleteImageBlock(const QUuid &, const QUuid &, const QString &actionName) override
    {
        calls << QStringLiteral("deleteImageBlock ") + actionName;
    }
    void replaceImage(const QUuid &, const QUuid &, const ImageRef &, const QString &actionName) override
    {
        calls << QStringLiteral("replaceImage ") + actionName;
    }
    void duplicateArtboards(const QList<QUuid> &artboardIDs) override
    {
        // Logs how many artboards were named, not which: three ids give "duplicateArtboards 3".
        calls << QStringLiteral("duplicateArtboards %1").arg(artboardIDs.size());
    }
    void deleteArtboards(const QList<QUuid> &artboardIDs, const QString &actionName) override
    {
        calls << QStringLiteral("deleteArtboards %1 %2").arg(artboardIDs.size()).arg(actionName);
    }
    void reorderArtboards(const QList<QUuid> &order, const QList<QUuid> &previousOrder) override
    {
        calls << QStringLiteral("reorderArtboards");
        // The new order comes first in the pair and the previous one second; the line in calls
        // carries neither.
        reorders.push_back({ order, previousOrder });
    }
    void pasteDevice(const QMimeData &, const QUuid &artboardID) override
    {
        calls << QStringLiteral("pasteDevice ") + artboardID.toString(QUuid::WithoutBraces);
    }
    // The line is logged whether or not the copy is set to succeed, and the mime data is never
    // filled, so a test can't paste from it.
    bool copyDevice(const QUuid &modelID, const QUuid &, QMimeData &) override
    {
        calls << QStringLiteral("copyDevice ") + modelID.toString(QUuid::WithoutBraces);
        return copySucceeds;
    }
    void deleteDevice(const QUuid &modelID, const QUuid &) override
    {
        calls << QStringLiteral("deleteDevice ") + modelID.toString(QUuid::WithoutBraces);
    }
    void duplicateDevice(const QUuid &modelID, const QUuid &) override
    {
        calls << QStringLiteral("duplicateDevice ") + modelID.toString(QUuid::WithoutBraces);
    }
    void copySelectedArtboards(QMimeData &) override { calls << QStringLiteral("copySelectedArtboards"); }
    void pasteArtboards(const QMimeData &) override { calls << QStringLiteral("pasteArtboards"); }
    int pasteArtboardStyle(const std::vector<std::pair<QUuid, QUuid>> &pairs) override
    {
        calls << QStringLiteral("pasteArtboardStyle %1").arg(pairs.size());
        // Answers as if every pair had been applied; an empty list gives 0.
        return int(pairs.size());
    }
    int applyScreenshotToLocalizations(const QUuid &, const QUuid &, VXScreenRole,
        const std::vector<LocalizedScreenTarget> &targets, const QString &actionName) override
    {
        calls << QStringLiteral("applyScreenshotToLocalizations %1 %2").arg(targets.size()).arg(actionName);
        // Likewise reports each target as changed, so a caller's count equals the number of
        // targets it passed.
        return int(targets.size());
    }
    void resizeShapeBlock(const QUuid &, const QUuid &, const QString &actionName, double xPct, double yPct,
        double scalePct, double aspect) override
    {
        // Numbers use QString's default format of up to six significant digits: 30.0 is logged as
        // "30" and one third as "0.333333". Expected text has to be written the same way.
        calls << QStringLiteral("resizeShapeBlock %1 %2 %3 %4 %5")
                     .arg(actionName)
                     .arg(xPct)
                     .arg(yPct)
                     .arg(scalePct)
                     .arg(aspect);
    }
    void linkScreenshots(const std::vector<ScreenImageSnapshot> &, const std::vector<ScreenImageSnapshot> &) override
    {
        // Neither list of snapshots is kept, so a test can tell only that linking was requested.
        calls << QStringLiteral("linkScreenshots");
    }

    QStringList calls;
    // In order of registration, so the latest step is at the back.
    std::vector<std::function<void()>> undoSteps;
    std::vector<std::pair<QList<QUuid>, QList<QUuid>>> reorders;
    // What copyDevice() returns; set it to false to test how a caller handles a failed copy.
    bool copySucceeds = true;
    std::shared_ptr<VXArtboard> addArtboardResult;
};
