#pragma once

#include "model/devices/VXCallout.h"
#include "model/devices/VXDeviceFinishCatalog.h"
#include "model/devices/VXDeviceStyle.h"
#include "model/devices/VXModelTransforms.h"
#include "model/devices/VXScreenRole.h"
#include "platform/Color.h"
#include "platform/Observed.h"
#include "platform/SimdTypes.h"

#include <QString>
#include <QUrl>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

// One device placed on an artboard. Observable: getters register a read of their
// property, setters announce only a real change (the overlay override announces
// every assignment) and refuse a number that is not finite. Equal by value, hashed by
// identifier. Main thread only.
class VXModelInstance
{
public:
    using OverlayPlaneConfig = VXModelTransforms::OverlayPlaneConfig;

    // The devices every new artboard starts with: one new default phone.
    [[nodiscard]] static std::vector<std::shared_ptr<VXModelInstance>> defaultDeviceList();

    // Every stored value, for the full initialiser.
    struct Properties {
        QUuid id = QUuid::createUuid();
        QString assetName;
        // Absent: the device's own id.
        std::optional<QUuid> sourceModelID;
        QString instanceLabel;
        VXDeviceStyle deviceStyle = VXDeviceStyle::realistic;
        Color clayColor = Color::rgba(0.8, 0.8, 0.8, 1);
        // Euler angles in radians.
        Float3 rotationEuler { 0, 0, 0 };
        Float3 scale { 1, 1, 1 };
        // Scene units; +x moves the device to the left.
        Float3 positionOffset { 0, 0, 0 };
        std::optional<QUrl> screenImageURL;
        std::optional<QUrl> coverScreenImageURL;
        // Degrees, 0 closed to 180 flat; stored clamped, non-finite stored as absent.
        std::optional<float> hingeAngleDeg;
        std::optional<bool> showsDisplayCutout;
        std::optional<QString> realisticFinish;
        std::optional<OverlayPlaneConfig> dynamicOverlayConfig;
        float uiOnlyOverlayCornerRadiusFactor = 0;
        std::vector<VXCallout> callouts;
    };

    // The full initialiser.
    explicit VXModelInstance(Properties properties);
    // A new device for an asset; without a label it takes the asset's display name.
    explicit VXModelInstance(const QString &assetName, const std::optional<QString> &instanceLabel = std::nullopt);
    VXModelInstance(const VXModelInstance &) = delete;
    VXModelInstance &operator=(const VXModelInstance &) = delete;

    [[nodiscard]] const QUuid &id() const { return m_id; }

    [[nodiscard]] QString assetName() const;
    // Changes only the name; setAssetName() switches the asset with its resets.
    void assignAssetName(const QString &assetName);
    [[nodiscard]] QUuid sourceModelID() const;
    void setSourceModelID(const QUuid &sourceModelID);
    [[nodiscard]] QString instanceLabel() const;
    void setInstanceLabel(const QString &instanceLabel);
    [[nodiscard]] VXDeviceStyle deviceStyle() const;
    void setDeviceStyle(VXDeviceStyle deviceStyle);
    [[nodiscard]] Color clayColor() const;
    void setClayColor(const Color &clayColor);
    [[nodiscard]] std::optional<QString> realisticFinish() const;
    void setRealisticFinish(const std::optional<QString> &realisticFinish);
    [[nodiscard]] float uiOnlyOverlayCornerRadiusFactor() const;
    void setUiOnlyOverlayCornerRadiusFactor(float factor);
    [[nodiscard]] Float3 rotationEuler() const;
    void setRotationEuler(Float3 rotationEuler);
    [[nodiscard]] Float3 scale() const;
    void setScale(Float3 scale);
    [[nodiscard]] Float3 positionOffset() const;
    void setPositionOffset(Float3 positionOffset);
    [[nodiscard]] std::optional<QUrl> screenImageURL() const;
    void setScreenImageURL(const std::optional<QUrl> &url);
    [[nodiscard]] std::optional<QUrl> coverScreenImageURL() const;
    void setCoverScreenImageURL(const std::optional<QUrl> &url);
    [[nodiscard]] std::optional<float> hingeAngleDeg() const;
    void setHingeAngleDeg(std::optional<float> hingeAngleDeg);
    [[nodiscard]] std::optional<bool> showsDisplayCutout() const;
    void setShowsDisplayCutout(std::optional<bool> shows);
    [[nodiscard]] std::optional<OverlayPlaneConfig> dynamicOverlayConfig() const;
    void setDynamicOverlayConfig(const std::optional<OverlayPlaneConfig> &config);
    [[nodiscard]] std::vector<VXCallout> callouts() const;
    void setCallouts(const std::vector<VXCallout> &callouts);

    // Without an id: an equal clone. With one: a new device whose source is itself.
    [[nodiscard]] std::shared_ptr<VXModelInstance> duplicate(std::optional<QUuid> id = std::nullopt) const;
    // Switches to another asset, dropping the hinge angle, cutout preference, finish and overlay override.
    void setAssetName(const QString &assetName);
    // Takes over another device's look and pose; its screenshots only when this device has none.
    void copyAttributes(const VXModelInstance &source);

    [[nodiscard]] std::optional<QUrl> screenImageURL(VXScreenRole role) const;
    [[nodiscard]] bool isCalloutVisible(const VXCallout &callout) const;
    [[nodiscard]] OverlayPlaneConfig effectiveOverlayConfig() const;
    [[nodiscard]] bool supportsDisplayCutout() const;
    // The finish in effect: only in the realistic style, and only one with textures.
    [[nodiscard]] std::optional<VXDeviceFinishCatalog::Finish> selectedFinish() const;

    // Callout positions as the inspector shows them: in screen widths and heights,
    // turned with the device.
    [[nodiscard]] OverlayPlaneConfig calloutPlaneConfig(VXScreenRole role) const;
    [[nodiscard]] Float2 normalizedCalloutOffset(const VXCallout &callout) const;
    [[nodiscard]] Float2 calloutOffset(Float2 normalizedOffset, const VXCallout &callout) const;

    [[nodiscard]] ObservationRegistrar &registrar() const { return m_registrar; }

    friend bool operator==(const VXModelInstance &a, const VXModelInstance &b);

private:
    // A value with a NaN or infinity in it is refused: the document could not be saved.
    template <typename T> static std::optional<T> finite(T value);

    mutable ObservationRegistrar m_registrar;
    const QUuid m_id;
    Observed<QString> m_assetName { m_registrar, "assetName" };
    Observed<QUuid> m_sourceModelID { m_registrar, "sourceModelID" };
    Observed<QString> m_instanceLabel { m_registrar, "instanceLabel" };
    Observed<VXDeviceStyle> m_deviceStyle { m_registrar, "deviceStyle", VXDeviceStyle::realistic };
    Observed<Color> m_clayColor { m_registrar, "clayColor" };
    Observed<std::optional<QString>> m_realisticFinish { m_registrar, "realisticFinish" };
    Observed<float> m_uiOnlyOverlayCornerRadiusFactor { m_registrar, "uiOnlyOverlayCornerRadiusFactor", 0, finite };
    Observed<Float3> m_rotationEuler { m_registrar, "rotationEuler", {}, finite };
    Observed<Float3> m_scale { m_registrar, "scale", {}, finite };
    Observed<Float3> m_positionOffset { m_registrar, "positionOffset", {}, finite };
    Observed<std::optional<QUrl>> m_screenImageURL { m_registrar, "screenImageURL" };
    Observed<std::optional<QUrl>> m_coverScreenImageURL { m_registrar, "coverScreenImageURL" };
    Observed<std::optional<float>> m_hingeAngleDeg { m_registrar, "hingeAngleDeg", {}, finite };
    Observed<std::optional<bool>> m_showsDisplayCutout { m_registrar, "showsDisplayCutout" };
    Observed<std::optional<OverlayPlaneConfig>> m_dynamicOverlayConfig { m_registrar, "dynamicOverlayConfig" };
    Observed<std::vector<VXCallout>> m_callouts { m_registrar, "callouts", {}, finite };
};

// By identifier only, so equal devices hash alike.
[[nodiscard]] size_t qHash(const VXModelInstance &instance, size_t seed = 0);
