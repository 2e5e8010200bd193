#include "model/catalogs/ArtboardSizePreset.h"

#include "model/core/JsonDecodingError.h"
#include "model/core/JsonFloat.h"
#include "model/devices/VXDevicePoseCatalog.h"
#include "platform/FileLocations.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>

namespace {

constexpr float placementTolerance = 0.0001f;
constexpr float hingeTolerance = 0.1f;

std::optional<Float3> optionalVector(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_array() || it->size() != 3)
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, key, "Expected an array of three numbers.");
    float components[3];
    for (int i = 0; i < 3; ++i) {
        const auto value = jsonNumberAsFloat((*it)[i]);
        if (!value)
            throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, key, "Expected a number.");
        components[i] = *value;
    }
    return Float3 { components[0], components[1], components[2] };
}

std::optional<float> optionalFloat(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return float(JsonRead::number(object, key));
}

std::optional<qint64> optionalInteger(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return JsonRead::integer(object, key);
}

nlohmann::json vectorJson(Float3 v)
{
    return nlohmann::json::array({ jsonFloat(v.x), jsonFloat(v.y), jsonFloat(v.z) });
}

// Absent, infinite or NaN counts as flat (180); the rest is clamped to 0...180.
float normalizedHinge(std::optional<float> angle)
{
    if (!angle || !std::isfinite(*angle))
        return 180;
    if (*angle < 0)
        return 0;
    return std::min(*angle, 180.0f);
}

} // namespace

void from_json(const nlohmann::json &json, ArtboardSizePreset &preset)
{
    if (!json.is_object())
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, "", "Expected a size preset object.");
    preset.id = JsonRead::string(json, "id");
    preset.label = JsonRead::string(json, "label");
    preset.width = JsonRead::integer(json, "width");
    preset.height = JsonRead::integer(json, "height");
    preset.index = optionalInteger(json, "index");
    preset.preferred3DModel = JsonRead::optionalString(json, "preferred3DModel");
    preset.preferred3DModelOffset = optionalVector(json, "preferred3DModelOffset");
    preset.preferred3DModelRotation = optionalVector(json, "preferred3DModelRotation");
    preset.preferred3DModelScale = optionalFloat(json, "preferred3DModelScale");
    preset.preferred3DModelHingeAngleDeg = optionalFloat(json, "preferred3DModelHingeAngleDeg");
}

void to_json(nlohmann::json &json, const ArtboardSizePreset &preset)
{
    json = nlohmann::json::object();
    json["id"] = preset.id.toStdString();
    json["label"] = preset.label.toStdString();
    json["width"] = preset.width;
    json["height"] = preset.height;
    if (preset.index)
        json["index"] = *preset.index;
    if (preset.preferred3DModel)
        json["preferred3DModel"] = preset.preferred3DModel->toStdString();
    if (preset.preferred3DModelOffset)
        json["preferred3DModelOffset"] = vectorJson(*preset.preferred3DModelOffset);
    if (preset.preferred3DModelRotation)
        json["preferred3DModelRotation"] = vectorJson(*preset.preferred3DModelRotation);
    if (preset.preferred3DModelScale)
        json["preferred3DModelScale"] = jsonFloat(*preset.preferred3DModelScale);
    if (preset.preferred3DModelHingeAngleDeg)
        json["preferred3DModelHingeAngleDeg"] = jsonFloat(*preset.preferred3DModelHingeAngleDeg);
}

std::optional<QList<ArtboardSizePreset>> ArtboardSizePreset::decodeCatalog(const QByteArray &data)
{
    try {
        const auto json = nlohmann::json::parse(data.constData(), data.constData() + data.size());
        if (!json.is_array())
            return std::nullopt;
        QList<ArtboardSizePreset> presets;
        presets.reserve(qsizetype(json.size()));
        for (const auto &element : json)
            presets.append(element.get<ArtboardSizePreset>());
        return presets;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QList<ArtboardSizePreset> ArtboardSizePreset::sortedCatalog(QList<ArtboardSizePreset> presets)
{
    std::stable_sort(presets.begin(), presets.end(), [](const ArtboardSizePreset &a, const ArtboardSizePreset &b) {
        const qint64 ia = a.index.value_or(std::numeric_limits<qint64>::max());
        const qint64 ib = b.index.value_or(std::numeric_limits<qint64>::max());
        if (ia != ib)
            return ia < ib;
        return a.label < b.label;
    });
    return presets;
}

QList<ArtboardSizePreset> ArtboardSizePreset::loadCatalog(const QString &path)
{
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    auto presets = decodeCatalog(file.readAll());
    if (!presets)
        return {};
    return sortedCatalog(std::move(*presets));
}

const QList<ArtboardSizePreset> &ArtboardSizePreset::all()
{
    static const QList<ArtboardSizePreset> catalog
        = loadCatalog(FileLocations::resourcePath(QStringLiteral("ArtboardSizePresets.json")));
    return catalog;
}

std::optional<ArtboardSizePreset> ArtboardSizePreset::withID(const std::optional<QString> &id)
{
    if (!id)
        return std::nullopt;
    for (const auto &preset : all()) {
        if (preset.id == *id)
            return preset;
    }
    return std::nullopt;
}

ArtboardSizePreset::PreferredPlacement ArtboardSizePreset::preferredModelPlacement(const ArtboardSizePreset &preset)
{
    PreferredPlacement placement;
    placement.rotation = preset.preferred3DModelRotation.value_or(Float3 {});
    placement.offset = preset.preferred3DModelOffset.value_or(Float3 {});
    const float scale = preset.preferred3DModelScale.value_or(1.0f);
    placement.scale = Float3 { scale, scale, scale };
    if (preset.preferred3DModel == QStringLiteral("iPhoneDuo")) {
        const auto angle = preset.preferred3DModelHingeAngleDeg;
        if (!angle || !std::isfinite(*angle))
            placement.hingeAngle = 90.0f;
        else
            placement.hingeAngle = std::clamp(*angle, 0.0f, 180.0f);
    }
    return placement;
}

bool ArtboardSizePreset::matchesPreferredPlacement(const PreferredPlacement &placement, Float3 offset, Float3 rotation)
{
    return isApproximatelyEqual(offset, placement.offset) && isApproximatelyEqual(rotation, placement.rotation);
}

bool ArtboardSizePreset::matchesPreferredPlacementAndHinge(
    const PreferredPlacement &placement, Float3 rotation, Float3 offset, Float3 scale, std::optional<float> hingeAngle)
{
    if (!VXDevicePoseCatalog::rotationsMatch(rotation, placement.rotation))
        return false;
    if (!(std::fabs(normalizedHinge(hingeAngle) - normalizedHinge(placement.hingeAngle)) <= hingeTolerance))
        return false;
    return isApproximatelyEqual(scale, placement.scale) && isApproximatelyEqual(offset, placement.offset);
}

bool isApproximatelyEqual(Float3 a, Float3 b)
{
    // Written so that a NaN difference fails each test.
    return std::fabs(a.x - b.x) <= placementTolerance && std::fabs(a.y - b.y) <= placementTolerance
        && std::fabs(a.z - b.z) <= placementTolerance;
}
