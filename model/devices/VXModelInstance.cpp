#include "model/devices/VXModelInstance.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace {

std::optional<float> clampedHingeAngle(std::optional<float> angle)
{
    if (!angle || !std::isfinite(*angle))
        return std::nullopt;
    return std::clamp(*angle, 0.0f, 180.0f);
}

// Overrides match on their geometry alone.
bool sameOverride(const std::optional<VXModelTransforms::OverlayPlaneConfig> &a,
    const std::optional<VXModelTransforms::OverlayPlaneConfig> &b)
{
    if (!a || !b)
        return !a && !b;
    return a->size == b->size && a->positionOffset == b->positionOffset;
}

} // namespace

VXModelInstance::VXModelInstance(Properties p)
    : m_id(p.id)
    , m_assetName(std::move(p.assetName))
    , m_sourceModelID(p.sourceModelID.value_or(p.id))
    , m_instanceLabel(std::move(p.instanceLabel))
    , m_deviceStyle(p.deviceStyle)
    , m_clayColor(p.clayColor)
    , m_realisticFinish(std::move(p.realisticFinish))
    , m_uiOnlyOverlayCornerRadiusFactor(p.uiOnlyOverlayCornerRadiusFactor)
    , m_rotationEuler(p.rotationEuler)
    , m_scale(p.scale)
    , m_positionOffset(p.positionOffset)
    , m_screenImageURL(std::move(p.screenImageURL))
    , m_coverScreenImageURL(std::move(p.coverScreenImageURL))
    , m_hingeAngleDeg(clampedHingeAngle(p.hingeAngleDeg))
    , m_showsDisplayCutout(p.showsDisplayCutout)
    , m_dynamicOverlayConfig(std::move(p.dynamicOverlayConfig))
    , m_callouts(std::move(p.callouts))
{
}

VXModelInstance::VXModelInstance(const QString &assetName, const std::optional<QString> &instanceLabel)
    : VXModelInstance([&] {
        const bool duo = assetName == QLatin1String("iPhoneDuo");
        Properties p;
        p.assetName = assetName;
        p.instanceLabel = instanceLabel.value_or(VXModelTransforms::displayName(assetName));
        if (duo) {
            p.scale = { 0.5f, 0.5f, 0.5f };
            p.hingeAngleDeg = 90.0f;
        }
        return p;
    }())
{
}

QString VXModelInstance::assetName() const
{
    m_registrar.access("assetName");
    return m_assetName;
}

void VXModelInstance::assignAssetName(const QString &assetName)
{
    assignObserved(m_registrar, "assetName", m_assetName, assetName);
}

QUuid VXModelInstance::sourceModelID() const
{
    m_registrar.access("sourceModelID");
    return m_sourceModelID;
}

void VXModelInstance::setSourceModelID(const QUuid &sourceModelID)
{
    assignObserved(m_registrar, "sourceModelID", m_sourceModelID, sourceModelID);
}

QString VXModelInstance::instanceLabel() const
{
    m_registrar.access("instanceLabel");
    return m_instanceLabel;
}

void VXModelInstance::setInstanceLabel(const QString &instanceLabel)
{
    assignObserved(m_registrar, "instanceLabel", m_instanceLabel, instanceLabel);
}

VXDeviceStyle VXModelInstance::deviceStyle() const
{
    m_registrar.access("deviceStyle");
    return m_deviceStyle;
}

void VXModelInstance::setDeviceStyle(VXDeviceStyle deviceStyle)
{
    assignObserved(m_registrar, "deviceStyle", m_deviceStyle, deviceStyle);
}

Color VXModelInstance::clayColor() const
{
    m_registrar.access("clayColor");
    return m_clayColor;
}

void VXModelInstance::setClayColor(const Color &clayColor)
{
    assignObserved(m_registrar, "clayColor", m_clayColor, clayColor);
}

std::optional<QString> VXModelInstance::realisticFinish() const
{
    m_registrar.access("realisticFinish");
    return m_realisticFinish;
}

void VXModelInstance::setRealisticFinish(const std::optional<QString> &realisticFinish)
{
    assignObserved(m_registrar, "realisticFinish", m_realisticFinish, realisticFinish);
}

float VXModelInstance::uiOnlyOverlayCornerRadiusFactor() const
{
    m_registrar.access("uiOnlyOverlayCornerRadiusFactor");
    return m_uiOnlyOverlayCornerRadiusFactor;
}

void VXModelInstance::setUiOnlyOverlayCornerRadiusFactor(float factor)
{
    assignObserved(m_registrar, "uiOnlyOverlayCornerRadiusFactor", m_uiOnlyOverlayCornerRadiusFactor, factor);
}

Float3 VXModelInstance::rotationEuler() const
{
    m_registrar.access("rotationEuler");
    return m_rotationEuler;
}

void VXModelInstance::setRotationEuler(Float3 rotationEuler)
{
    assignObserved(m_registrar, "rotationEuler", m_rotationEuler, rotationEuler);
}

Float3 VXModelInstance::scale() const
{
    m_registrar.access("scale");
    return m_scale;
}

void VXModelInstance::setScale(Float3 scale)
{
    assignObserved(m_registrar, "scale", m_scale, scale);
}

Float3 VXModelInstance::positionOffset() const
{
    m_registrar.access("positionOffset");
    return m_positionOffset;
}

void VXModelInstance::setPositionOffset(Float3 positionOffset)
{
    assignObserved(m_registrar, "positionOffset", m_positionOffset, positionOffset);
}

std::optional<QUrl> VXModelInstance::screenImageURL() const
{
    m_registrar.access("screenImageURL");
    return m_screenImageURL;
}

void VXModelInstance::setScreenImageURL(const std::optional<QUrl> &url)
{
    assignObserved(m_registrar, "screenImageURL", m_screenImageURL, url);
}

std::optional<QUrl> VXModelInstance::coverScreenImageURL() const
{
    m_registrar.access("coverScreenImageURL");
    return m_coverScreenImageURL;
}

void VXModelInstance::setCoverScreenImageURL(const std::optional<QUrl> &url)
{
    assignObserved(m_registrar, "coverScreenImageURL", m_coverScreenImageURL, url);
}

std::optional<float> VXModelInstance::hingeAngleDeg() const
{
    m_registrar.access("hingeAngleDeg");
    return m_hingeAngleDeg;
}

void VXModelInstance::setHingeAngleDeg(std::optional<float> hingeAngleDeg)
{
    assignObserved(m_registrar, "hingeAngleDeg", m_hingeAngleDeg, hingeAngleDeg);
}

std::optional<bool> VXModelInstance::showsDisplayCutout() const
{
    m_registrar.access("showsDisplayCutout");
    return m_showsDisplayCutout;
}

void VXModelInstance::setShowsDisplayCutout(std::optional<bool> shows)
{
    assignObserved(m_registrar, "showsDisplayCutout", m_showsDisplayCutout, shows);
}

std::optional<VXModelTransforms::OverlayPlaneConfig> VXModelInstance::dynamicOverlayConfig() const
{
    m_registrar.access("dynamicOverlayConfig");
    return m_dynamicOverlayConfig;
}

void VXModelInstance::setDynamicOverlayConfig(const std::optional<OverlayPlaneConfig> &config)
{
    // The plane has no equality, so every assignment counts as a change.
    m_registrar.withMutation("dynamicOverlayConfig", [&] { m_dynamicOverlayConfig = config; });
}

std::vector<VXCallout> VXModelInstance::callouts() const
{
    m_registrar.access("callouts");
    return m_callouts;
}

void VXModelInstance::setCallouts(const std::vector<VXCallout> &callouts)
{
    assignObserved(m_registrar, "callouts", m_callouts, callouts);
}

std::shared_ptr<VXModelInstance> VXModelInstance::duplicate(std::optional<QUuid> id) const
{
    Properties p;
    p.id = id.value_or(m_id);
    p.sourceModelID = id ? *id : sourceModelID();
    p.assetName = assetName();
    p.instanceLabel = instanceLabel();
    p.deviceStyle = deviceStyle();
    p.clayColor = clayColor();
    p.rotationEuler = rotationEuler();
    p.scale = scale();
    p.positionOffset = positionOffset();
    p.screenImageURL = screenImageURL();
    p.coverScreenImageURL = coverScreenImageURL();
    p.hingeAngleDeg = hingeAngleDeg();
    p.showsDisplayCutout = showsDisplayCutout();
    p.realisticFinish = realisticFinish();
    p.dynamicOverlayConfig = dynamicOverlayConfig();
    p.uiOnlyOverlayCornerRadiusFactor = uiOnlyOverlayCornerRadiusFactor();
    p.callouts = callouts();
    return std::make_shared<VXModelInstance>(std::move(p));
}

void VXModelInstance::setAssetName(const QString &assetName)
{
    if (assetName == this->assetName())
        return;
    assignAssetName(assetName);
    setHingeAngleDeg(std::nullopt);
    setShowsDisplayCutout(std::nullopt);
    setRealisticFinish(std::nullopt);
    setDynamicOverlayConfig(std::nullopt);
}

void VXModelInstance::copyAttributes(const VXModelInstance &source)
{
    setAssetName(source.assetName());
    setDeviceStyle(source.deviceStyle());
    setClayColor(source.clayColor());
    setRealisticFinish(source.realisticFinish());
    setUiOnlyOverlayCornerRadiusFactor(source.uiOnlyOverlayCornerRadiusFactor());
    setRotationEuler(source.rotationEuler());
    setScale(source.scale());
    setPositionOffset(source.positionOffset());
    setHingeAngleDeg(source.hingeAngleDeg());
    setShowsDisplayCutout(source.showsDisplayCutout());
    if (!screenImageURL()) {
        setScreenImageURL(source.screenImageURL());
        setCoverScreenImageURL(source.coverScreenImageURL());
        setCallouts(source.callouts());
        setDynamicOverlayConfig(source.dynamicOverlayConfig());
    }
}

std::optional<QUrl> VXModelInstance::screenImageURL(VXScreenRole role) const
{
    return role == VXScreenRole::cover ? coverScreenImageURL() : screenImageURL();
}

bool VXModelInstance::isCalloutVisible(const VXCallout &callout) const
{
    if (callout.screenRole == VXScreenRole::cover && assetName() != QLatin1String("iPhoneDuo"))
        return false;
    return screenImageURL(callout.screenRole).has_value();
}

VXModelTransforms::OverlayPlaneConfig VXModelInstance::effectiveOverlayConfig() const
{
    const auto override = dynamicOverlayConfig();
    OverlayPlaneConfig plane = override ? *override : VXModelTransforms::overlayPlaneConfig(assetName());
    if (deviceStyle() == VXDeviceStyle::uiOnly)
        plane.cornerRadiusFactor = uiOnlyOverlayCornerRadiusFactor();
    return plane;
}

bool VXModelInstance::supportsDisplayCutout() const
{
    const QString name = assetName();
    return name == QLatin1String("iPhoneDuo") || VXModelTransforms::displayCutoutAssetName(name).has_value();
}

std::optional<VXDeviceFinishCatalog::Finish> VXModelInstance::selectedFinish() const
{
    if (deviceStyle() != VXDeviceStyle::realistic)
        return std::nullopt;
    const auto finish = VXDeviceFinishCatalog::finish(realisticFinish(), assetName());
    if (!finish || !finish->resourcePrefix)
        return std::nullopt;
    return finish;
}

bool operator==(const VXModelInstance &a, const VXModelInstance &b)
{
    return a.m_id == b.m_id && a.m_assetName == b.m_assetName && a.m_sourceModelID == b.m_sourceModelID
        && a.m_instanceLabel == b.m_instanceLabel && a.m_deviceStyle == b.m_deviceStyle
        && a.m_clayColor == b.m_clayColor && a.m_realisticFinish == b.m_realisticFinish
        && a.m_rotationEuler == b.m_rotationEuler && a.m_scale == b.m_scale && a.m_positionOffset == b.m_positionOffset
        && a.m_screenImageURL == b.m_screenImageURL && a.m_coverScreenImageURL == b.m_coverScreenImageURL
        && a.m_hingeAngleDeg == b.m_hingeAngleDeg && a.m_showsDisplayCutout == b.m_showsDisplayCutout
        && sameOverride(a.m_dynamicOverlayConfig, b.m_dynamicOverlayConfig)
        && a.m_uiOnlyOverlayCornerRadiusFactor == b.m_uiOnlyOverlayCornerRadiusFactor && a.m_callouts == b.m_callouts;
}

size_t qHash(const VXModelInstance &instance, size_t seed)
{
    return qHash(instance.id(), seed);
}
