/*
 * Holds the state of one placed device in observed fields that share one registrar, so reads and
 * changes made through the accessors are tracked field by field. Both the short constructor and
 * duplicate() feed the constructor that takes Properties, which makes it the single place where a
 * device is filled. Operations that touch several fields depend on their order of calls:
 * setAssetName() clears what belonged to the old asset, and copyAttributes() relies on that before
 * it fills the values in again. The derived queries combine the fields with the asset tables and
 * the finish catalogue and store nothing themselves.
 */
#include "model/devices/VXModelInstance.h"

#include "model/core/FiniteValues.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace {

// Normalises the angle for the constructor: 200 becomes 180 and -5 becomes 0. The finite test has
// to come first, because std::clamp hands NaN back unchanged and would turn infinity into 180;
// both end up absent instead.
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
    // Two absent overrides are equal, an absent and a present one are not. Past this point both
    // can be dereferenced.
    if (!a || !b)
        return !a && !b;
    return a->size == b->size && a->positionOffset == b->positionOffset;
}

} // namespace

// The filter that the numeric fields name in their initialisers. The template body can stay in
// this file because the one constructor that runs those initialisers is compiled here.
template <typename T> std::optional<T> VXModelInstance::finite(T value)
{
    return FiniteValues::finite(std::move(value));
}

// Only the constant id is set in the initialiser list. The other fields are already bound to
// m_registrar by their member initialisers, which is why the registrar is declared ahead of them,
// and receive their values in the body.
VXModelInstance::VXModelInstance(Properties p)
    : m_id(p.id)
{
    m_assetName.setInitial(std::move(p.assetName));
    m_sourceModelID.setInitial(p.sourceModelID.value_or(p.id));
    m_instanceLabel.setInitial(std::move(p.instanceLabel));
    m_deviceStyle.setInitial(p.deviceStyle);
    m_clayColor.setInitial(p.clayColor);
    m_realisticFinish.setInitial(std::move(p.realisticFinish));
    m_uiOnlyOverlayCornerRadiusFactor.setInitial(p.uiOnlyOverlayCornerRadiusFactor);
    m_rotationEuler.setInitial(p.rotationEuler);
    m_scale.setInitial(p.scale);
    m_positionOffset.setInitial(p.positionOffset);
    m_screenImageURL.setInitial(std::move(p.screenImageURL));
    m_coverScreenImageURL.setInitial(std::move(p.coverScreenImageURL));
    m_hingeAngleDeg.setInitial(clampedHingeAngle(p.hingeAngleDeg));
    m_showsDisplayCutout.setInitial(p.showsDisplayCutout);
    m_dynamicOverlayConfig.setInitial(std::move(p.dynamicOverlayConfig));
    m_callouts.setInitial(std::move(p.callouts));
}

// The lambda runs before any field exists, so it may read only the parameters. Properties supplies
// a fresh UUID per call, and as sourceModelID stays absent the new device becomes its own source.
VXModelInstance::VXModelInstance(const QString &assetName, const std::optional<QString> &instanceLabel)
    : VXModelInstance([&] {
        const bool duo = assetName == QLatin1String("iPhoneDuo");
        Properties p;
        p.assetName = assetName;
        // A label that is present but empty is kept; only an absent one is replaced, so
        // "iPhone17ProMax" is labelled "iPhone 17 Pro Max".
        p.instanceLabel = instanceLabel.value_or(VXModelTransforms::displayName(assetName));
        // The foldable starts at half scale and half open, 90 of 180 degrees. Other assets keep
        // scale 1 and no hinge angle.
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
    return m_assetName.get();
}

void VXModelInstance::assignAssetName(const QString &assetName)
{
    m_assetName.set(assetName);
}

QUuid VXModelInstance::sourceModelID() const
{
    return m_sourceModelID.get();
}

void VXModelInstance::setSourceModelID(const QUuid &sourceModelID)
{
    m_sourceModelID.set(sourceModelID);
}

QString VXModelInstance::instanceLabel() const
{
    return m_instanceLabel.get();
}

void VXModelInstance::setInstanceLabel(const QString &instanceLabel)
{
    m_instanceLabel.set(instanceLabel);
}

VXDeviceStyle VXModelInstance::deviceStyle() const
{
    return m_deviceStyle.get();
}

void VXModelInstance::setDeviceStyle(VXDeviceStyle deviceStyle)
{
    m_deviceStyle.set(deviceStyle);
}

Color VXModelInstance::clayColor() const
{
    return m_clayColor.get();
}

void VXModelInstance::setClayColor(const Color &clayColor)
{
    m_clayColor.set(clayColor);
}

std::optional<QString> VXModelInstance::realisticFinish() const
{
    return m_realisticFinish.get();
}

void VXModelInstance::setRealisticFinish(const std::optional<QString> &realisticFinish)
{
    m_realisticFinish.set(realisticFinish);
}

float VXModelInstance::uiOnlyOverlayCornerRadiusFactor() const
{
    return m_uiOnlyOverlayCornerRadiusFactor.get();
}

void VXModelInstance::setUiOnlyOverlayCornerRadiusFactor(float factor)
{
    m_uiOnlyOverlayCornerRadiusFactor.set(factor);
}

Float3 VXModelInstance::rotationEuler() const
{
    return m_rotationEuler.get();
}

void VXModelInstance::setRotationEuler(Float3 rotationEuler)
{
    m_rotationEuler.set(rotationEuler);
}

Float3 VXModelInstance::scale() const
{
    return m_scale.get();
}

void VXModelInstance::setScale(Float3 scale)
{
    m_scale.set(scale);
}

Float3 VXModelInstance::positionOffset() const
{
    return m_positionOffset.get();
}

void VXModelInstance::setPositionOffset(Float3 positionOffset)
{
    m_positionOffset.set(positionOffset);
}

std::optional<QUrl> VXModelInstance::screenImageURL() const
{
    return m_screenImageURL.get();
}

void VXModelInstance::setScreenImageURL(const std::optional<QUrl> &url)
{
    m_screenImageURL.set(url);
}

std::optional<QUrl> VXModelInstance::coverScreenImageURL() const
{
    return m_coverScreenImageURL.get();
}

void VXModelInstance::setCoverScreenImageURL(const std::optional<QUrl> &url)
{
    m_coverScreenImageURL.set(url);
}

std::optional<float> VXModelInstance::hingeAngleDeg() const
{
    return m_hingeAngleDeg.get();
}

void VXModelInstance::setHingeAngleDeg(std::optional<float> hingeAngleDeg)
{
    m_hingeAngleDeg.set(hingeAngleDeg);
}

std::optional<bool> VXModelInstance::showsDisplayCutout() const
{
    return m_showsDisplayCutout.get();
}

void VXModelInstance::setShowsDisplayCutout(std::optional<bool> shows)
{
    m_showsDisplayCutout.set(shows);
}

std::optional<VXModelTransforms::OverlayPlaneConfig> VXModelInstance::dynamicOverlayConfig() const
{
    return m_dynamicOverlayConfig.get();
}

void VXModelInstance::setDynamicOverlayConfig(const std::optional<OverlayPlaneConfig> &config)
{
    // Checked here because this field, unlike scale or rotation, is declared without the finite
    // filter. A refused config leaves the earlier override in place.
    if (!FiniteValues::isFinite(config))
        return;
    // The plane has no equality, so every assignment counts as a change.
    m_dynamicOverlayConfig.replace(config);
}

// Hands out a copy, so changing the returned list leaves the device as it is. An edit takes effect
// once the full list goes back through setCallouts().
std::vector<VXCallout> VXModelInstance::callouts() const
{
    return m_callouts.get();
}

void VXModelInstance::setCallouts(const std::vector<VXCallout> &callouts)
{
    m_callouts.set(callouts);
}

std::shared_ptr<VXModelInstance> VXModelInstance::duplicate(std::optional<QUuid> id) const
{
    Properties p;
    p.id = id.value_or(m_id);
    // A given id becomes both id and source, so the copy drops the link to this device's source.
    // Without one, both are carried over.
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
    // Names are compared as spelled, without resolving aliases: going from "iPhone16" to
    // "iPhone15ProMax" counts as a switch and resets. Choosing the same name again keeps hinge
    // angle and finish. The this-> is needed because the parameter hides the getter.
    if (assetName == this->assetName())
        return;
    assignAssetName(assetName);
    // Pose, scale, screenshots and callouts are left alone; only these four values are tied to the
    // old asset.
    setHingeAngleDeg(std::nullopt);
    setShowsDisplayCutout(std::nullopt);
    setRealisticFinish(std::nullopt);
    setDynamicOverlayConfig(std::nullopt);
}

void VXModelInstance::copyAttributes(const VXModelInstance &source)
{
    // Has to come first: a changed name clears hinge angle, cutout preference and finish, so
    // values copied before it would be lost. Id, source and label stay this device's own.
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
    // The main screenshot decides for the whole group. A device that has one keeps its images and
    // callouts; it keeps its override too if the asset is the same, while a changed asset has
    // already cleared it above.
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
    // The name is tested because the cover image survives setAssetName(): a device switched from
    // "iPhoneDuo" to "iPhone17ProMax" may still hold one, and its cover callouts must not show.
    if (callout.screenRole == VXScreenRole::cover && assetName() != QLatin1String("iPhoneDuo"))
        return false;
    return screenImageURL(callout.screenRole).has_value();
}

VXModelTransforms::OverlayPlaneConfig VXModelInstance::effectiveOverlayConfig() const
{
    const auto override = dynamicOverlayConfig();
    // An override replaces the asset's plane as a whole, not field by field. The plane is a local
    // copy, so the change below never reaches the table or the stored override.
    OverlayPlaneConfig plane = override ? *override : VXModelTransforms::overlayPlaneConfig(assetName());
    // Applied last, so in this style the device's own factor also wins over the one in an
    // override. Its default of 0 gives square corners.
    if (deviceStyle() == VXDeviceStyle::uiOnly)
        plane.cornerRadiusFactor = uiOnlyOverlayCornerRadiusFactor();
    return plane;
}

bool VXModelInstance::supportsDisplayCutout() const
{
    const QString name = assetName();
    // The foldable is named here because displayCutoutAssetName() answers only for
    // "iPhone18ProMax".
    return name == QLatin1String("iPhoneDuo") || VXModelTransforms::displayCutoutAssetName(name).has_value();
}

std::optional<VXDeviceFinishCatalog::Finish> VXModelInstance::selectedFinish() const
{
    if (deviceStyle() != VXDeviceStyle::realistic)
        return std::nullopt;
    const auto finish = VXDeviceFinishCatalog::finish(realisticFinish(), assetName());
    // An entry without a resource prefix is treated like no finish, so a caller that gets a value
    // can read the prefix.
    if (!finish || !finish->resourcePrefix)
        return std::nullopt;
    return finish;
}

bool operator==(const VXModelInstance &a, const VXModelInstance &b)
{
    // Reads through peek() in place of the getters, which register a read. The id takes part, so a
    // duplicate made under a different id is never equal to its original.
    return a.m_id == b.m_id && a.m_assetName.peek() == b.m_assetName.peek()
        && a.m_sourceModelID.peek() == b.m_sourceModelID.peek() && a.m_instanceLabel.peek() == b.m_instanceLabel.peek()
        && a.m_deviceStyle.peek() == b.m_deviceStyle.peek() && a.m_clayColor.peek() == b.m_clayColor.peek()
        && a.m_realisticFinish.peek() == b.m_realisticFinish.peek()
        && a.m_rotationEuler.peek() == b.m_rotationEuler.peek() && a.m_scale.peek() == b.m_scale.peek()
        && a.m_positionOffset.peek() == b.m_positionOffset.peek()
        && a.m_screenImageURL.peek() == b.m_screenImageURL.peek()
        && a.m_coverScreenImageURL.peek() == b.m_coverScreenImageURL.peek()
        && a.m_hingeAngleDeg.peek() == b.m_hingeAngleDeg.peek()
        && a.m_showsDisplayCutout.peek() == b.m_showsDisplayCutout.peek()
        && sameOverride(a.m_dynamicOverlayConfig.peek(), b.m_dynamicOverlayConfig.peek())
        && a.m_uiOnlyOverlayCornerRadiusFactor.peek() == b.m_uiOnlyOverlayCornerRadiusFactor.peek()
        && a.m_callouts.peek() == b.m_callouts.peek();
}

size_t qHash(const VXModelInstance &instance, size_t seed)
{
    // The id is constant, so editing a device does not change its hash.
    return qHash(instance.id(), seed);
}

std::vector<std::shared_ptr<VXModelInstance>> VXModelInstance::defaultDeviceList()
{
    const QString assetName = QStringLiteral("iPhone15ProMax");
    return { std::make_shared<VXModelInstance>(assetName, VXModelTransforms::displayName(assetName)) };
}
