#pragma once

#include "model/devices/VXDeviceStyle.h"
#include "model/devices/VXModelTransforms.h"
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
class VXModelInstance;

// The foldable two-screen "iPhoneDuo": one runtime per placed device poses its
// hinge, keeps its callout anchors on the moving halves, loads its two screen
// images and rebuilds its materials for the device style.
//
// The statics (availability, configuration, screen planes) live in the model
// library; the instance members are defined by the render library, which owns the
// scene. Instances are made with std::make_shared and used on the main thread.
class VXDuoRuntime : public std::enable_shared_from_this<VXDuoRuntime>
{
public:
    struct Source {
        QUrl assetURL;
        QUrl calibrationURL;
        friend bool operator==(const Source &, const Source &) = default;

        // None without a folder or while the calibration is not a readable file there.
        // The model itself is built in code, so only its file name is kept.
        [[nodiscard]] static std::optional<Source> fromResourceURL(const std::optional<QUrl> &resourceURL);
        // From the application's resources, looked up once per process.
        [[nodiscard]] static const std::optional<Source> &main();
    };

    enum class Screen { inner, cover };

    struct Configuration {
        Source source;
        float angle = 180;
        std::optional<QUrl> coverImageURL;
        bool showsCutout = true;
        // Floats compare by value, so a NaN angle never equals.
        friend bool operator==(const Configuration &, const Configuration &) = default;
    };

    struct JointPose {
        QString name;
        std::vector<float> translation;
        std::vector<float> rotation;
        std::vector<float> scale;
    };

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

    // ---- Model-side statics (model library) ----

    // Looked up once per process among the resources.
    [[nodiscard]] static bool isAvailable();
    [[nodiscard]] static const VXModelTransforms::OverlayPlaneConfig &coverScreenPlane();
    [[nodiscard]] static const VXModelTransforms::OverlayPlaneConfig &innerScreenPlane();
    // The render engine's names for the same two planes.
    [[nodiscard]] static const VXModelTransforms::OverlayPlaneConfig &innerOverlayConfig() { return innerScreenPlane(); }
    [[nodiscard]] static const VXModelTransforms::OverlayPlaneConfig &coverOverlayConfig() { return coverScreenPlane(); }

    static inline const QString assetResourceName = QStringLiteral("iPhoneDuo.usdz");
    // The resource that marks the foldable's calibration as shipped.
    static inline const QString calibrationResourceName = QStringLiteral("iPhoneDuo-joint-poses.json");
    // The uncached lookup behind isAvailable().
    [[nodiscard]] static bool findSource();
    // Tests force availability either way; nullopt returns to the real lookup.
    static void overrideAvailabilityForTesting(std::optional<bool> available);

    // None unless the device is "iPhoneDuo" and the source is shipped. Reads the
    // device's properties through observation.
    [[nodiscard]] static std::optional<Configuration> configuration(const VXModelInstance &model);
    // A negative angle becomes 0, 180 or more becomes 180; absent or not finite reads as 180.
    [[nodiscard]] static float clampedAngle(std::optional<float> degrees);

    static inline const QStringList requiredJointNames{QStringLiteral("Root"), QStringLiteral("Root/Hinge_Left"),
                                                       QStringLiteral("Root/Hinge_Right"),
                                                       QStringLiteral("Root/Screen_Left"),
                                                       QStringLiteral("Root/Screen_Right")};
    static inline const QString innerMaterialName = QStringLiteral("Display_Inner");
    static inline const QString coverMaterialName = QStringLiteral("Display_Cover");
    static inline const QString fillMaterialName = QStringLiteral("Display_Cover_Fill");
    static inline const QStringList cameraMaterialNames{QStringLiteral("Camera_Cover_Trim"),
                                                        QStringLiteral("Camera_Cover_Black"),
                                                        QStringLiteral("Camera_Cover_Lens")};

    // Where the cover anchor sits in the flat pose: behind the left half, turned to face out.
    [[nodiscard]] static Scene3DTransform coverAnchorOffset();
    // Fits an image to the inner display's rectangle of the model's texture space.
    [[nodiscard]] static Scene3DTextureTransform innerScreenTextureTransform();

    // ---- Runtime (render library) ----

    // Takes over the freshly built model entity. Throws ContractError, or the read
    // and decoding errors of the calibration file as they come.
    VXDuoRuntime(std::shared_ptr<Scene3DEntity> model, Source source);
    ~VXDuoRuntime();
    VXDuoRuntime(const VXDuoRuntime &) = delete;
    VXDuoRuntime &operator=(const VXDuoRuntime &) = delete;

    // False, changing nothing, when the angle is not finite.
    bool applyHingeAngle(float degrees);
    void applyStyle(VXDeviceStyle style, const Color &clayColor, bool showsCutout);
    // Loads the inner display, then, unless a newer request or an invalidation took
    // over meanwhile, the cover display; `done` runs once both waits are over.
    void setScreenImages(const std::optional<QUrl> &primary, const std::optional<QUrl> &cover,
                         std::function<void()> done = {});
    // Drops the display's cache so that the next request reads its file again.
    void invalidateScreen(Screen screen);

    [[nodiscard]] static Float4x4 matrix(const Scene3DTransform &transform);
    // Shorter-arc spherical blend of the rotation, linear blend of scale and translation.
    [[nodiscard]] static Scene3DTransform interpolate(const Scene3DTransform &a, const Scene3DTransform &b, float t);
    // Each joint's model-space matrix, its parent found by dropping the last path component.
    [[nodiscard]] static std::vector<Float4x4> modelMatrices(const std::vector<QString> &jointNames,
                                                             const std::vector<Scene3DTransform> &pose);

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
