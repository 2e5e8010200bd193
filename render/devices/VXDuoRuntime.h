#pragma once

#include "model/devices/VXDeviceStyle.h"
#include "model/devices/VXDuoConfiguration.h"
#include "platform/scene3d/Float4x4.h"
#include "platform/scene3d/Scene3DMaterial.h"
#include "platform/scene3d/Scene3DTextureTransform.h"
#include "platform/scene3d/Scene3DTransform.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

class DuoScreenLoad;
class Scene3DEntity;
class Scene3DTexture;

// The foldable two-screen "iPhoneDuo" in a board's scene: one runtime per placed device
// poses its hinge, keeps its callout anchors on the moving halves, loads its two screen
// images and rebuilds its materials for the device style. What the model knows of the
// device (its configuration, availability and screen planes) is VXDuoConfiguration.
// Instances are made with std::make_shared and used on the main thread.
class VXDuoRuntime : public std::enable_shared_from_this<VXDuoRuntime>
{
public:
    using Source = VXDuoConfiguration::Source;

    enum class Screen { inner, cover };

    struct JointPose {
        QString name;
        std::vector<float> translation;
        std::vector<float> rotation;
        std::vector<float> scale;
    };

    // The model or its calibration breaks the runtime's contract of joint and material names.
    class ContractError : public std::runtime_error
    {
    public:
        enum class Kind { missingMaterial, invalidCalibration, missingRig, unexpectedJoints };
        ContractError(Kind kind, QString materialName = {});
        [[nodiscard]] Kind kind() const { return m_kind; }
        // The wanted name of a missing material; empty for the other kinds.
        [[nodiscard]] const QString &materialName() const { return m_materialName; }

    private:
        Kind m_kind;
        QString m_materialName;
    };

    using Texture = std::shared_ptr<const Scene3DTexture>;

    struct ScreenCache {
        // None: the device has no image for this display and shows its placeholder.
        std::optional<QUrl> url;
        Texture texture;
        QUuid generation;
        std::shared_ptr<DuoScreenLoad> loading;
    };

    // How screen textures are read. Each call answers its completion exactly once,
    // at once or later on the main thread; a null texture means the read failed.
    struct TextureLoader {
        using Completion = std::function<void(Texture)>;
        std::function<void(const QUrl &file, Completion)> loadFile;
        std::function<void(const QString &resourceName, Completion)> loadResource;
    };

    static inline const QStringList requiredJointNames { QStringLiteral("Root"), QStringLiteral("Root/Hinge_Left"),
        QStringLiteral("Root/Hinge_Right"), QStringLiteral("Root/Screen_Left"), QStringLiteral("Root/Screen_Right") };
    static inline const QString innerMaterialName = QStringLiteral("Display_Inner");
    static inline const QString coverMaterialName = QStringLiteral("Display_Cover");
    static inline const QString fillMaterialName = QStringLiteral("Display_Cover_Fill");
    static inline const QStringList cameraMaterialNames { QStringLiteral("Camera_Cover_Trim"),
        QStringLiteral("Camera_Cover_Black"), QStringLiteral("Camera_Cover_Lens") };

    // Where the cover anchor sits in the flat pose: behind the left half, turned to face out.
    [[nodiscard]] static Scene3DTransform coverAnchorOffset();
    // Fits an image to the inner display's rectangle of the model's texture space.
    [[nodiscard]] static Scene3DTextureTransform innerScreenTextureTransform();

    // Takes over the freshly built model entity. Throws ContractError, std::runtime_error
    // when the calibration file cannot be read, JsonDecodingError or nlohmann::json's
    // parse_error when it does not decode.
    VXDuoRuntime(std::shared_ptr<Scene3DEntity> model, Source source);
    ~VXDuoRuntime();
    VXDuoRuntime(const VXDuoRuntime &) = delete;
    VXDuoRuntime &operator=(const VXDuoRuntime &) = delete;

    // False, changing nothing, when the angle is not finite.
    bool applyHingeAngle(float degrees);
    void applyStyle(VXDeviceStyle style, const Color &clayColor, bool showsCutout);
    // Loads the inner display, then, unless a newer request or an invalidation took
    // over meanwhile, the cover display; `done` runs once both waits are over.
    void setScreenImages(
        const std::optional<QUrl> &primary, const std::optional<QUrl> &cover, std::function<void()> done = {});
    // Drops the display's cache so that the next request reads its file again.
    void invalidateScreen(Screen screen);

    [[nodiscard]] static Float4x4 matrix(const Scene3DTransform &transform);
    // Shorter-arc spherical blend of the rotation, linear blend of scale and translation.
    [[nodiscard]] static Scene3DTransform interpolate(const Scene3DTransform &a, const Scene3DTransform &b, float t);
    // Each joint's model-space matrix, its parent found by dropping the last path component.
    [[nodiscard]] static std::vector<Float4x4> modelMatrices(
        const std::vector<QString> &jointNames, const std::vector<Scene3DTransform> &pose);

    [[nodiscard]] const Source &source() const { return m_source; }
    [[nodiscard]] const std::shared_ptr<Scene3DEntity> &root() const { return m_root; }
    [[nodiscard]] const std::shared_ptr<Scene3DEntity> &rig() const { return m_rig; }
    [[nodiscard]] const std::shared_ptr<Scene3DEntity> &leftAnchor() const { return m_leftAnchor; }
    [[nodiscard]] const std::shared_ptr<Scene3DEntity> &rightAnchor() const { return m_rightAnchor; }
    [[nodiscard]] const std::shared_ptr<Scene3DEntity> &coverAnchor() const { return m_coverAnchor; }
    [[nodiscard]] const std::vector<QString> &materialNames() const { return m_materialNames; }
    [[nodiscard]] const std::vector<Scene3DMaterial> &originalMaterials() const { return m_originalMaterials; }
    [[nodiscard]] int innerIndex() const { return m_innerIndex; }
    [[nodiscard]] int coverIndex() const { return m_coverIndex; }
    [[nodiscard]] int fillIndex() const { return m_fillIndex; }
    [[nodiscard]] const std::set<int> &cameraIndices() const { return m_cameraIndices; }
    [[nodiscard]] const std::vector<Scene3DTransform> &closedPose() const { return m_closed; }
    [[nodiscard]] const std::vector<Scene3DTransform> &flatPose() const { return m_flat; }
    [[nodiscard]] float angle() const { return m_angle; }
    // Empty at first and after an invalidation, else (inner, cover).
    [[nodiscard]] const std::vector<std::optional<QUrl>> &requestedImages() const { return m_requestedImages; }
    [[nodiscard]] const QUuid &screenRequest() const { return m_screenRequest; }
    [[nodiscard]] const ScreenCache *screenCache(Screen screen) const;

    // Process-wide; the default reads files and resources at once.
    static void setTextureLoader(TextureLoader loader);
    static void resetTextureLoader();
    // Forgets the shared placeholders so that a test starts from a fresh process state.
    static void resetPlaceholdersForTesting();

private:
    void loadScreen(Screen screen, const std::optional<QUrl> &url, std::function<void()> then);
    [[nodiscard]] Scene3DMaterial screenMaterial(Screen screen) const;

    Source m_source;
    std::shared_ptr<Scene3DEntity> m_root;
    std::shared_ptr<Scene3DEntity> m_rig;
    std::vector<QString> m_materialNames;
    std::vector<Scene3DMaterial> m_originalMaterials;
    int m_innerIndex = -1;
    int m_coverIndex = -1;
    int m_fillIndex = -1;
    std::set<int> m_cameraIndices;
    std::vector<QString> m_jointNames;
    std::vector<Scene3DTransform> m_closed;
    std::vector<Scene3DTransform> m_flat;
    std::vector<Float4x4> m_flatWorld;
    std::shared_ptr<Scene3DEntity> m_leftAnchor;
    std::shared_ptr<Scene3DEntity> m_rightAnchor;
    std::shared_ptr<Scene3DEntity> m_coverAnchor;
    std::map<Screen, ScreenCache> m_screenCaches;
    std::vector<std::optional<QUrl>> m_requestedImages;
    QUuid m_screenRequest;
    float m_angle = 180;
};
