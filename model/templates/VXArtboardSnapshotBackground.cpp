#include "model/templates/VXArtboardSnapshotBackground.h"

#include "model/core/DynamicBackgroundRecipe.h"
#include "model/core/ImageRef.h"
#include "model/core/JsonFloat.h"
#include "model/core/VXArtboardBackgroundStyle.h"
#include "model/core/VXShadowStyle.h"
#include "platform/FileLocations.h"

#include <nlohmann/json.hpp>

using nlohmann::json;
using namespace SnapshotCoding;

ImageRef ImageRefSnapshot::placeholder()
{
    return ImageRef::fromUrl(ImageRef::placeholderURL());
}

ImageRefSnapshot ImageRefSnapshot::from(const ImageRef &ref)
{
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
        return placeholder();
    }
    if (type == QLatin1String("bundle")) {
        if (!name)
            return ImageRef::bundle(QStringLiteral("placeholder"));
        // A resource is a plain name; a path would reach outside the resources.
        if (!FileLocations::isPlainFileName(*name))
            return placeholder();
        return ImageRef::bundle(*name);
    }
    return placeholder();
}

template <typename Json> void to_json(Json &j, const ImageRefSnapshot &r)
{
    Json record = Json::object();
    record["type"] = jsonString(r.type);
    if (r.name)
        record["name"] = jsonString(*r.name);
    if (r.url)
        record["url"] = jsonString(*r.url);
    j = std::move(record);
}

void from_json(const json &j, ImageRefSnapshot &r)
{
    requireObject(j, "ref");
    r.type = requireString(j, "type");
    r.name = optionalString(j, "name");
    r.url = optionalString(j, "url");
}

VXBackgroundStyleSnapshot VXBackgroundStyleSnapshot::from(const VXArtboardBackgroundStyle &style)
{
    if (const auto *c = style.asColor())
        return { SolidColor { colorToHex(c->color, QStringLiteral("#FFFFFFFF")) } };
    if (const auto *g = style.asLinearGradient())
        return { LinearGradient { colorToHex(g->topColor, QStringLiteral("#0000FFFF")),
            colorToHex(g->bottomColor, QStringLiteral("#800080FF")) } };
    const auto *image = style.asImage();
    return { Image { ImageRefSnapshot::from(image->ref), toString(image->fill) } };
}

VXArtboardBackgroundStyle VXBackgroundStyleSnapshot::backgroundStyle(const SnapshotAssetMap &assets) const
{
    if (const auto *c = std::get_if<SolidColor>(&value))
        return VXArtboardBackgroundStyle::color(colorFromHex(c->hex, Color::white()));
    if (const auto *g = std::get_if<LinearGradient>(&value))
        return VXArtboardBackgroundStyle::linearGradient(
            colorFromHex(g->topHex, standardBlue()), colorFromHex(g->bottomHex, standardPurple()));
    const auto &image = std::get<Image>(value);
    FillMode fill = FillMode::fit;
    if (image.fill == QLatin1String("fill"))
        fill = FillMode::fill;
    else if (image.fill == QLatin1String("stretch"))
        fill = FillMode::stretch;
    return VXArtboardBackgroundStyle::image(image.ref.imageRef(assets), fill);
}

template <typename Json> void to_json(Json &j, const VXBackgroundStyleSnapshot &s)
{
    Json record = Json::object();
    if (const auto *c = std::get_if<VXBackgroundStyleSnapshot::SolidColor>(&s.value)) {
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

template <typename Json> void to_json(Json &j, const VXShadowStyleSnapshot &s)
{
    Json record = Json::object();
    record["enabled"] = s.enabled;
    record["angleDeg"] = jsonFloat(s.angleDeg);
    record["distance"] = jsonFloat(s.distance);
    record["softness"] = jsonFloat(s.softness);
    record["opacity"] = jsonFloat(s.opacity);
    record["colorHex"] = jsonString(s.colorHex);
    j = std::move(record);
}

void from_json(const json &j, VXShadowStyleSnapshot &s)
{
    requireObject(j, "shadowStyle");
    s.enabled = requireBool(j, "enabled");
    s.angleDeg = requireFloat(j, "angleDeg");
    s.distance = requireFloat(j, "distance");
    s.softness = requireFloat(j, "softness");
    s.opacity = requireFloat(j, "opacity");
    s.colorHex = requireString(j, "colorHex");
}

VXDynamicBackgroundSnapshot VXDynamicBackgroundSnapshot::from(const DynamicBackgroundRecipe &recipe)
{
    VXDynamicBackgroundSnapshot s;
    s.designID = recipe.designID;
    s.designVersion = recipe.designVersion;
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
    if (bakedGiantWidth && bakedGiantHeight)
        r.bakedGiant = DynamicBackgroundRecipe::Size { *bakedGiantWidth, *bakedGiantHeight };
    return r;
}

template <typename Json> void to_json(Json &j, const VXDynamicBackgroundSnapshot &s)
{
    Json record = Json::object();
    record["designID"] = jsonString(s.designID);
    if (s.designVersion)
        record["designVersion"] = *s.designVersion;
    if (s.colors) {
        Json colors = Json::object();
        for (const auto &[key, color] : *s.colors) {
            Json entry = { { "hex", color.hex.toStdString() } };
            if (color.opacity)
                entry["opacity"] = jsonDouble(*color.opacity);
            colors[key.toStdString()] = std::move(entry);
        }
        record["colors"] = std::move(colors);
    }
    if (s.props) {
        Json props = Json::object();
        for (const auto &[key, value] : *s.props)
            props[key.toStdString()] = jsonDouble(value);
        record["props"] = std::move(props);
    }
    if (s.seed)
        record["seed"] = *s.seed;
    if (s.bakedAssetName)
        record["bakedAssetName"] = jsonString(*s.bakedAssetName);
    if (s.bakedGiantWidth)
        record["bakedGiantWidth"] = jsonDouble(*s.bakedGiantWidth);
    if (s.bakedGiantHeight)
        record["bakedGiantHeight"] = jsonDouble(*s.bakedGiantHeight);
    j = std::move(record);
}

void from_json(const json &j, VXDynamicBackgroundSnapshot &s)
{
    requireObject(j, "dynamicBackground");
    s.designID = requireString(j, "designID");
    s.designVersion = optionalInt64(j, "designVersion");
    s.colors.reset();
    if (const json *colors = present(j, "colors")) {
        requireObject(*colors, "colors");
        s.colors.emplace();
        for (auto it = colors->begin(); it != colors->end(); ++it) {
            const json &entry = requireObject(it.value(), "colors");
            s.colors->emplace(QString::fromStdString(it.key()),
                VXDynamicBackgroundSnapshot::ColorOverride {
                    requireString(entry, "hex"), optionalDouble(entry, "opacity") });
        }
    }
    s.props.reset();
    if (const json *props = present(j, "props")) {
        requireObject(*props, "props");
        s.props.emplace();
        for (auto it = props->begin(); it != props->end(); ++it)
            s.props->emplace(QString::fromStdString(it.key()), toDouble(it.value(), "props"));
    }
    s.seed = optionalUInt64(j, "seed");
    s.bakedAssetName = optionalString(j, "bakedAssetName");
    s.bakedGiantWidth = optionalDouble(j, "bakedGiantWidth");
    s.bakedGiantHeight = optionalDouble(j, "bakedGiantHeight");
}

// Plain objects for code that works on nlohmann::json; ordered ones for files.
template void to_json(nlohmann::json &, const ImageRefSnapshot &);
template void to_json(nlohmann::ordered_json &, const ImageRefSnapshot &);
template void to_json(nlohmann::json &, const VXBackgroundStyleSnapshot &);
template void to_json(nlohmann::ordered_json &, const VXBackgroundStyleSnapshot &);
template void to_json(nlohmann::json &, const VXShadowStyleSnapshot &);
template void to_json(nlohmann::ordered_json &, const VXShadowStyleSnapshot &);
template void to_json(nlohmann::json &, const VXDynamicBackgroundSnapshot &);
template void to_json(nlohmann::ordered_json &, const VXDynamicBackgroundSnapshot &);
