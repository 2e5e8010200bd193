#include "model/templates/VXArtboardPreset.h"

#include "model/catalogs/CatalogJsonLists.h"
#include "model/templates/VXArtboardSnapshotCoding.h"
#include "platform/FileLocations.h"

#include <QFile>
#include <nlohmann/json.hpp>

using nlohmann::json;
using namespace SnapshotCoding;

namespace {

std::vector<VXArtboardPreset> loadBundled()
{
    const QString path = FileLocations::resourcePath(QStringLiteral("VXTemplates.json"));
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return VXArtboardPreset::fromData(file.readAll());
}

} // namespace

void from_json(const json &j, VXModelPreset &p)
{
    requireObject(j, "models");
    p.id = QUuid::createUuid();
    p.assetName = requireString(j, "assetName");
    p.rotationEulerDeg = optionalFloatList(j, "rotationEulerDeg");
    p.scale = optionalFloat(j, "scale");
    p.positionOffset = optionalFloatList(j, "positionOffset");
    p.deviceStyle.reset();
    if (const auto name = optionalString(j, "deviceStyle")) {
        p.deviceStyle = deviceStyleFromString(*name);
        if (!p.deviceStyle)
            throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, "deviceStyle",
                "Cannot initialize VXDeviceStyle from invalid String value " + name->toStdString());
    }
    p.clayColorHex = optionalString(j, "clayColorHex");
    p.hingeAngleDeg = optionalFloat(j, "hingeAngleDeg");
    p.showsDisplayCutout = optionalBool(j, "showsDisplayCutout");
    // A finish of another JSON type is tolerated as absent.
    const json *finish = present(j, "realisticFinish");
    p.realisticFinish
        = finish && finish->is_string() ? std::optional(toString(*finish, "realisticFinish")) : std::nullopt;
}

void from_json(const json &j, BackgroundImageRefPreset &r)
{
    requireObject(j, "ref");
    r.source = requireString(j, "source");
    r.name = requireString(j, "name");
}

void from_json(const json &j, VXBackgroundStylePreset &s)
{
    requireObject(j, "backgroundStyle");
    const QString type = requireString(j, "type");
    if (type == QLatin1String("color"))
        s.type = VXBackgroundStylePresetType::color;
    else if (type == QLatin1String("gradient"))
        s.type = VXBackgroundStylePresetType::gradient;
    else if (type == QLatin1String("image"))
        s.type = VXBackgroundStylePresetType::image;
    else
        throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, "type",
            "Cannot initialize VXBackgroundStylePresetType from invalid String value " + type.toStdString());
    s.hex = optionalString(j, "hex");
    s.ref.reset();
    if (const json *ref = present(j, "ref"))
        s.ref = ref->get<BackgroundImageRefPreset>();
    s.fill = optionalString(j, "fill");
}

void from_json(const json &j, VXTextPreset &p)
{
    requireObject(j, "textPreset");
    p.fontFamily = optionalString(j, "fontFamily");
    p.weight = optionalString(j, "weight");
    p.size = optionalDouble(j, "size");
    p.colorHex = optionalString(j, "colorHex");
    p.alignment = optionalString(j, "alignment");
    p.paddingTop = optionalDouble(j, "paddingTop");
    p.paddingSides = optionalDouble(j, "paddingSides");
    p.sidePaddingMode = optionalString(j, "sidePaddingMode");
    p.paddingLeft = optionalDouble(j, "paddingLeft");
    p.paddingRight = optionalDouble(j, "paddingRight");
    p.stroke.reset();
    if (const json *stroke = present(j, "stroke"))
        p.stroke = stroke->get<VXTextStrokePreset>();
    p.strokes = optionalList<VXTextStrokePreset>(j, "strokes");
    p.shadows = optionalList<VXTextShadowPreset>(j, "shadows");
}

void from_json(const json &j, VXArtboardPreset &p)
{
    requireObject(j, nullptr);
    p.id = requireString(j, "id");
    p.label = requireString(j, "label");
    p.models = optionalList<VXModelPreset>(j, "models");
    p.backgroundStyle.reset();
    if (const json *background = present(j, "backgroundStyle"))
        p.backgroundStyle = background->get<VXBackgroundStylePreset>();
    p.overlayText = optionalString(j, "overlayText");
    p.textColorHex = optionalString(j, "textColorHex");
    p.textPreset.reset();
    if (const json *text = present(j, "textPreset"))
        p.textPreset = text->get<VXTextPreset>();
    p.applicableSizePresets = optionalStringList(j, "applicableSizePresets");
    p.weight = optionalInt64(j, "weight");
    p.spanDevicesEnabled = optionalBool(j, "spanDevicesEnabled");
}

std::vector<VXArtboardPreset> VXArtboardPreset::fromData(const QByteArray &data)
{
    try {
        const json root = json::parse(data.constData(), data.constData() + data.size());
        if (!root.is_array())
            return {};
        std::vector<VXArtboardPreset> presets;
        for (const json &element : root)
            presets.push_back(element.get<VXArtboardPreset>());
        return presets;
    } catch (const std::exception &) {
        return {};
    }
}

const std::vector<VXArtboardPreset> &VXArtboardPreset::all()
{
    static const std::vector<VXArtboardPreset> presets = loadBundled();
    return presets;
}

std::optional<VXArtboardPreset> VXArtboardPreset::find(const QString &id)
{
    for (const VXArtboardPreset &preset : all())
        if (preset.id == id)
            return preset;
    return std::nullopt;
}
