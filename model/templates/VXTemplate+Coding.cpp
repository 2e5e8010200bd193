// JSON form of the compiled catalog's records.
#include "model/core/FieldTable.h"
#include "model/templates/VXTemplate.h"
#include "model/templates/VXTemplateCatalog.h"

using nlohmann::json;
using namespace SnapshotCoding;
using namespace FieldTable;

namespace {

// Trims before testing, so a name made only of spaces is dropped too. Order and repeats are kept:
// { " A ", "  ", "A" } gives { "A", "A" }.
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

// Maps the background kind to exact, case-sensitive names. An unknown name fails the reading
// instead of falling back to colour, so a new enumerator needs a branch in both functions before a
// catalog may use it.
struct BackgroundTypeName {
    template <typename Json> static Json write(VXBackgroundStyleType type)
    {
        switch (type) {
        // Leaves the switch for the shared return below it, which gives the function a result on
        // every path.
        case VXBackgroundStyleType::color:
            break;
        case VXBackgroundStyleType::gradient:
            return "gradient";
        case VXBackgroundStyleType::image:
            return "image";
        }
        return "color";
    }
    static VXBackgroundStyleType read(const json &value, const char *key)
    {
        const QString type = toString(value, key);
        if (type == QLatin1String("color"))
            return VXBackgroundStyleType::color;
        if (type == QLatin1String("gradient"))
            return VXBackgroundStyleType::gradient;
        if (type == QLatin1String("image"))
            return VXBackgroundStyleType::image;
        // No return follows, so this call has to leave by throwing; for a catalog the exception
        // ends in VXTemplateCatalog::fromData.
        StoredNaming::failUnknown(key, "VXBackgroundStyleType", type);
    }
};

// A finish of another JSON type is tolerated as absent.
struct TolerantFinish : Stored<QString> {
    // Takes the whole entry instead of one value, so it can look at the JSON type before
    // converting: a finish of 3 or true never reaches toString.
    static void readInto(const json &object, const char *key, VXModelSpec &entry)
    {
        const json *finish = present(object, key);
        // Assigns in both cases, so a value already in the entry does not survive a missing or
        // mistyped finish.
        entry.realisticFinish = finish && finish->is_string() ? std::optional(toString(*finish, key)) : std::nullopt;
    }
};

// Trimmed names, read from the older single "category" when the list is absent.
struct SetCategories : Stored<QStringList> {
    // The presence of the list decides, not its content: "categories": ["  "] beside "category":
    // "Social" leaves the set without categories, because the older key is looked at only when
    // there is no list.
    static void readInto(const json &object, const char *key, VXTemplateSet &set)
    {
        // Cleared first, since the assignment at the end is skipped when no usable name is found.
        set.categories.reset();
        QStringList categories;
        if (const auto list = optionalStringList(object, key))
            categories = normalizedCategories(*list);
        else if (const auto single = optionalString(object, "category"))
            categories = normalizedCategories({ *single });
        // Keeps the rule that an empty list is never stored, so code reading the set has one form
        // of "no categories" to test for.
        if (!categories.isEmpty())
            set.categories = categories;
    }
};

// Only the group names are kept; what a group holds is never read.
struct TagGroupNames {
    // AnyCodable holds nothing, so each group is written as an empty object: reading {"Mood": [1,
    // 2]} and writing it again gives {"Mood": {}}.
    template <typename Json> static Json write(const std::map<QString, AnyCodable> &groups)
    {
        Json object = Json::object();
        for (const auto &[name, group] : groups)
            object[name.toStdString()] = Json::object();
        return object;
    }
    static std::map<QString, AnyCodable> read(const json &value, const char *key)
    {
        // Must come before the loop: key() is valid only on iterators of a JSON object, and an
        // array or number would otherwise fail there without naming the field.
        requireObject(value, key);
        std::map<QString, AnyCodable> names;
        for (auto it = value.begin(); it != value.end(); ++it)
            names.emplace(QString::fromStdString(it.key()), AnyCodable {});
        return names;
    }
};

} // namespace

// Both texts are required but not compared with known sources here, so an unfamiliar source passes
// the decoding and is interpreted only when the image reference is made.
template <> struct StoredFields<BackgroundImageRef> {
    // The key under which VXBackgroundStyle and VXTemplateImageBlock hold this record. The record
    // keys below follow the same pattern and repeat the field name used in the parent's table.
    static constexpr const char *recordKey = "ref";
    static constexpr auto fields = std::tuple {
        required("source", &BackgroundImageRef::source),
        required("name", &BackgroundImageRef::name),
    };
};

// Only the type is required, and the table does not tie it to the other fields: {"type":
// "gradient"} decodes with topHex and bottomHex absent. Code using the style has to cope with such
// gaps.
template <> struct StoredFields<VXBackgroundStyle> {
    using T = VXBackgroundStyle;
    static constexpr const char *recordKey = "backgroundStyle";
    static constexpr auto fields = std::tuple {
        required<BackgroundTypeName>("type", &T::type),
        optional("hex", &T::hex),
        optional("ref", &T::ref),
        optional("fill", &T::fill),
        optional("topHex", &T::topHex),
        optional("bottomHex", &T::bottomHex),
    };
};

// Both fields may be missing, so {} is a valid outline here, whereas VXTextStrokeSnapshot requires
// colour and width.
template <> struct StoredFields<VXTextStrokeStyle> {
    static constexpr const char *recordKey = "strokes";
    static constexpr auto fields = std::tuple {
        optional("colorHex", &VXTextStrokeStyle::colorHex),
        optional("width", &VXTextStrokeStyle::width),
    };
};

template <> struct StoredFields<VXTextShadowStyle> {
    using T = VXTextShadowStyle;
    static constexpr const char *recordKey = "shadows";
    static constexpr auto fields = std::tuple {
        optional("colorHex", &T::colorHex),
        optional("radius", &T::radius),
        optional("x", &T::x),
        optional("y", &T::y),
    };
};

// Nothing is required, so an empty object is a valid style. Weight and alignments stay plain text,
// which means an unfamiliar name does not fail the catalog the way an unknown background type
// does.
template <> struct StoredFields<VXTextStyle> {
    using T = VXTextStyle;
    static constexpr const char *recordKey = "style";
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
        optional("isItalic", &T::isItalic),
        optional("isUnderlined", &T::isUnderlined),
        optional("horizontalAlignment", &T::horizontalAlignment),
        optional("strokes", &T::strokes),
        optional("shadows", &T::shadows),
    };
};

// The style must be present but may be empty, so the smallest valid block is {"style": {}}.
template <> struct StoredFields<VXTemplateTextBlock> {
    using T = VXTemplateTextBlock;
    static constexpr const char *recordKey = "textBlocks";
    static constexpr auto fields = std::tuple {
        optional("role", &T::role),
        optional("index", &T::index),
        optional("string", &T::string),
        required("style", &T::style),
    };
};

// Only the image reference is required. The table sets no range for the percentages, opacity or
// rotation, so limits are a matter for the code that applies the block.
template <> struct StoredFields<VXTemplateImageBlock> {
    using T = VXTemplateImageBlock;
    static constexpr const char *recordKey = "imageBlocks";
    static constexpr auto fields = std::tuple {
        optional("role", &T::role),
        optional("index", &T::index),
        required("ref", &T::ref),
        optional("xPct", &T::xPct),
        optional("yPct", &T::yPct),
        optional("scalePct", &T::scalePct),
        optional("opacity", &T::opacity),
        optional("rotationDeg", &T::rotationDeg),
    };
};

// A template may leave out its camera, but a camera that is present has to name its projection;
// the perspective default of the struct does not stand in for a missing name.
template <> struct StoredFields<VXTemplateCamera> {
    static constexpr const char *recordKey = "camera";
    static constexpr auto fields = std::tuple {
        required<Named<VXCameraProjection>>("projection", &VXTemplateCamera::projection),
    };
};

// Equality of VXModelSpec includes the id, so decoding the same JSON twice gives specs, and
// templates holding them, that compare unequal. Compare the other fields when only the content
// matters.
template <> struct StoredFields<VXModelSpec> {
    using T = VXModelSpec;
    static constexpr const char *recordKey = "models";
    // No length is set for the rotation and position lists. TemplateDevicePlacement::apply uses
    // them only with exactly three numbers, so a position of two numbers leaves the device where
    // it is.
    static constexpr auto fields = std::tuple {
        // Made afresh for every decoded entry, never stored.
        readStep<T>([](const json &, T &entry) { entry.id = QUuid::createUuid(); }),
        required("assetName", &T::assetName),
        optional("rotationEulerDeg", &T::rotationEulerDeg),
        optional("scale", &T::scale),
        optional("positionOffset", &T::positionOffset),
        optional<Named<VXDeviceStyle>>("deviceStyle", &T::deviceStyle),
        optional("clayColorHex", &T::clayColorHex),
        optional("hingeAngleDeg", &T::hingeAngleDeg),
        optional("showsDisplayCutout", &T::showsDisplayCutout),
        optional<TolerantFinish>("realisticFinish", &T::realisticFinish),
    };
};

// A template without its id, label, models or background fails the reading, and because fromData
// catches the exception around the whole document, one such template empties the entire catalog.
// Make a new field optional unless every existing catalog has it.
template <> struct StoredFields<VXTemplate> {
    using T = VXTemplate;
    static constexpr const char *recordKey = "templates";
    static constexpr auto fields = std::tuple {
        required("id", &T::id),
        required("label", &T::label),
        optional("tags", &T::tags),
        optional("sizePresetIDs", &T::sizePresetIDs),
        optional("assetPurpose", &T::assetPurpose),
        optional("weight", &T::weight),
        optional("camera", &T::camera),
        optional("spanDevicesEnabled", &T::spanDevicesEnabled),
        required("models", &T::models),
        required("backgroundStyle", &T::backgroundStyle),
        optional("textBlocks", &T::textBlocks),
        optional("imageBlocks", &T::imageBlocks),
        // Set only for installed template documents, never read from a catalog.
        readStep<T>([](const json &, T &t) { t.source.reset(); }),
    };
};

// The reference is read as plain text. Neither this table nor fromData checks that a template with
// that id exists, so a lookup must be prepared to find none.
template <> struct StoredFields<VXSetItem> {
    static constexpr const char *recordKey = "items";
    static constexpr auto fields = std::tuple { required("presetRef", &VXSetItem::presetRef) };
};

template <> struct StoredFields<VXTemplateSet> {
    using T = VXTemplateSet;
    static constexpr const char *recordKey = "sets";
    // The categories go through SetCategories, which needs the whole set object because its
    // fallback lies under a different key than the one named here.
    static constexpr auto fields = std::tuple {
        required("id", &T::id),
        required("label", &T::label),
        optional("tags", &T::tags),
        optional("weight", &T::weight),
        required("items", &T::items),
        optional<SetCategories>("categories", &T::categories),
    };
};

template <> struct StoredFields<VXTemplateCatalog> {
    using T = VXTemplateCatalog;
    // The catalog is the top of the document and no field of another record holds it, so there is
    // no key to name.
    static constexpr const char *recordKey = nullptr;
    // The version has to be present, but neither this table nor fromData compares it with a
    // supported number. The tag groups are the only part that may be missing.
    static constexpr auto fields = std::tuple {
        required("schemaVersion", &T::schemaVersion),
        required("templates", &T::templates),
        required("sets", &T::sets),
        optional<TagGroupNames>("tagGroups", &T::tagGroups),
    };
};

// These lines stay below all the tables: a specialization of StoredFields must be declared before
// the first use that would instantiate it, and the records contain one another.
GLIMMET_STORED_RECORD_CODERS(BackgroundImageRef)
GLIMMET_STORED_RECORD_CODERS(VXBackgroundStyle)
GLIMMET_STORED_RECORD_CODERS(VXTextStrokeStyle)
GLIMMET_STORED_RECORD_CODERS(VXTextShadowStyle)
GLIMMET_STORED_RECORD_CODERS(VXTextStyle)
GLIMMET_STORED_RECORD_CODERS(VXTemplateTextBlock)
GLIMMET_STORED_RECORD_CODERS(VXTemplateImageBlock)
GLIMMET_STORED_RECORD_CODERS(VXTemplateCamera)
GLIMMET_STORED_RECORD_CODERS(VXModelSpec)
GLIMMET_STORED_RECORD_CODERS(VXTemplate)
GLIMMET_STORED_RECORD_CODERS(VXSetItem)
GLIMMET_STORED_RECORD_CODERS(VXTemplateSet)
GLIMMET_STORED_RECORD_CODERS(VXTemplateCatalog)
