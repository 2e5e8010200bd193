#include "model/templates/VXModelInstanceSnapshot.h"

#include "model/core/ImageRef.h"
#include "model/core/JsonFloat.h"
#include "model/devices/VXModelInstance.h"
#include "model/devices/VXModelTransforms.h"

#include <cmath>
#include <nlohmann/json.hpp>

using nlohmann::json;
using namespace SnapshotCoding;

namespace {

// A present value that does not decode counts as absent.
template <typename T, typename F> std::optional<T> lenient(const json &object, const char *key, F read)
{
    try {
        return read(object, key);
    } catch (const JsonDecodingError &) {
        return std::nullopt;
    }
}

} // namespace

template <typename Json> void to_json(Json &j, const VXModelInstanceSnapshot &d)
{
    Json record = Json::object();
    record["id"] = uuidStdString(d.id);
    record["assetName"] = jsonString(d.assetName);
    if (d.sourceModelID)
        record["sourceModelID"] = uuidStdString(*d.sourceModelID);
    if (d.instanceLabel)
        record["instanceLabel"] = jsonString(*d.instanceLabel);
    record["deviceStyle"] = toString(d.deviceStyle).toStdString();
    record["clayColorHex"] = jsonString(d.clayColorHex);
    record["rotationEuler"] = jsonFloat3(d.rotationEuler);
    record["scale"] = jsonFloat3(d.scale);
    record["positionOffset"] = jsonFloat3(d.positionOffset);
    if (d.screenImageFilename)
        record["screenImageFilename"] = jsonString(*d.screenImageFilename);
    if (d.coverScreenImageFilename)
        record["coverScreenImageFilename"] = jsonString(*d.coverScreenImageFilename);
    if (d.hingeAngleDeg && std::isfinite(*d.hingeAngleDeg))
        record["hingeAngleDeg"] = jsonFloat(*d.hingeAngleDeg);
    if (d.showsDisplayCutout)
        record["showsDisplayCutout"] = *d.showsDisplayCutout;
    if (d.realisticFinish)
        record["realisticFinish"] = jsonString(*d.realisticFinish);
    if (d.uiOnlyOverlayCornerRadiusFactor)
        record["uiOnlyOverlayCornerRadiusFactor"] = jsonFloat(*d.uiOnlyOverlayCornerRadiusFactor);
    if (d.callouts && !d.callouts->empty())
        record["callouts"] = *d.callouts;
    j = std::move(record);
}

void from_json(const json &j, VXModelInstanceSnapshot &d)
{
    requireObject(j, "models");
    d.id = requireUuid(j, "id");
    d.assetName = requireString(j, "assetName");
    d.sourceModelID = optionalUuid(j, "sourceModelID");
    d.instanceLabel = optionalString(j, "instanceLabel");
    const QString style = requireString(j, "deviceStyle");
    const auto deviceStyle = deviceStyleFromString(style);
    if (!deviceStyle)
        throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, "deviceStyle",
            "Cannot initialize VXDeviceStyle from invalid String value " + style.toStdString());
    d.deviceStyle = *deviceStyle;
    d.clayColorHex = requireString(j, "clayColorHex");
    d.rotationEuler = toFloat3(required(j, "rotationEuler"), "rotationEuler");
    d.scale = toFloat3(required(j, "scale"), "scale");
    d.positionOffset = toFloat3(required(j, "positionOffset"), "positionOffset");
    d.screenImageFilename = optionalString(j, "screenImageFilename");
    d.coverScreenImageFilename = lenient<QString>(j, "coverScreenImageFilename", optionalString);
    d.hingeAngleDeg = lenient<float>(j, "hingeAngleDeg", optionalFloat);
    d.showsDisplayCutout = lenient<bool>(j, "showsDisplayCutout", optionalBool);
    d.realisticFinish = lenient<QString>(j, "realisticFinish", optionalString);
    d.uiOnlyOverlayCornerRadiusFactor = optionalFloat(j, "uiOnlyOverlayCornerRadiusFactor");

    // One unreadable callout drops only itself; the caller learns of it.
    d.callouts.reset();
    d.skippedElements.clear();
    if (const json *callouts = present(j, "callouts")) {
        if (!callouts->is_array()) {
            d.skippedElements.append(QStringLiteral("callouts: not an array"));
        } else {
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
    }
}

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
    if (const auto hinge = device.hingeAngleDeg(); hinge && std::isfinite(*hinge))
        s.hingeAngleDeg = std::clamp(*hinge, 0.0f, 180.0f);
    s.showsDisplayCutout = device.showsDisplayCutout();
    s.realisticFinish = device.realisticFinish();
    s.uiOnlyOverlayCornerRadiusFactor = device.uiOnlyOverlayCornerRadiusFactor();
    const std::vector<VXCallout> callouts = device.callouts();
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
    auto mapped = [idMap](const QUuid &old) { return idMap && idMap->contains(old) ? idMap->value(old) : old; };
    auto imageURL = [&assets](const std::optional<QString> &name) -> std::optional<QUrl> {
        if (name && assets.contains(*name))
            return assets.value(*name);
        return std::nullopt;
    };

    VXModelInstance::Properties p;
    p.id = mapped(id);
    p.assetName = assetName;
    p.sourceModelID = mapped(sourceModelID.value_or(id));
    p.instanceLabel = instanceLabel.value_or(VXModelTransforms::displayName(assetName));
    p.deviceStyle = deviceStyle;
    p.clayColor = colorFromHex(clayColorHex, Color::rgba(0.5, 0.5, 0.5, 1));
    p.rotationEuler = rotationEuler;
    p.scale = scale;
    p.positionOffset = positionOffset;
    p.screenImageURL = imageURL(screenImageFilename);
    p.coverScreenImageURL = imageURL(coverScreenImageFilename);
    if (hingeAngleDeg)
        p.hingeAngleDeg = std::clamp(*hingeAngleDeg, 0.0f, 180.0f);
    p.showsDisplayCutout = showsDisplayCutout;
    p.realisticFinish = realisticFinish;
    p.dynamicOverlayConfig.reset();
    p.uiOnlyOverlayCornerRadiusFactor = uiOnlyOverlayCornerRadiusFactor.value_or(0);
    for (const VXCalloutSnapshot &callout : callouts.value_or(std::vector<VXCalloutSnapshot> {}))
        p.callouts.push_back(callout.callout(assets));
    return std::make_shared<VXModelInstance>(std::move(p));
}

// Plain objects for code that works on nlohmann::json; ordered ones for files.
template void to_json(nlohmann::json &, const VXModelInstanceSnapshot &);
template void to_json(nlohmann::ordered_json &, const VXModelInstanceSnapshot &);
