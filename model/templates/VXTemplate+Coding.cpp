// JSON form of the compiled catalog's records.
#include "model/catalogs/CatalogJsonLists.h"
#include "model/core/JsonFloat.h"
#include "model/templates/VXArtboardSnapshotCoding.h"
#include "model/templates/VXTemplate.h"
#include "model/templates/VXTemplateCatalog.h"

#include <nlohmann/json.hpp>

using nlohmann::json;
using namespace SnapshotCoding;

namespace {

template <typename T> void putOptional(json &object, const char *key, const std::optional<T> &value)
{
    if (!value)
        return;
    if constexpr (std::is_same_v<T, QString>)
        object[key] = jsonString(*value);
    else if constexpr (std::is_same_v<T, QStringList>)
        object[key] = jsonStringList(*value);
    else if constexpr (std::is_same_v<T, double>)
        object[key] = jsonDouble(*value);
    else if constexpr (std::is_same_v<T, float>)
        object[key] = jsonFloat(*value);
    else if constexpr (std::is_same_v<T, std::vector<float>>) {
        json array = json::array();
        for (float f : *value)
            array.push_back(jsonFloat(f));
        object[key] = std::move(array);
    } else
        object[key] = *value;
}

QStringList normalizedCategories(const QStringList &names)
{
    QStringList kept;
    for (const QString &name : names) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty())
            kept.append(trimmed);
    }
    return kept;
}

} // namespace

void to_json(json &j, const BackgroundImageRef &ref)
{
    j = json::object();
    j["source"] = jsonString(ref.source);
    j["name"] = jsonString(ref.name);
}

void from_json(const json &j, BackgroundImageRef &ref)
{
    requireObject(j, "ref");
    ref.source = requireString(j, "source");
    ref.name = requireString(j, "name");
}

static const char *backgroundTypeName(VXBackgroundStyleType type)
{
    switch (type) {
    case VXBackgroundStyleType::color:
        return "color";
    case VXBackgroundStyleType::gradient:
        return "gradient";
    case VXBackgroundStyleType::image:
        return "image";
    }
    return "color";
}

void to_json(json &j, const VXBackgroundStyle &style)
{
    j = json::object();
    j["type"] = backgroundTypeName(style.type);
    putOptional(j, "hex", style.hex);
    if (style.ref)
        j["ref"] = *style.ref;
    putOptional(j, "fill", style.fill);
    putOptional(j, "topHex", style.topHex);
    putOptional(j, "bottomHex", style.bottomHex);
}

void from_json(const json &j, VXBackgroundStyle &style)
{
    requireObject(j, "backgroundStyle");
    const QString type = requireString(j, "type");
    if (type == QLatin1String("color"))
        style.type = VXBackgroundStyleType::color;
    else if (type == QLatin1String("gradient"))
        style.type = VXBackgroundStyleType::gradient;
    else if (type == QLatin1String("image"))
        style.type = VXBackgroundStyleType::image;
    else
        throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, "type",
            "Cannot initialize VXBackgroundStyleType from invalid String value " + type.toStdString());
    style.hex = optionalString(j, "hex");
    style.ref.reset();
    if (const json *ref = present(j, "ref"))
        style.ref = ref->get<BackgroundImageRef>();
    style.fill = optionalString(j, "fill");
    style.topHex = optionalString(j, "topHex");
    style.bottomHex = optionalString(j, "bottomHex");
}

void to_json(json &j, const VXTextStrokeStyle &stroke)
{
    j = json::object();
    putOptional(j, "colorHex", stroke.colorHex);
    putOptional(j, "width", stroke.width);
}

void from_json(const json &j, VXTextStrokeStyle &stroke)
{
    requireObject(j, "strokes");
    stroke.colorHex = optionalString(j, "colorHex");
    stroke.width = optionalDouble(j, "width");
}

void to_json(json &j, const VXTextShadowStyle &shadow)
{
    j = json::object();
    putOptional(j, "colorHex", shadow.colorHex);
    putOptional(j, "radius", shadow.radius);
    putOptional(j, "x", shadow.x);
    putOptional(j, "y", shadow.y);
}

void from_json(const json &j, VXTextShadowStyle &shadow)
{
    requireObject(j, "shadows");
    shadow.colorHex = optionalString(j, "colorHex");
    shadow.radius = optionalDouble(j, "radius");
    shadow.x = optionalDouble(j, "x");
    shadow.y = optionalDouble(j, "y");
}

void to_json(json &j, const VXTextStyle &s)
{
    j = json::object();
    putOptional(j, "fontFamily", s.fontFamily);
    putOptional(j, "weight", s.weight);
    putOptional(j, "size", s.size);
    putOptional(j, "colorHex", s.colorHex);
    putOptional(j, "alignment", s.alignment);
    putOptional(j, "paddingTop", s.paddingTop);
    putOptional(j, "paddingSides", s.paddingSides);
    putOptional(j, "sidePaddingMode", s.sidePaddingMode);
    putOptional(j, "paddingLeft", s.paddingLeft);
    putOptional(j, "paddingRight", s.paddingRight);
    putOptional(j, "isItalic", s.isItalic);
    putOptional(j, "isUnderlined", s.isUnderlined);
    putOptional(j, "horizontalAlignment", s.horizontalAlignment);
    if (s.strokes)
        j["strokes"] = *s.strokes;
    if (s.shadows)
        j["shadows"] = *s.shadows;
}

void from_json(const json &j, VXTextStyle &s)
{
    requireObject(j, "style");
    s.fontFamily = optionalString(j, "fontFamily");
    s.weight = optionalString(j, "weight");
    s.size = optionalDouble(j, "size");
    s.colorHex = optionalString(j, "colorHex");
    s.alignment = optionalString(j, "alignment");
    s.paddingTop = optionalDouble(j, "paddingTop");
    s.paddingSides = optionalDouble(j, "paddingSides");
    s.sidePaddingMode = optionalString(j, "sidePaddingMode");
    s.paddingLeft = optionalDouble(j, "paddingLeft");
    s.paddingRight = optionalDouble(j, "paddingRight");
    s.isItalic = optionalBool(j, "isItalic");
    s.isUnderlined = optionalBool(j, "isUnderlined");
    s.horizontalAlignment = optionalString(j, "horizontalAlignment");
    s.strokes = optionalList<VXTextStrokeStyle>(j, "strokes");
    s.shadows = optionalList<VXTextShadowStyle>(j, "shadows");
}

void to_json(json &j, const VXTemplateTextBlock &b)
{
    j = json::object();
    putOptional(j, "role", b.role);
    putOptional(j, "index", b.index);
    putOptional(j, "string", b.string);
    j["style"] = b.style;
}

void from_json(const json &j, VXTemplateTextBlock &b)
{
    requireObject(j, "textBlocks");
    b.role = optionalString(j, "role");
    b.index = optionalInt64(j, "index");
    b.string = optionalString(j, "string");
    b.style = required(j, "style").get<VXTextStyle>();
}

void to_json(json &j, const VXTemplateImageBlock &b)
{
    j = json::object();
    putOptional(j, "role", b.role);
    putOptional(j, "index", b.index);
    j["ref"] = b.ref;
    putOptional(j, "xPct", b.xPct);
    putOptional(j, "yPct", b.yPct);
    putOptional(j, "scalePct", b.scalePct);
    putOptional(j, "opacity", b.opacity);
    putOptional(j, "rotationDeg", b.rotationDeg);
}

void from_json(const json &j, VXTemplateImageBlock &b)
{
    requireObject(j, "imageBlocks");
    b.role = optionalString(j, "role");
    b.index = optionalInt64(j, "index");
    b.ref = required(j, "ref").get<BackgroundImageRef>();
    b.xPct = optionalDouble(j, "xPct");
    b.yPct = optionalDouble(j, "yPct");
    b.scalePct = optionalDouble(j, "scalePct");
    b.opacity = optionalDouble(j, "opacity");
    b.rotationDeg = optionalDouble(j, "rotationDeg");
}

void to_json(json &j, const VXTemplateCamera &camera)
{
    j = json::object();
    j["projection"] = toString(camera.projection).toStdString();
}

void from_json(const json &j, VXTemplateCamera &camera)
{
    requireObject(j, "camera");
    const QString name = requireString(j, "projection");
    const auto projection = cameraProjectionFromString(name);
    if (!projection)
        throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, "projection",
            "Cannot initialize VXCameraProjection from invalid String value " + name.toStdString());
    camera.projection = *projection;
}

void to_json(json &j, const VXModelSpec &entry)
{
    j = json::object();
    j["assetName"] = jsonString(entry.assetName);
    putOptional(j, "rotationEulerDeg", entry.rotationEulerDeg);
    putOptional(j, "scale", entry.scale);
    putOptional(j, "positionOffset", entry.positionOffset);
    if (entry.deviceStyle)
        j["deviceStyle"] = toString(*entry.deviceStyle).toStdString();
    putOptional(j, "clayColorHex", entry.clayColorHex);
    putOptional(j, "hingeAngleDeg", entry.hingeAngleDeg);
    putOptional(j, "showsDisplayCutout", entry.showsDisplayCutout);
    putOptional(j, "realisticFinish", entry.realisticFinish);
}

void from_json(const json &j, VXModelSpec &entry)
{
    requireObject(j, "models");
    entry.id = QUuid::createUuid();
    entry.assetName = requireString(j, "assetName");
    entry.rotationEulerDeg = optionalFloatList(j, "rotationEulerDeg");
    entry.scale = optionalFloat(j, "scale");
    entry.positionOffset = optionalFloatList(j, "positionOffset");
    entry.deviceStyle.reset();
    if (const auto name = optionalString(j, "deviceStyle")) {
        entry.deviceStyle = deviceStyleFromString(*name);
        if (!entry.deviceStyle)
            throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, "deviceStyle",
                "Cannot initialize VXDeviceStyle from invalid String value " + name->toStdString());
    }
    entry.clayColorHex = optionalString(j, "clayColorHex");
    entry.hingeAngleDeg = optionalFloat(j, "hingeAngleDeg");
    entry.showsDisplayCutout = optionalBool(j, "showsDisplayCutout");
    // A finish of another JSON type is tolerated as absent.
    const json *finish = present(j, "realisticFinish");
    entry.realisticFinish
        = finish && finish->is_string() ? std::optional(toString(*finish, "realisticFinish")) : std::nullopt;
}

void to_json(json &j, const VXTemplate &t)
{
    j = json::object();
    j["id"] = jsonString(t.id);
    j["label"] = jsonString(t.label);
    putOptional(j, "tags", t.tags);
    putOptional(j, "sizePresetIDs", t.sizePresetIDs);
    putOptional(j, "assetPurpose", t.assetPurpose);
    putOptional(j, "weight", t.weight);
    if (t.camera)
        j["camera"] = *t.camera;
    putOptional(j, "spanDevicesEnabled", t.spanDevicesEnabled);
    j["models"] = t.models;
    j["backgroundStyle"] = t.backgroundStyle;
    if (t.textBlocks)
        j["textBlocks"] = *t.textBlocks;
    if (t.imageBlocks)
        j["imageBlocks"] = *t.imageBlocks;
}

void from_json(const json &j, VXTemplate &t)
{
    requireObject(j, "templates");
    t.id = requireString(j, "id");
    t.label = requireString(j, "label");
    t.tags = optionalStringList(j, "tags");
    t.sizePresetIDs = optionalStringList(j, "sizePresetIDs");
    t.assetPurpose = optionalString(j, "assetPurpose");
    t.weight = optionalInt64(j, "weight");
    t.camera.reset();
    if (const json *camera = present(j, "camera"))
        t.camera = camera->get<VXTemplateCamera>();
    t.spanDevicesEnabled = optionalBool(j, "spanDevicesEnabled");
    t.models = decodeList<VXModelSpec>(required(j, "models"), "models");
    t.backgroundStyle = required(j, "backgroundStyle").get<VXBackgroundStyle>();
    t.textBlocks = optionalList<VXTemplateTextBlock>(j, "textBlocks");
    t.imageBlocks = optionalList<VXTemplateImageBlock>(j, "imageBlocks");
    t.source.reset();
}

void to_json(json &j, const VXSetItem &item)
{
    j = json::object();
    j["presetRef"] = jsonString(item.presetRef);
}

void from_json(const json &j, VXSetItem &item)
{
    requireObject(j, "items");
    item.presetRef = requireString(j, "presetRef");
}

void to_json(json &j, const VXTemplateSet &set)
{
    j = json::object();
    j["id"] = jsonString(set.id);
    j["label"] = jsonString(set.label);
    putOptional(j, "tags", set.tags);
    putOptional(j, "weight", set.weight);
    j["items"] = set.items;
    putOptional(j, "categories", set.categories);
}

void from_json(const json &j, VXTemplateSet &set)
{
    requireObject(j, "sets");
    set.id = requireString(j, "id");
    set.label = requireString(j, "label");
    set.tags = optionalStringList(j, "tags");
    set.weight = optionalInt64(j, "weight");
    set.items = decodeList<VXSetItem>(required(j, "items"), "items");
    set.categories.reset();
    QStringList categories;
    if (const auto list = optionalStringList(j, "categories"))
        categories = normalizedCategories(*list);
    else if (const auto single = optionalString(j, "category"))
        categories = normalizedCategories({ *single });
    if (!categories.isEmpty())
        set.categories = categories;
}

void to_json(json &j, const AnyCodable &)
{
    j = json::object();
}

void from_json(const json &, AnyCodable &) { }

void to_json(json &j, const VXTemplateCatalog &catalog)
{
    j = json::object();
    j["schemaVersion"] = catalog.schemaVersion;
    j["templates"] = catalog.templates;
    j["sets"] = catalog.sets;
    if (catalog.tagGroups) {
        json groups = json::object();
        for (const auto &[key, value] : *catalog.tagGroups)
            groups[key.toStdString()] = value;
        j["tagGroups"] = std::move(groups);
    }
}

void from_json(const json &j, VXTemplateCatalog &catalog)
{
    requireObject(j, nullptr);
    catalog.schemaVersion = requireInt64(j, "schemaVersion");
    catalog.templates = decodeList<VXTemplate>(required(j, "templates"), "templates");
    catalog.sets = decodeList<VXTemplateSet>(required(j, "sets"), "sets");
    catalog.tagGroups.reset();
    if (const json *groups = present(j, "tagGroups")) {
        requireObject(*groups, "tagGroups");
        std::map<QString, AnyCodable> keys;
        for (auto it = groups->begin(); it != groups->end(); ++it)
            keys.emplace(QString::fromStdString(it.key()), AnyCodable {});
        catalog.tagGroups = std::move(keys);
    }
}
