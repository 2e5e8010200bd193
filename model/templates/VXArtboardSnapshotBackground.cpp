/*
 * Converts image references, backgrounds, shadows and generated backgrounds between model types
 * and stored records, and those records to and from JSON. A static from copies a model into text
 * and numbers, and a member function rebuilds the model, filling gaps with defaults instead of
 * failing. The JSON step is the strict one: a missing required field throws there, while an
 * unknown image type, for instance, passes and becomes the placeholder on rebuilding. File images
 * come back through the asset map that backgroundStyle hands down to imageRef. The artboard
 * background has a handwritten coder because it is a choice; the other records are coded from
 * field tables.
 */
#include "model/templates/VXArtboardSnapshotBackground.h"

#include "model/core/DynamicBackgroundRecipe.h"
#include "model/core/FieldTable.h"
#include "model/core/ImageRef.h"
#include "model/core/VXArtboardBackgroundStyle.h"
#include "model/core/VXShadowStyle.h"
#include "platform/FileLocations.h"

using nlohmann::json;
using namespace SnapshotCoding;
using namespace FieldTable;

// Stored again through from, this file becomes the document "placeholder", the last part of its
// path. It then reads back as the same placeholder unless the assets hold a file of that name.
ImageRef ImageRefSnapshot::placeholder()
{
    return ImageRef::fromUrl(ImageRef::placeholderURL());
}

ImageRefSnapshot ImageRefSnapshot::from(const ImageRef &ref)
{
    // A file reference loses its folder here, so its name alone must find it in the asset map
    // later. Because of this, from writes only "document" and "bundle"; imageRef still accepts
    // "url" in records that carry one.
    if (const auto url = ref.url())
        return { QStringLiteral("document"), lastPathComponent(*url), std::nullopt };
    if (const auto name = ref.documentName())
        return { QStringLiteral("document"), *name, std::nullopt };
    return { QStringLiteral("bundle"), ref.bundleName(), std::nullopt };
}

ImageRef ImageRefSnapshot::imageRef(const SnapshotAssetMap &assets) const
{
    if (type == QLatin1String("url")) {
        if (!url)
            return placeholder();
        const QUrl read(*url);
        const QString fileName = lastPathComponent(read);
        if (assets.contains(fileName))
            return ImageRef::fromUrl(assets.value(fileName));
        // Only the application's own files are taken as they stand.
        if (isApplicationOwnedFile(read))
            return ImageRef::fromUrl(read);
        return placeholder();
    }
    if (type == QLatin1String("document")) {
        if (name && assets.contains(*name))
            return ImageRef::fromUrl(assets.value(*name));
        // Covers both a missing name and a name the assets do not hold; the record itself is left
        // unchanged.
        return placeholder();
    }
    if (type == QLatin1String("bundle")) {
        // A nameless bundle reference gives the bundled resource "placeholder", unlike the other
        // branches, which fall back to the placeholder file.
        if (!name)
            return ImageRef::bundle(QStringLiteral("placeholder"));
        // A resource is a plain name; a path would reach outside the resources.
        if (!FileLocations::isPlainFileName(*name))
            return placeholder();
        return ImageRef::bundle(*name);
    }
    // The type is free text that decoding does not check, so an unknown word ends here.
    return placeholder();
}

// A row marked required points to a plain member and one marked optional to a std::optional
// member. Keep the two in step when adding a field, and give new fields an optional row if older
// records must still load.
template <> struct StoredFields<ImageRefSnapshot> {
    static constexpr const char *recordKey = "ref";
    static constexpr auto fields = std::tuple {
        required("type", &ImageRefSnapshot::type),
        optional("name", &ImageRefSnapshot::name),
        optional("url", &ImageRefSnapshot::url),
    };
};

VXBackgroundStyleSnapshot VXBackgroundStyleSnapshot::from(const VXArtboardBackgroundStyle &style)
{
    // The fallback hex is written only when the colour has no hex form. White is the fallback in
    // both directions here, so such a colour also reads back as white.
    if (const auto *c = style.asColor())
        return { SolidColor { colorToHex(c->color, QStringLiteral("#FFFFFFFF")) } };
    if (const auto *g = style.asLinearGradient())
        return { LinearGradient { colorToHex(g->topColor, QStringLiteral("#0000FFFF")),
            colorToHex(g->bottomColor, QStringLiteral("#800080FF")) } };
    // What is neither colour nor gradient is taken to be an image and dereferenced without a
    // check, so a new kind of style needs its own branch before this line.
    const auto *image = style.asImage();
    return { Image { ImageRefSnapshot::from(image->ref), toString(image->fill) } };
}

// Each alternative of the variant maps to one kind of style. Colour text that cannot be parsed is
// replaced one colour at a time, so a gradient with a bad top colour keeps its bottom colour.
VXArtboardBackgroundStyle VXBackgroundStyleSnapshot::backgroundStyle(const SnapshotAssetMap &assets) const
{
    if (const auto *c = std::get_if<SolidColor>(&value))
        return VXArtboardBackgroundStyle::color(colorFromHex(c->hex, Color::white()));
    if (const auto *g = std::get_if<LinearGradient>(&value))
        return VXArtboardBackgroundStyle::linearGradient(
            colorFromHex(g->topHex, standardBlue()), colorFromHex(g->bottomHex, standardPurple()));
    const auto &image = std::get<Image>(value);
    // Starting from fit makes it the result for "fit" and for any word not tested below.
    FillMode fill = FillMode::fit;
    if (image.fill == QLatin1String("fill"))
        fill = FillMode::fill;
    else if (image.fill == QLatin1String("stretch"))
        fill = FillMode::stretch;
    return VXArtboardBackgroundStyle::image(image.ref.imageRef(assets), fill);
}

// The body is in this source file, so it links only for the JSON types instantiated at the end.
template <typename Json> void to_json(Json &j, const VXBackgroundStyleSnapshot &s)
{
    Json record = Json::object();
    if (const auto *c = std::get_if<VXBackgroundStyleSnapshot::SolidColor>(&s.value)) {
        // The doubled braces matter: a list of pairs that start with a string becomes a JSON
        // object, here {"hex": ...}, not an array.
        record["color"] = { { "hex", c->hex.toStdString() } };
    } else if (const auto *g = std::get_if<VXBackgroundStyleSnapshot::LinearGradient>(&s.value)) {
        record["linearGradient"]
            = { { "topHex", g->topHex.toStdString() }, { "bottomHex", g->bottomHex.toStdString() } };
    } else {
        const auto &image = std::get<VXBackgroundStyleSnapshot::Image>(s.value);
        Json nested = Json::object();
        nested["ref"] = image.ref;
        nested["fill"] = jsonString(image.fill);
        record["image"] = std::move(nested);
    }
    j = std::move(record);
}

void from_json(const json &j, VXBackgroundStyleSnapshot &s)
{
    requireObject(j, "background");
    // Keys are counted by presence, even when their value is null. A record with a valid "color"
    // and a null "image" counts 2 and is refused; a lone null "color" counts 1 and then fails
    // requireObject.
    const int count = int(j.contains("color")) + int(j.contains("linearGradient")) + int(j.contains("image"));
    if (count != 1)
        throw JsonDecodingError(
            JsonDecodingError::Kind::typeMismatch, "background", "Invalid number of keys found, expected one.");
    if (j.contains("color")) {
        const json &nested = requireObject(j["color"], "color");
        s.value = VXBackgroundStyleSnapshot::SolidColor { requireString(nested, "hex") };
    } else if (j.contains("linearGradient")) {
        const json &nested = requireObject(j["linearGradient"], "linearGradient");
        s.value = VXBackgroundStyleSnapshot::LinearGradient { requireString(nested, "topHex"),
            requireString(nested, "bottomHex") };
    } else {
        // This required looks up a key in JSON. The one used in the field tables takes a key and a
        // member pointer, so the arguments tell the two apart.
        const json &nested = requireObject(j["image"], "image");
        s.value = VXBackgroundStyleSnapshot::Image { required(nested, "ref").get<ImageRefSnapshot>(),
            requireString(nested, "fill") };
    }
}

VXShadowStyleSnapshot VXShadowStyleSnapshot::from(const VXShadowStyle &style)
{
    return { style.enabled, style.angleDeg, style.distance, style.softness, style.opacity,
        colorToHex(style.color, QStringLiteral("#000000FF")) };
}

// All numbers are copied as they stand, with no clamping; only the colour can be replaced, by
// black when its text is unreadable.
VXShadowStyle VXShadowStyleSnapshot::shadowStyle() const
{
    VXShadowStyle s;
    s.enabled = enabled;
    s.angleDeg = angleDeg;
    s.distance = distance;
    s.softness = softness;
    s.opacity = opacity;
    s.color = colorFromHex(colorHex, Color::black());
    return s;
}

template <> struct StoredFields<VXShadowStyleSnapshot> {
    using T = VXShadowStyleSnapshot;
    static constexpr const char *recordKey = "shadowStyle";
    static constexpr auto fields = std::tuple {
        required("enabled", &T::enabled),
        required("angleDeg", &T::angleDeg),
        required("distance", &T::distance),
        required("softness", &T::softness),
        required("opacity", &T::opacity),
        required("colorHex", &T::colorHex),
    };
};

VXDynamicBackgroundSnapshot VXDynamicBackgroundSnapshot::from(const DynamicBackgroundRecipe &recipe)
{
    VXDynamicBackgroundSnapshot s;
    s.designID = recipe.designID;
    s.designVersion = recipe.designVersion;
    // Creates an empty map even when the recipe has no overrides, so the stored field is present
    // but empty. Without it, the insertions below would dereference an empty optional.
    s.colors.emplace();
    for (const auto &[key, color] : recipe.colors)
        s.colors->emplace(key, ColorOverride { color.hex, color.opacity });
    s.props = recipe.props;
    s.seed = recipe.seed;
    s.bakedAssetName = recipe.bakedAssetName;
    if (recipe.bakedGiant) {
        s.bakedGiantWidth = recipe.bakedGiant->width;
        s.bakedGiantHeight = recipe.bakedGiant->height;
    }
    return s;
}

// Supplies the defaults for absent fields: version 1, opacity 1, seed 42, no colours and no props.
// A record without a seed therefore yields a recipe with 42, and from then stores 42 explicitly,
// so the two records compare unequal.
DynamicBackgroundRecipe VXDynamicBackgroundSnapshot::recipe() const
{
    DynamicBackgroundRecipe r;
    r.designID = designID;
    r.designVersion = designVersion.value_or(1);
    if (colors)
        for (const auto &[key, color] : *colors)
            r.colors.emplace(key, DynamicBackgroundRecipe::ColorOverride { color.hex, color.opacity.value_or(1) });
    r.props = props.value_or(std::map<QString, double> {});
    r.seed = seed.value_or(42);
    r.bakedAssetName = bakedAssetName;
    // A size needs both halves; a record with only a width of 1200 gives a recipe with no baked
    // size.
    if (bakedGiantWidth && bakedGiantHeight)
        r.bakedGiant = DynamicBackgroundRecipe::Size { *bakedGiantWidth, *bakedGiantHeight };
    return r;
}

template <> struct StoredFields<VXDynamicBackgroundSnapshot::ColorOverride> {
    using T = VXDynamicBackgroundSnapshot::ColorOverride;
    static constexpr const char *recordKey = "colors";
    static constexpr auto fields = std::tuple {
        required("hex", &T::hex),
        optional("opacity", &T::opacity),
    };
};

template <> struct StoredFields<VXDynamicBackgroundSnapshot> {
    using T = VXDynamicBackgroundSnapshot;
    static constexpr const char *recordKey = "dynamicBackground";
    static constexpr auto fields = std::tuple {
        required("designID", &T::designID),
        optional("designVersion", &T::designVersion),
        optional("colors", &T::colors),
        optional("props", &T::props),
        optional("seed", &T::seed),
        optional("bakedAssetName", &T::bakedAssetName),
        optional("bakedGiantWidth", &T::bakedGiantWidth),
        optional("bakedGiantHeight", &T::bakedGiantHeight),
    };
};

// A specialisation must be declared before its first use, so these lines stay below all the field
// tables.
GLIMMET_STORED_RECORD_CODERS(ImageRefSnapshot)
GLIMMET_STORED_RECORD_CODERS(VXShadowStyleSnapshot)
GLIMMET_STORED_RECORD_CODERS(VXDynamicBackgroundSnapshot::ColorOverride)
GLIMMET_STORED_RECORD_CODERS(VXDynamicBackgroundSnapshot)

// The one record that is a choice of three, not a list of fields.
template void to_json(nlohmann::json &, const VXBackgroundStyleSnapshot &);
// The ordered type keeps keys in insertion order, so an image writes "ref" before "fill".
template void to_json(nlohmann::ordered_json &, const VXBackgroundStyleSnapshot &);
