/*
 * Reads the bundled preset catalog from JSON and keeps it in memory for lookup. The first call of
 * all() runs loadBundled(), which passes the file's bytes to fromData(), and that decodes the
 * elements through the StoredFields tables, where each JSON key is tied to the member it fills. A
 * failure at any of these stages gives an empty list, so a caller cannot tell an absent file from
 * a malformed one. The list is then shared for the rest of the run, and find() searches it.
 */
#include "model/templates/VXArtboardPreset.h"

#include "model/core/FieldTable.h"
#include "platform/FileLocations.h"

#include <QFile>
#include <nlohmann/json.hpp>

using nlohmann::json;
using namespace SnapshotCoding;
using namespace FieldTable;

namespace {

// An absent resource, a file that does not open and bad content all end the same way, as an empty
// list.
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

// Strict reading: a name outside these three fails instead of defaulting to a colour, and with it
// the whole catalog in fromData().
struct PresetTypeName {
    static VXBackgroundStylePresetType read(const json &value, const char *key)
    {
        const QString type = toString(value, key);
        if (type == QLatin1String("color"))
            return VXBackgroundStylePresetType::color;
        if (type == QLatin1String("gradient"))
            return VXBackgroundStylePresetType::gradient;
        if (type == QLatin1String("image"))
            return VXBackgroundStylePresetType::image;
        StoredNaming::failUnknown(key, "VXBackgroundStylePresetType", type);
    }
};

// A finish of another JSON type is tolerated as absent.
struct TolerantPresetFinish {
    static void readInto(const json &object, const char *key, VXModelPreset &entry)
    {
        // The member is assigned in either case, so an entry that is decoded into again does not
        // keep an older finish. A number or an object here gives no finish and does not fail the
        // preset.
        const json *finish = present(object, key);
        entry.realisticFinish = finish && finish->is_string() ? std::optional(toString(*finish, key)) : std::nullopt;
    }
};

} // namespace

// Ties the keys of a device entry to its members. Only "assetName" has to be there;
// VXModelPreset::apply() receives the rest as optionals.
template <> struct StoredFields<VXModelPreset> {
    using T = VXModelPreset;
    static constexpr const char *recordKey = "models";
    // The first step reads nothing and makes a new identifier. As operator== compares it too, two
    // decodings of the same entry are not equal.
    static constexpr auto fields = std::tuple {
        readStep<T>([](const json &, T &entry) { entry.id = QUuid::createUuid(); }),
        required("assetName", &T::assetName),
        optional("rotationEulerDeg", &T::rotationEulerDeg),
        optional("scale", &T::scale),
        optional("positionOffset", &T::positionOffset),
        optional<Named<VXDeviceStyle>>("deviceStyle", &T::deviceStyle),
        optional("clayColorHex", &T::clayColorHex),
        optional("hingeAngleDeg", &T::hingeAngleDeg),
        optional("showsDisplayCutout", &T::showsDisplayCutout),
        optional<TolerantPresetFinish>("realisticFinish", &T::realisticFinish),
    };
};

template <> struct StoredFields<BackgroundImageRefPreset> {
    static constexpr const char *recordKey = "ref";
    static constexpr auto fields = std::tuple {
        required("source", &BackgroundImageRefPreset::source),
        required("name", &BackgroundImageRefPreset::name),
    };
};

// Only "type" is required. Whether the other fields suit that type is not checked here; the
// fallbacks for that are in backgroundStyle(), where the preset is applied.
template <> struct StoredFields<VXBackgroundStylePreset> {
    using T = VXBackgroundStylePreset;
    static constexpr const char *recordKey = "backgroundStyle";
    static constexpr auto fields = std::tuple {
        required<PresetTypeName>("type", &T::type),
        optional("hex", &T::hex),
        optional("ref", &T::ref),
        optional("fill", &T::fill),
    };
};

// Weight, alignment and padding mode stay plain strings here and are interpreted when the preset
// is applied, so an unknown spelling does not fail the catalog.
template <> struct StoredFields<VXTextPreset> {
    using T = VXTextPreset;
    static constexpr const char *recordKey = "textPreset";
    static constexpr auto fields = std::tuple {
        optional("fontFamily", &T::fontFamily),
        optional("weight", &T::weight),
        optional("size", &T::size),
        optional("colorHex", &T::colorHex),
        optional("alignment", &T::alignment),
        optional("paddingTop", &T::paddingTop),
        optional("paddingSides", &T::paddingSides),
        optional("sidePaddingMode", &T::sidePaddingMode),
        optional("paddingLeft", &T::paddingLeft),
        optional("paddingRight", &T::paddingRight),
        optional("stroke", &T::stroke),
        optional("strokes", &T::strokes),
        optional("shadows", &T::shadows),
    };
};

template <> struct StoredFields<VXArtboardPreset> {
    using T = VXArtboardPreset;
    // Presets are the elements of the root array and have no key of their own to name.
    static constexpr const char *recordKey = nullptr;
    // A preset needs just "id" and "label". VXArtboardPreset::apply() skips the other parts when
    // they are absent, so a new optional field also needs a step there.
    static constexpr auto fields = std::tuple {
        required("id", &T::id),
        required("label", &T::label),
        optional("models", &T::models),
        optional("backgroundStyle", &T::backgroundStyle),
        optional("overlayText", &T::overlayText),
        optional("textColorHex", &T::textColorHex),
        optional("textPreset", &T::textPreset),
        optional("applicableSizePresets", &T::applicableSizePresets),
        optional("weight", &T::weight),
        optional("spanDevicesEnabled", &T::spanDevicesEnabled),
    };
};

// These stand below the tables because a template specialisation has to be declared before the
// first use that would instantiate it.
GLIMMET_READ_RECORD_CODER(VXModelPreset)
GLIMMET_READ_RECORD_CODER(BackgroundImageRefPreset)
GLIMMET_READ_RECORD_CODER(VXBackgroundStylePreset)
GLIMMET_READ_RECORD_CODER(VXTextPreset)
GLIMMET_READ_RECORD_CODER(VXArtboardPreset)

std::vector<VXArtboardPreset> VXArtboardPreset::fromData(const QByteArray &data)
{
    // All or nothing: parsing and decoding share one try block, so if one element of ten lacks its
    // "label", the other nine are lost too.
    try {
        // Parses exactly the array's bytes by their length, without making a string of them first.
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
    // Initialised once, even when several threads call at the same time. An empty result is kept
    // as well, so a failed load is not tried again in the same run.
    static const std::vector<VXArtboardPreset> presets = loadBundled();
    return presets;
}

// A linear search in file order that returns a copy, so changing the result leaves the shared list
// as it is.
std::optional<VXArtboardPreset> VXArtboardPreset::find(const QString &id)
{
    for (const VXArtboardPreset &preset : all())
        if (preset.id == id)
            return preset;
    return std::nullopt;
}
