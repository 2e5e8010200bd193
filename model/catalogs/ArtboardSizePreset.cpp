/*
 * Loads the size catalog from its JSON resource, writes presets back to JSON, and works out where
 * a preset's 3D device sits. all() runs the loading chain once: loadCatalog reads the file,
 * decodeCatalog turns each array element into a preset through from_json, and sortedCatalog orders
 * the result. The optional-field readers treat a missing key and a null alike but throw on a wrong
 * type, and one such error costs the whole catalog, not just the entry. The placement functions
 * build a preset's preferred placement and compare a device's current values with it within small
 * tolerances.
 */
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

// Applied to each component of offsets, scales and Euler rotations alike, so it stands for scene
// lengths, factors and radians at once.
constexpr float placementTolerance = 0.0001f;
// In degrees, and far looser than the placement tolerance: a hinge at 90.05 still matches 90, one
// at 90.2 does not.
constexpr float hingeTolerance = 0.1f;

std::optional<Float3> optionalVector(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    // A vector of the wrong length is an error rather than an absent value, so a typo in the
    // catalog cannot pass as "no offset".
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
    // Narrowed to float, the type in which the preset keeps its scale and hinge angle.
    return float(JsonRead::number(object, key));
}

std::optional<qint64> optionalInteger(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return JsonRead::integer(object, key);
}

// Looks the text up in a word table, whose length N is deduced from the array. The match is exact
// and case-sensitive, and a word outside the table throws instead of reading as absent.
template <typename Enum, std::size_t N>
std::optional<Enum> optionalWord(
    const nlohmann::json &object, const char *key, const std::pair<const char *, Enum> (&words)[N])
{
    const auto text = JsonRead::optionalString(object, key);
    if (!text)
        return std::nullopt;
    for (const auto &[word, value] : words) {
        if (*text == QLatin1String(word))
            return value;
    }
    throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, key, "Unknown value.");
}

// The inverse of optionalWord over the same table. A new enumerator needs a row there, or it can
// be neither read nor written by its word.
template <typename Enum, std::size_t N> const char *wordOf(Enum value, const std::pair<const char *, Enum> (&words)[N])
{
    for (const auto &[word, each] : words) {
        if (each == value)
            return word;
    }
    return "";
}

// These words are the file format: renaming one makes catalogs that use the old word fail to
// decode.
const std::pair<const char *, ArtboardSizePreset::IPhoneDisplayType> iPhoneDisplayTypeWords[] = {
    { "requiredMedium", ArtboardSizePreset::IPhoneDisplayType::requiredMedium },
    { "larger", ArtboardSizePreset::IPhoneDisplayType::larger },
};

const std::pair<const char *, ArtboardSizePreset::AgentStyle> agentStyleWords[] = {
    { "portraitIPhone", ArtboardSizePreset::AgentStyle::portraitIPhone },
    { "device", ArtboardSizePreset::AgentStyle::device },
    { "foldable", ArtboardSizePreset::AgentStyle::foldable },
};

std::optional<ArtboardSizePreset::StarterLine> optionalStarterLine(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_object())
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, key, "Expected a text line object.");
    // Both numbers are required once the line object is present; only the line as a whole may be
    // absent.
    return ArtboardSizePreset::StarterLine { JsonRead::number(*it, "size"), JsonRead::number(*it, "top") };
}

std::optional<ArtboardSizePreset::StarterText> optionalStarterText(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_object())
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, key, "Expected a starter text object.");
    // A subtitle may be missing, a title may not: an object with only a subtitle throws, and so
    // does one whose title is null.
    const auto title = optionalStarterLine(*it, "title");
    if (!title)
        throw JsonDecodingError(JsonDecodingError::Kind::keyNotFound, "title", "A starter text needs a title.");
    return ArtboardSizePreset::StarterText { *title, optionalStarterLine(*it, "subtitle") };
}

std::optional<std::pair<qint64, qint64>> optionalPixelSize(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    // Both elements must be JSON integers, so [1179.0, 2556] is refused although its first number
    // is whole.
    if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number_integer() || !(*it)[1].is_number_integer())
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, key, "Expected a width and a height.");
    return std::pair { (*it)[0].get<qint64>(), (*it)[1].get<qint64>() };
}

nlohmann::json starterLineJson(const ArtboardSizePreset::StarterLine &line)
{
    return { { "size", line.size }, { "top", line.top } };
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

// Fills the preset field by field, so a throw midway leaves it partly assigned. A new field has to
// be added here and in to_json, and in factKeys if every catalog entry must state it.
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
    preset.ascDisplayTypeName = JsonRead::optionalString(json, "ascDisplayTypeName");
    preset.ascDisplayClass = JsonRead::optionalString(json, "ascDisplayClass");
    preset.ascIPhoneDisplayType = optionalWord(json, "ascIPhoneDisplayType", iPhoneDisplayTypeWords);
    preset.starterText = optionalStarterText(json, "starterText");
    preset.agentStyle = optionalWord(json, "agentStyle", agentStyleWords);
    // A missing or null flag leaves the member as it was, which is false for the freshly built
    // preset that decodeCatalog asks for.
    if (const auto it = json.find("upgradesLegacyDevice"); it != json.end() && !it->is_null()) {
        if (!it->is_boolean())
            throw JsonDecodingError(
                JsonDecodingError::Kind::typeMismatch, "upgradesLegacyDevice", "Expected a Boolean.");
        preset.upgradesLegacyDevice = it->get<bool>();
    }
    preset.formerSize = optionalPixelSize(json, "formerSize");
    preset.formerSizeMovesTo = JsonRead::optionalString(json, "formerSizeMovesTo");
    preset.displayDiagonal = JsonRead::optionalString(json, "displayDiagonal");
    preset.displayScale = optionalInteger(json, "displayScale");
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
    if (preset.ascDisplayTypeName)
        json["ascDisplayTypeName"] = preset.ascDisplayTypeName->toStdString();
    if (preset.ascDisplayClass)
        json["ascDisplayClass"] = preset.ascDisplayClass->toStdString();
    if (preset.ascIPhoneDisplayType)
        json["ascIPhoneDisplayType"] = wordOf(*preset.ascIPhoneDisplayType, iPhoneDisplayTypeWords);
    // The subtitle key is added only when there is a subtitle, matching the reader, which takes
    // its absence as none.
    if (preset.starterText) {
        nlohmann::json text { { "title", starterLineJson(preset.starterText->title) } };
        if (preset.starterText->subtitle)
            text["subtitle"] = starterLineJson(*preset.starterText->subtitle);
        json["starterText"] = std::move(text);
    }
    if (preset.agentStyle)
        json["agentStyle"] = wordOf(*preset.agentStyle, agentStyleWords);
    // False is left out, since the reader gives a new preset false when the key is missing.
    if (preset.upgradesLegacyDevice)
        json["upgradesLegacyDevice"] = true;
    if (preset.formerSize)
        json["formerSize"] = nlohmann::json::array({ preset.formerSize->first, preset.formerSize->second });
    if (preset.formerSizeMovesTo)
        json["formerSizeMovesTo"] = preset.formerSizeMovesTo->toStdString();
    if (preset.displayDiagonal)
        json["displayDiagonal"] = preset.displayDiagonal->toStdString();
    if (preset.displayScale)
        json["displayScale"] = *preset.displayScale;
}

const std::vector<const char *> &ArtboardSizePreset::factKeys()
{
    static const std::vector<const char *> keys { "ascDisplayTypeName", "ascDisplayClass", "ascIPhoneDisplayType",
        "starterText", "agentStyle", "upgradesLegacyDevice", "formerSize", "formerSizeMovesTo", "displayDiagonal",
        "displayScale" };
    return keys;
}

std::optional<QList<ArtboardSizePreset>> ArtboardSizePreset::decodeCatalog(const QByteArray &data)
{
    try {
        // The byte range is passed explicitly, so parsing does not depend on a terminating zero.
        // Malformed text throws and ends in the catch below, as an empty file does.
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

// Takes the list by value so a caller can move it in, sorts that copy and returns it. Indexes 2,
// none and 1 come out as 1, 2, none.
QList<ArtboardSizePreset> ArtboardSizePreset::sortedCatalog(QList<ArtboardSizePreset> presets)
{
    std::stable_sort(presets.begin(), presets.end(), [](const ArtboardSizePreset &a, const ArtboardSizePreset &b) {
        const qint64 ia = a.index.value_or(std::numeric_limits<qint64>::max());
        const qint64 ib = b.index.value_or(std::numeric_limits<qint64>::max());
        if (ia != ib)
            return ia < ib;
        // Also decides among presets without an index, which all compare as the largest value. The
        // order is QString's plain character order, not a localized one.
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
    // Here a failed decode becomes an empty list, so callers cannot tell a malformed file from a
    // missing one or from an empty array.
    auto presets = decodeCatalog(file.readAll());
    if (!presets)
        return {};
    return sortedCatalog(std::move(*presets));
}

const QList<ArtboardSizePreset> &ArtboardSizePreset::all()
{
    // Initialized on the first call, which C++ makes safe across threads. An empty result from a
    // failed load is kept too, so a file that turns up later is not read until the process
    // restarts.
    static const QList<ArtboardSizePreset> catalog
        = loadCatalog(FileLocations::resourcePath(QStringLiteral("ArtboardSizePresets.json")));
    return catalog;
}

// Scans the catalog in sorted order and returns a copy, so changing the result leaves the catalog
// as it is. If two entries shared an ID, the first would win.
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
    // One number scales all three axes, so a preferred scale never distorts the model; a missing
    // scale means 1.
    const float scale = preset.preferred3DModelScale.value_or(1.0f);
    placement.scale = Float3 { scale, scale, scale };
    // Other models keep no hinge angle. For this one a missing, infinite or NaN angle becomes 90,
    // half open, and a finite one is clamped: 200 gives 180 and -5 gives 0.
    if (preset.preferred3DModel == QStringLiteral("iPhoneDuo")) {
        const auto angle = preset.preferred3DModelHingeAngleDeg;
        if (!angle || !std::isfinite(*angle))
            placement.hingeAngle = 90.0f;
        else
            placement.hingeAngle = std::clamp(*angle, 0.0f, 180.0f);
    }
    return placement;
}

// Compares Euler angles component by component, so the same orientation written with an added full
// turn does not match. The offset comes before the rotation here, the reverse of
// matchesPreferredPlacementAndHinge; both are Float3, so the compiler does not catch a swap.
bool ArtboardSizePreset::matchesPreferredPlacement(const PreferredPlacement &placement, Float3 offset, Float3 rotation)
{
    return isApproximatelyEqual(offset, placement.offset) && isApproximatelyEqual(rotation, placement.rotation);
}

bool ArtboardSizePreset::matchesPreferredPlacementAndHinge(
    const PreferredPlacement &placement, Float3 rotation, Float3 offset, Float3 scale, std::optional<float> hingeAngle)
{
    if (!VXDevicePoseCatalog::rotationsMatch(rotation, placement.rotation))
        return false;
    // Both angles are normalized first, so two absent ones count as equal and the difference is
    // always a finite number.
    if (!(std::fabs(normalizedHinge(hingeAngle) - normalizedHinge(placement.hingeAngle)) <= hingeTolerance))
        return false;
    return isApproximatelyEqual(scale, placement.scale) && isApproximatelyEqual(offset, placement.offset);
}

// Two infinite components of the same sign do not match either, since their difference is NaN.
bool isApproximatelyEqual(Float3 a, Float3 b)
{
    // Written so that a NaN difference fails each test.
    return std::fabs(a.x - b.x) <= placementTolerance && std::fabs(a.y - b.y) <= placementTolerance
        && std::fabs(a.z - b.z) <= placementTolerance;
}
