#pragma once

#include "model/devices/VXDeviceFinishCatalog.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class Scene3DEntity;
class Scene3DTexture;

enum class VXDeviceFinishError {
    // No PNG of that name among the application's resources.
    fileNotFound,
    // The file is there but does not decode as an image.
    unreadableTexture,
};

[[nodiscard]] QString deviceFinishErrorDescription(VXDeviceFinishError error);

// Turns a realistic device's chosen finish into textures and writes them into the
// model's finish materials. One per engine; its caches live as long as the engine and
// are shared by all of its boards. Main thread only.
class VXDeviceFinishRenderer
{
public:
    struct Textures {
        std::shared_ptr<const Scene3DTexture> baseColor;
        std::shared_ptr<const Scene3DTexture> roughness;
        friend bool operator==(const Textures &, const Textures &) = default;
    };

    // A material a finish repaints: the entity of that name below the device's model
    // entity, its material at that index, which must bear that name.
    struct Slot {
        QString entityName;
        int materialIndex = 0;
        QString materialName;
        friend bool operator==(const Slot &, const Slot &) = default;
    };

    // No textures (a finish without resources) or the textures, or why they could not be had.
    using TexturesResult = std::variant<std::optional<Textures>, VXDeviceFinishError>;

    // `resourceFolder` empty: the application's resources.
    explicit VXDeviceFinishRenderer(QString resourceFolder = {});

    // Loaded once per finish and kept; the roughness texture once per name for every finish
    // that shares it. A failure caches nothing new, so a later call tries again.
    [[nodiscard]] TexturesResult textures(
        const VXDeviceFinishCatalog::Finish &finish, const QString &roughnessTextureName);
    // Reads the textures of a finish that are not cached yet on a worker thread and
    // caches them on the main thread before `done` runs, so that `textures` then reads
    // nothing itself. `done` is not run once this renderer is gone.
    void prefetch(
        const VXDeviceFinishCatalog::Finish &finish, const QString &roughnessTextureName, std::function<void()> done);
    // All slots or none: true when every slot was updated; on false no entity has changed.
    static bool apply(const Textures &textures, Scene3DEntity &modelEntity, const std::vector<Slot> &targets);
    // The path of the PNG resource of that name (without extension).
    [[nodiscard]] std::variant<QString, VXDeviceFinishError> resourceURL(const QString &name) const;

    // The materials that the finishes of an asset repaint: the first material of every part
    // the catalog's `meshNames` lists; empty for an asset without finishes.
    [[nodiscard]] static std::vector<Slot> finishSlots(const QString &assetName);
    // The name of the material a finish repaints on each of those parts.
    static inline const QString finishMaterialName = QStringLiteral("Case_Black");

private:
    [[nodiscard]] std::variant<std::shared_ptr<const Scene3DTexture>, VXDeviceFinishError> loadTexture(
        const QString &name) const;
    // The blocking read behind both; any thread.
    [[nodiscard]] static std::shared_ptr<const Scene3DTexture> readTexture(const QString &path);

    QString m_resourceFolder;
    QHash<QString, Textures> m_cache;
    QHash<QString, std::shared_ptr<const Scene3DTexture>> m_roughnessCache;
    // Expires with this renderer, for reads that answer later.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
