#pragma once

#include "platform/Observed.h"

#include <QFuture>
#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class Scheduler;

// The background images shipped among the resources: ordinary ones ("preset-bg-<n>")
// and panoramas ("background-pano-<n>"), listed once with their pixel sizes and small
// thumbnails made off the main thread. Observable: "images", "isLoading".
class BackgroundImageProvider : public std::enable_shared_from_this<BackgroundImageProvider>
{
public:
    enum class Kind { legacyPreset, pano };

    struct BackgroundImage {
        // File name with extension, as found.
        QString id;
        // File name without extension, in its own case.
        QString name;
        QString path;
        // "Background 7", "Panorama 12".
        QString displayName;
        std::optional<QImage> thumbnail;
        Kind kind = Kind::legacyPreset;
        std::optional<int> pixelWidth;
        std::optional<int> pixelHeight;
    };
    struct ThumbnailResult {
        std::optional<QImage> thumbnail;
        std::optional<int> pixelWidth;
        std::optional<int> pixelHeight;
    };

    static inline const QString presetPrefix = QStringLiteral("preset-bg-");
    static inline const QString panoPrefix = QStringLiteral("background-pano-");
    static constexpr int legacyThumbnailMaxPixelSize = 192;
    static constexpr int panoThumbnailMaxPixelSize = 1024;

    // Idle until load(); results are published through `scheduler`'s thread.
    BackgroundImageProvider(QString resourceFolder, std::shared_ptr<Scheduler> scheduler);

    // The one provider over the shipped resources, loading from its first use.
    static std::shared_ptr<BackgroundImageProvider> shared();

    // Lists the files now and makes the entries off this thread; `images` changes once,
    // when all are done. A second call does nothing. The future ends after publishing.
    QFuture<void> load();

    [[nodiscard]] const std::vector<BackgroundImage> &images() const;
    [[nodiscard]] bool isLoading() const;
    [[nodiscard]] std::vector<BackgroundImage> presetImages() const;
    [[nodiscard]] std::vector<BackgroundImage> panoramaImages() const;
    ObservationRegistrar &registrar() { return m_registrar; }

    // The qualifying files below `resourceFolder`, in discovery order.
    static QStringList discover(const QString &resourceFolder);
    // The panorama files sorted by number.
    static QStringList panoramaPaths(const QString &resourceFolder);
    // Of the shipped resources, computed once.
    static const QStringList &builtInPanoramaPaths();
    // Reads the sizes and a thumbnail of at most the kind's side; absent parts on failure.
    static ThumbnailResult generateThumbnail(const QString &path, Kind kind);
    // The entry for a file, or nothing when its name breaks the naming rule.
    static std::optional<BackgroundImage> makeEntry(const QString &path);

private:
    void publish(std::vector<BackgroundImage> images);

    const QString m_resourceFolder;
    const std::shared_ptr<Scheduler> m_scheduler;
    ObservationRegistrar m_registrar;
    Observed<std::vector<BackgroundImage>> m_images { m_registrar, "images" };
    Observed<bool> m_isLoading { m_registrar, "isLoading", false };
    bool m_started = false;
};
