/*
 * Converts a placed device to its stored record and back, with its callouts nested inside. Reading
 * is strict about identity, style and placement but forgiving about details such as the hinge
 * angle or the finish, where a bad value counts as absent. Callouts that fail to decode are
 * dropped one at a time and noted in `skippedElements`. `makeModelInstance` then resolves picture
 * names through the assets map, swaps ids if a map is given, and hands one filled property set to
 * a new device.
 */
#include "model/templates/VXModelInstanceSnapshot.h"

#include "model/core/FieldTable.h"
#include "model/core/ImageRef.h"
#include "model/core/JsonFloat.h"
#include "model/devices/VXModelInstance.h"
#include "model/devices/VXModelTransforms.h"

#include <cmath>
#include <nlohmann/json.hpp>

using nlohmann::json;
using namespace SnapshotCoding;

namespace {

using T = VXModelInstanceSnapshot;

struct Vector3 {
    template <typename Json> static Json write(Float3 v) { return Json(jsonFloat3(v)); }
    static Float3 read(const json &value, const char *key) { return toFloat3(value, key); }
};

// A present value that does not decode counts as absent.
template <auto Member, typename V> struct Lenient : FieldTable::Stored<V> {
    // Both outcomes assign the member, so no earlier value survives a failed read. A hinge angle
    // stored as text, for example, ends up absent while the rest of the device loads. Exceptions
    // other than JsonDecodingError still reach the caller.
    static void readInto(const json &object, const char *key, T &device)
    {
        try {
            const json *value = present(object, key);
            device.*Member = value ? std::optional<V>(FieldTable::Stored<V>::read(*value, key)) : std::nullopt;
        } catch (const JsonDecodingError &) {
            device.*Member = std::nullopt;
        }
    }
};

// An angle JSON cannot hold is left out rather than refused.
struct HingeAngle : Lenient<&T::hingeAngleDeg, float> {
    // True for NaN and both infinities. `from` already leaves such angles out, so this covers
    // records filled in another way.
    static bool omits(float angle) { return !std::isfinite(angle); }
};

// One unreadable callout drops only itself; the caller learns of it.
struct TolerantCallouts : FieldTable::Stored<std::vector<VXCalloutSnapshot>> {
    static void readInto(const json &object, const char *key, T &d)
    {
        // Both members start empty, so reading twice into the same record does not pile up notes.
        // A missing or null key ends here with no callouts and no note.
        d.callouts.reset();
        d.skippedElements.clear();
        const json *callouts = present(object, key);
        if (!callouts)
            return;
        if (!callouts->is_array()) {
            d.skippedElements.append(QStringLiteral("callouts: not an array"));
            return;
        }
        // Created before the loop, so an array in which every element fails gives an empty list
        // rather than an absent one. With a good, a bad and a good element, the result is two
        // callouts and one note for `callouts[1]`; the index counts positions in the stored array,
        // not in the resulting list.
        d.callouts.emplace();
        for (std::size_t i = 0; i < callouts->size(); ++i) {
            try {
                d.callouts->push_back((*callouts)[i].get<VXCalloutSnapshot>());
            } catch (const std::exception &error) {
                d.skippedElements.append(
                    QStringLiteral("callouts[%1]: %2").arg(i).arg(QString::fromUtf8(error.what())));
            }
        }
    }
};

} // namespace

// `skippedElements` has no row here, yet the defaulted comparison counts it: two records with
// equal stored values differ if one of them had a callout skipped.
template <> struct StoredFields<VXModelInstanceSnapshot> {
    static constexpr const char *recordKey = "models";
    static constexpr auto fields = std::tuple {
        FieldTable::required("id", &T::id),
        FieldTable::required("assetName", &T::assetName),
        FieldTable::optional("sourceModelID", &T::sourceModelID),
        FieldTable::optional("instanceLabel", &T::instanceLabel),
        FieldTable::required<FieldTable::Named<VXDeviceStyle>>("deviceStyle", &T::deviceStyle),
        FieldTable::required("clayColorHex", &T::clayColorHex),
        FieldTable::required<Vector3>("rotationEuler", &T::rotationEuler),
        FieldTable::required<Vector3>("scale", &T::scale),
        FieldTable::required<Vector3>("positionOffset", &T::positionOffset),
        FieldTable::optional("screenImageFilename", &T::screenImageFilename),
        FieldTable::optional<Lenient<&T::coverScreenImageFilename, QString>>(
            "coverScreenImageFilename", &T::coverScreenImageFilename),
        FieldTable::optional<HingeAngle>("hingeAngleDeg", &T::hingeAngleDeg),
        FieldTable::optional<Lenient<&T::showsDisplayCutout, bool>>("showsDisplayCutout", &T::showsDisplayCutout),
        FieldTable::optional<Lenient<&T::realisticFinish, QString>>("realisticFinish", &T::realisticFinish),
        FieldTable::optional("uiOnlyOverlayCornerRadiusFactor", &T::uiOnlyOverlayCornerRadiusFactor),
        FieldTable::optionalNonEmpty<TolerantCallouts>("callouts", &T::callouts),
    };
};

GLIMMET_STORED_RECORD_CODERS(VXModelInstanceSnapshot)

VXModelInstanceSnapshot VXModelInstanceSnapshot::from(const VXModelInstance &device)
{
    VXModelInstanceSnapshot s;
    s.id = device.id();
    s.assetName = device.assetName();
    s.sourceModelID = device.sourceModelID();
    s.instanceLabel = device.instanceLabel();
    s.deviceStyle = device.deviceStyle();
    s.clayColorHex = colorToHex(device.clayColor(), QStringLiteral("#CCCCCCFF"));
    s.rotationEuler = device.rotationEuler();
    s.scale = device.scale();
    s.positionOffset = device.positionOffset();
    if (const auto url = device.screenImageURL())
        s.screenImageFilename = lastPathComponent(*url);
    if (const auto url = device.coverScreenImageURL())
        s.coverScreenImageFilename = lastPathComponent(*url);
    // The finite test comes first because a clamp would let NaN through. An angle of 200 is stored
    // as 180 and one of -15 as 0.
    if (const auto hinge = device.hingeAngleDeg(); hinge && std::isfinite(*hinge))
        s.hingeAngleDeg = std::clamp(*hinge, 0.0f, 180.0f);
    s.showsDisplayCutout = device.showsDisplayCutout();
    s.realisticFinish = device.realisticFinish();
    s.uiOnlyOverlayCornerRadiusFactor = device.uiOnlyOverlayCornerRadiusFactor();
    const std::vector<VXCallout> callouts = device.callouts();
    // Without callouts the optional stays empty, which is also what reading gives for a missing
    // key, so a saved and reloaded record can compare equal.
    if (!callouts.empty()) {
        s.callouts.emplace();
        for (const VXCallout &callout : callouts)
            s.callouts->push_back(VXCalloutSnapshot::from(callout));
    }
    return s;
}

std::shared_ptr<VXModelInstance> VXModelInstanceSnapshot::makeModelInstance(
    const SnapshotAssetMap &assets, const QHash<QUuid, QUuid> *idMap) const
{
    // An id the map does not hold stays as it is, and so does every id when there is no map.
    auto mapped = [idMap](const QUuid &old) { return idMap && idMap->contains(old) ? idMap->value(old) : old; };
    auto imageURL = [&assets](const std::optional<QString> &name) -> std::optional<QUrl> {
        if (name && assets.contains(*name))
            return assets.value(*name);
        return std::nullopt;
    };

    VXModelInstance::Properties p;
    p.id = mapped(id);
    p.assetName = assetName;
    // The device's own stored id stands in for a missing source id before mapping, so both move
    // together: with a map from A to B, a device A without a source gets B for both.
    p.sourceModelID = mapped(sourceModelID.value_or(id));
    // `displayName` runs even when a label is stored, because `value_or` takes its argument
    // already computed.
    p.instanceLabel = instanceLabel.value_or(VXModelTransforms::displayName(assetName));
    p.deviceStyle = deviceStyle;
    p.clayColor = colorFromHex(clayColorHex, Color::rgba(0.5, 0.5, 0.5, 1));
    p.rotationEuler = rotationEuler;
    p.scale = scale;
    p.positionOffset = positionOffset;
    p.screenImageURL = imageURL(screenImageFilename);
    p.coverScreenImageURL = imageURL(coverScreenImageFilename);
    // Limited again because the record may have been read from JSON with an angle outside the
    // range.
    if (hingeAngleDeg)
        p.hingeAngleDeg = std::clamp(*hingeAngleDeg, 0.0f, 180.0f);
    p.showsDisplayCutout = showsDisplayCutout;
    p.realisticFinish = realisticFinish;
    // The record has no key for this configuration, so a rebuilt device starts without one.
    p.dynamicOverlayConfig.reset();
    p.uiOnlyOverlayCornerRadiusFactor = uiOnlyOverlayCornerRadiusFactor.value_or(0);
    // `value_or` returns a copy of the list, which the loop keeps alive until it ends.
    for (const VXCalloutSnapshot &callout : callouts.value_or(std::vector<VXCalloutSnapshot> {}))
        p.callouts.push_back(callout.callout(assets));
    return std::make_shared<VXModelInstance>(std::move(p));
}
