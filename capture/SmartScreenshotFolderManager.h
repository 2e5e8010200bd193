#pragma once

#include "canvas/ports/ScreenshotFolderScanning.h"
#include "model/catalogs/ImagePixelSize.h"
#include "model/devices/VXScreenRole.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class Scheduler;

// Refreshes a linked screenshots folder: resolves the bookmark, reads the folder's layout
// (language folders, device folders, one device folder or loose images), pairs the files
// with the devices of the matching artboards and imports them one after another.
//
// Listing and matching run off the main thread on a snapshot of the document; the
// imports run on the main thread, each awaited before the next. A refresh touches only
// its own link: when the view model no longer holds the bookmark it started with, the
// remaining imports are dropped.
class SmartScreenshotFolderManager final : public ScreenshotFolderScanning,
                                           public std::enable_shared_from_this<SmartScreenshotFolderManager>
{
public:
    struct ModelSnapshot {
        QUuid id;
        QString assetName;
        QString displayNameKey;
        bool supportsDualScreens = false;
    };
    struct ArtboardSnapshot {
        QUuid id;
        std::optional<QString> languageCode;
        std::optional<qint64> sequenceIndex;
        QString baseName;
        bool isClosedDuo = false;
        std::vector<ModelSnapshot> models;
    };
    struct ProjectSnapshot {
        std::vector<ArtboardSnapshot> variants;
        std::vector<ArtboardSnapshot> baseArtboards;
        std::optional<QString> activeLanguage;
        std::optional<QString> baseLanguageCode;
    };
    struct Target {
        QUuid artID;
        QUuid modelID;
        bool supportsDualScreens = false;
        bool isClosed = false;
        friend bool operator==(const Target &, const Target &) = default;
    };

    // One file for one display, and the name recorded when its import completes.
    struct PlannedImport {
        QUrl file;
        QUuid artID;
        QUuid modelID;
        VXScreenRole role = VXScreenRole::primary;
        QString recordedName;
    };
    struct Batch {
        QString languageKey;
        std::vector<PlannedImport> imports;
    };
    // Which batches a count in the summary adds up.
    using BatchIndices = std::vector<size_t>;
    // What the off-thread part of a refresh decided: the imports in their order, and the
    // summary once the number of completed imports of each batch is known.
    struct Plan {
        std::vector<Batch> batches;
        std::function<QString(const std::vector<int> &completed)> summarize;
    };

    struct FolderContents {
        // Set when the folder holds images directly; the device folders are then ignored.
        std::optional<QList<QUrl>> images;
        // Device-folder key to that subfolder's images.
        std::map<QString, QList<QUrl>> deviceFolders;
    };
    struct InferredLanguage {
        QString code;
        std::optional<QString> note;
    };

    explicit SmartScreenshotFolderManager(std::weak_ptr<VXCanvasViewModel> viewModel);

    void refreshLinkedFolder(const ScreenshotFolderBinding &binding, const std::optional<QString> &assetName,
        std::function<void(Result)> completion) override;

    // Main thread. Empty when the view model is gone.
    [[nodiscard]] ProjectSnapshot makeProjectSnapshot() const;

    // The folder a bookmark leads to: the versioned form, or a bare path that older links
    // stored. None when it is missing or no folder.
    [[nodiscard]] static std::optional<QString> resolveFolder(const QByteArray &bookmarkData);
    [[nodiscard]] static QString screenshotsRoot(const QString &folder);
    // The whole off-thread part: resolution, root, scan, matching. Any thread.
    [[nodiscard]] static Plan planRefresh(
        const QByteArray &bookmarkData, const ProjectSnapshot &snapshot, const std::optional<QString> &assetName);
    [[nodiscard]] static Plan scan(
        const QString &folder, const ProjectSnapshot &snapshot, const std::optional<QString> &assetName);
    // The languages, then the files in name order, grouped as the panel shows them.
    [[nodiscard]] static ScreenshotScanDetails makeDetails(const QHash<QString, QStringList> &table);

    // Recognition; pure apart from reading the file system.
    [[nodiscard]] static QStringList nameWords(const QString &name);
    [[nodiscard]] static QString normalizedDeviceName(const QString &name);
    [[nodiscard]] static std::optional<QString> regionalLanguageCode(const QStringList &words);
    [[nodiscard]] static std::optional<QString> languageFamily(const QStringList &words);
    [[nodiscard]] static std::optional<QString> projectLanguageCode(
        const QString &family, const std::vector<ArtboardSnapshot> &artboards, const std::optional<QString> &fallback);
    [[nodiscard]] static QString defaultRegionalCode(const QString &family);
    [[nodiscard]] static InferredLanguage inferLanguageCode(const QString &folderName,
        const std::vector<ArtboardSnapshot> &artboards, const std::optional<QString> &fallback);
    [[nodiscard]] static bool isLanguageFolderName(const QString &name);
    [[nodiscard]] static FolderContents folderContents(const QString &folder);
    [[nodiscard]] static bool screenshotFileOrder(const QUrl &first, const QUrl &second);
    [[nodiscard]] static bool artboardOrder(const ArtboardSnapshot &first, const ArtboardSnapshot &second);
    [[nodiscard]] static std::optional<VXScreenRole> duoScreenKind(const ImagePixelSize &pixelSize);
    [[nodiscard]] static VXScreenRole screenRole(const QUrl &file, const std::optional<VXScreenRole> &defaultKind);
    [[nodiscard]] static std::optional<VXScreenRole> defaultScreenRole(const QString &deviceKey);

    // Targets and assignment.
    [[nodiscard]] static std::vector<ModelSnapshot> matchingModels(
        const QString &deviceFolder, const ArtboardSnapshot &artboard);
    [[nodiscard]] static std::vector<Target> targets(
        const QString &deviceFolder, const std::vector<ArtboardSnapshot> &artboards);
    [[nodiscard]] static std::vector<Target> targets(
        const std::vector<ArtboardSnapshot> &artboards, const std::optional<QString> &assetName);
    // Adds the pairs of files and targets as batches of the plan and returns them.
    static BatchIndices assignImages(const QList<QUrl> &files, const std::vector<Target> &targets,
        const QString &languageKey, const std::optional<VXScreenRole> &defaultKind, Plan &plan);

    // Application of each layout.
    [[nodiscard]] static std::optional<std::vector<ArtboardSnapshot>> artboards(
        const QString &language, const std::vector<ArtboardSnapshot> &variants);
    [[nodiscard]] static Plan applyLanguageFolders(const QStringList &folders,
        const std::vector<ArtboardSnapshot> &variants, const std::vector<ArtboardSnapshot> &baseArtboards,
        const std::optional<QString> &baseLanguageCode, const std::optional<QString> &assetName);
    [[nodiscard]] static Plan applyDeviceFolders(const QStringList &folders, const ProjectSnapshot &snapshot);
    [[nodiscard]] static Plan applyDeviceFolder(
        const QList<QUrl> &images, const QString &deviceKey, const ProjectSnapshot &snapshot);
    [[nodiscard]] static Plan applyFlatFolder(
        const QList<QUrl> &images, const ProjectSnapshot &snapshot, const std::optional<QString> &assetName);

private:
    struct Run;
    void importNext(const std::shared_ptr<Run> &run);
    void finish(const std::shared_ptr<Run> &run);

    std::weak_ptr<VXCanvasViewModel> m_viewModel;
};
