#pragma once

#include "canvas/UndoCoordinating.h"

#include <QStringList>

// Records the steps asked of it; performs nothing unless a test installs a handler.
class FakeUndoCoordinator final : public UndoCoordinating
{
public:
    void registerUndoStep(const QString &actionName, std::function<void()> undo) override
    {
        calls << QStringLiteral("registerUndoStep ") + actionName;
        undoSteps.push_back(std::move(undo));
    }
    std::shared_ptr<VXArtboard> addArtboard(
        const std::optional<QString> &, const std::optional<QString> &, const std::optional<QUuid> &) override
    {
        calls << QStringLiteral("addArtboard");
        return addArtboardResult;
    }
    void addDevice(const QString &assetName, const QUuid &artboardID) override
    {
        calls << QStringLiteral("addDevice %1 %2").arg(assetName, artboardID.toString(QUuid::WithoutBraces));
    }
    void duplicateArtboards(const QList<QUuid> &artboardIDs) override
    {
        calls << QStringLiteral("duplicateArtboards %1").arg(artboardIDs.size());
    }
    void deleteArtboards(const QList<QUuid> &artboardIDs, const QString &actionName) override
    {
        calls << QStringLiteral("deleteArtboards %1 %2").arg(artboardIDs.size()).arg(actionName);
    }
    void linkScreenshots(
        const std::vector<ScreenImageSnapshot> &apply, const std::vector<ScreenImageSnapshot> &restore) override
    {
        calls << QStringLiteral("linkScreenshots");
        if (onLinkScreenshots)
            onLinkScreenshots(apply, restore);
    }

    QStringList calls;
    std::vector<std::function<void()>> undoSteps;
    std::shared_ptr<VXArtboard> addArtboardResult;
    std::function<void(const std::vector<ScreenImageSnapshot> &, const std::vector<ScreenImageSnapshot> &)>
        onLinkScreenshots;
};
