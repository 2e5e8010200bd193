/*
 * Turns artboards, their backgrounds, texts, images and devices into JSON for agents, and holds
 * the small text and lookup helpers those replies share. artboardDescription is the widest entry:
 * it calls the background, panorama, text, image and device descriptions in turn and nests their
 * results, while artboardSummary gives counts in place of contents. Optional facts are mostly left
 * out when absent rather than written as null, so a reader tests for the key. The model is read
 * and not changed here. Built-in panorama paths and the answer on customized backgrounds come from
 * callbacks in Services::shared(), and both callbacks may be unset.
 */
#include "agent/MCPDesignTools+Descriptions.h"
#include "agent/MCPDesignTools+Services.h"
#include "canvas/VXCanvasViewModel.h"
#include "model/catalogs/ImageDecoder.h"
#include "model/core/SceneUnits.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "render/board/PanoramaMath.h"
#include "render/export/VXLiveExportPipeline.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace MCPDesignTools {

namespace {

// Rotations are reported in degrees with this divisor, in single precision, as agents
// have always read them.
constexpr float degreesDivisor = 3.1415925f;

// The fallback is used when the color yields no hex text, so the key still holds a string. Callers
// choose it per field, for example white for a gradient's top and black for its bottom.
nlohmann::json hexOr(const Color &color, const char *fallback)
{
    const auto hex = color.hexString(true);
    return hex ? utf8(*hex) : std::string(fallback);
}

// "#RRGGBB", with the alpha pair only when not opaque.
std::string shapeColorHex(const VXShapeColor &color)
{
    // Maps a component from 0...1 to a byte: 0.5 gives 127.5, which rounds to 128, or "80" in hex.
    // Finiteness is tested before clamping because NaN passes through std::clamp and has no
    // meaningful rounded value; here it counts as 0.
    const auto byte = [](double component) {
        return int(std::lround(std::clamp(std::isfinite(component) ? component : 0.0, 0.0, 1.0) * 255));
    };
    // Each pair is padded to two digits, so a byte of 5 prints as "05" and the text keeps its
    // fixed length.
    QString text = QStringLiteral("#%1%2%3")
                       .arg(byte(color.r), 2, 16, QLatin1Char('0'))
                       .arg(byte(color.g), 2, 16, QLatin1Char('0'))
                       .arg(byte(color.b), 2, 16, QLatin1Char('0'));
    // Opacity is judged after rounding: an alpha of 0.999 becomes 255 and adds no pair, while 0.5
    // adds "80".
    if (byte(color.a) != 255)
        text += QStringLiteral("%1").arg(byte(color.a), 2, 16, QLatin1Char('0'));
    return utf8(text.toUpper());
}

// Wraps the text in double quotes and escapes quotes, backslashes, line breaks, tabs and NUL, so
// that a name holding a quote cannot end the literal early. Other characters pass through
// unchanged, non-ASCII ones included.
QString quoted(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case 0:
            out += QStringLiteral("\\0");
            break;
        default:
            out += c;
        }
    }
    return out + QLatin1Char('"');
}

nlohmann::json float3(Float3 v)
{
    return nlohmann::json::array({ double(v.x), double(v.y), double(v.z) });
}

// The inverse of radians() in MCPDesignTools+Devices.cpp, which uses the same divisor. The two
// must change together, or a rotation an agent sends would read back as a slightly different
// number.
float degrees(float radians)
{
    return radians * 180.0f / degreesDivisor;
}

} // namespace

QString weightName(FontWeight weight)
{
    for (const auto &[name, named] : namedFontWeights)
        if (named == weight)
            return name;
    return QStringLiteral("regular");
}

// The comparison is case-sensitive, so "bold" finds its weight while "Bold" falls through to
// regular without any error.
FontWeight fontWeight(const QString &name)
{
    for (const auto &[candidate, weight] : namedFontWeights)
        if (candidate == name)
            return weight;
    return FontWeight::regular;
}

// Asks the service for the paths on each call and caches nothing. An unset callback gives an empty
// list, so callers simply find no match.
std::vector<BuiltInPanorama> builtInPanoramas()
{
    std::vector<BuiltInPanorama> panoramas;
    const auto &paths = Services::shared().builtInPanoramaPaths;
    if (!paths)
        return panoramas;
    // completeBaseName drops just the last suffix: "dune.v2.png" gets the id "dune.v2".
    for (const QString &path : paths())
        panoramas.push_back({ QFileInfo(path).completeBaseName(), path });
    return panoramas;
}

// Both "dune" and "DUNE.PNG" find dune.png. If two files share an id, the first in the service's
// order wins.
std::optional<BuiltInPanorama> builtInPanorama(const QString &name)
{
    for (auto &panorama : builtInPanoramas()) {
        if (panorama.id.compare(name, Qt::CaseInsensitive) == 0
            || QFileInfo(panorama.path).fileName().compare(name, Qt::CaseInsensitive) == 0)
            return panorama;
    }
    return std::nullopt;
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// QUuid prints lower-case hex, hence the upper-casing. Code that compares ids as text must use
// this same form.
QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Tries URL, then document name, then bundle name; a reference with none of them prints as a
// bundle with an empty name. The URL is fully encoded, so a space in a path appears as %20.
QString imageRefText(const ImageRef &ref)
{
    if (const auto url = ref.url())
        return QStringLiteral("url(%1)").arg(url->toString(QUrl::FullyEncoded));
    if (const auto name = ref.documentName())
        return QStringLiteral("document(name: %1)").arg(quoted(*name));
    return QStringLiteral("bundle(name: %1)").arg(quoted(ref.bundleName().value_or(QString())));
}

// Artboard sizes are stored in scene units; this and heightPx convert them, so the pixel figures
// in the replies agree with one another.
qint64 widthPx(const VXArtboard &artboard)
{
    return pixelsFromSceneUnits(artboard.size().x);
}

qint64 heightPx(const VXArtboard &artboard)
{
    return pixelsFromSceneUnits(artboard.size().y);
}

// The short form for listings. The sequence index, parent and variation keys appear just for
// artboards that have those values.
nlohmann::json artboardSummary(const VXArtboard &artboard)
{
    nlohmann::json summary {
        { "id", utf8(uuidText(artboard.id())) },
        { "name", utf8(artboard.name()) },
        { "widthPx", widthPx(artboard) },
        { "heightPx", heightPx(artboard) },
        { "textBlockCount", artboard.textBlocks().size() },
        { "imageBlockCount", artboard.imageBlocks().size() },
        { "deviceCount", artboard.models().size() },
    };
    if (const auto &index = artboard.sequenceIndex())
        summary["sequenceIndex"] = *index;
    if (const auto &parent = artboard.parentID())
        summary["parentId"] = utf8(uuidText(*parent));
    if (const auto &variation = artboard.variation())
        summary["variationCode"] = utf8(variation->code);
    return summary;
}

// Color and gradient are tried first, and whatever remains is read as an image without a null
// check. A further background style would need its own branch before that point.
nlohmann::json backgroundDescription(const VXArtboard &artboard)
{
    const auto &style = artboard.backgroundStyle();
    if (const auto *color = style.asColor())
        return { { "type", "color" }, { "hex", hexOr(color->color, "#FFFFFF") } };
    if (const auto *gradient = style.asLinearGradient())
        return { { "type", "gradient" }, { "topHex", hexOr(gradient->topColor, "#FFFFFF") },
            { "bottomHex", hexOr(gradient->bottomColor, "#000000") } };
    const auto *image = style.asImage();
    nlohmann::json object { { "type", "image" }, { "ref", utf8(imageRefText(image->ref)) },
        { "fill", utf8(toString(image->fill)) } };
    // builtInId is added when the bundle name matches a built-in panorama by id or file name, so
    // other bundled pictures carry no such key.
    if (const auto name = image->ref.bundleName())
        if (const auto panorama = builtInPanorama(*name))
            object["builtInId"] = utf8(panorama->id);
    return object;
}

// Describes the artboard's place in a row sharing one wide picture. A row needs at least two
// members; a lone artboard, or one for which no slice can be planned, gives nullopt and the caller
// omits the key.
std::optional<nlohmann::json> panoramaDescription(const VXArtboard &artboard, const VXCanvasViewModel &viewModel)
{
    const auto &artboards = viewModel.artboards();
    const auto row = PanoramaMath::panoramaRow(artboard, artboards);
    if (!row || row->members.size() < 2)
        return std::nullopt;
    const QSizeF canvas(double(widthPx(artboard)), double(heightPx(artboard)));
    const auto slice = PanoramaMath::slice(artboard, artboards, canvas);
    if (!slice)
        return std::nullopt;
    const QSizeF giant = slice->plan.giantSizePx;
    nlohmann::json ids = nlohmann::json::array();
    for (const auto &member : row->members)
        ids.push_back(utf8(uuidText(PanoramaMath::baseID(*member))));

    // Active means that the present background really works as the row's panorama: an image in
    // fill mode, resolved to a local file, whose stored pixel size suits the row's aspect. If the
    // size cannot be read, an invalid QSize is passed on in its place.
    bool active = false;
    if (const auto *image = artboard.backgroundStyle().asImage(); image && image->fill == FillMode::fill) {
        if (const auto url = VXLiveExportPipeline::resolvedURL(image->ref); url && url->isLocalFile())
            active = VXLiveExportPipeline::isPanoramaPicture(
                ImageDecoder::storedPixelSize(url->toLocalFile()).value_or(QSize()), slice->rowAspect);
    }
    // The minimum width is 85% of the row's aspect times the recommended height, rounded up. With
    // an aspect of 2 and a height of 1000 it is 1700 pixels.
    return nlohmann::json {
        { "rowArtboardIds", ids },
        { "position", slice->plan.index },
        { "recommendedWidthPx", std::llround(giant.width()) },
        { "recommendedHeightPx", std::llround(giant.height()) },
        { "minimumWidthPx", qint64(std::ceil(slice->rowAspect * 0.85 * giant.height())) },
        { "active", active },
    };
}

// The full form of one artboard. The view model serves just the panorama part, which needs the
// neighbouring artboards to work out the row.
nlohmann::json artboardDescription(const VXArtboard &artboard, const VXCanvasViewModel &viewModel)
{
    const qint64 width = widthPx(artboard);
    nlohmann::json object {
        { "id", utf8(uuidText(artboard.id())) },
        { "name", utf8(artboard.name()) },
        { "widthPx", width },
        { "heightPx", heightPx(artboard) },
        { "background", backgroundDescription(artboard) },
        { "cameraProjection",
            artboard.cameraProjection() == VXCameraProjection::perspective ? "perspective" : "orthographic" },
    };
    if (const auto &index = artboard.sequenceIndex())
        object["sequenceIndex"] = *index;
    if (const auto &preset = artboard.sizePresetID())
        object["sizePresetId"] = utf8(*preset);
    if (auto panorama = panoramaDescription(artboard, viewModel))
        object["panorama"] = std::move(*panorama);
    // Present when the artboard has an active generated background; the key comes in addition to
    // "background", which still describes the style itself.
    if (const auto recipe = artboard.activeDynamicBackground()) {
        // Started as an explicit object because a default nlohmann::json is null: a recipe without
        // colors must print {} and not null. The arrays below are created explicitly for the same
        // reason.
        nlohmann::json colors = nlohmann::json::object();
        for (const auto &[key, color] : recipe->colors)
            colors[utf8(key)] = { { "hex", utf8(color.hex) }, { "opacity", color.opacity } };
        nlohmann::json props = nlohmann::json::object();
        for (const auto &[key, value] : recipe->props)
            props[utf8(key)] = value;
        nlohmann::json generated { { "designId", utf8(recipe->designID) }, { "designVersion", recipe->designVersion },
            { "seed", recipe->seed }, { "colors", colors }, { "props", props } };
        // The baked size is reported just when the recipe records one.
        if (recipe->bakedGiant) {
            generated["bakedWidthPx"] = std::llround(recipe->bakedGiant->width);
            generated["bakedHeightPx"] = std::llround(recipe->bakedGiant->height);
        }
        // Two things can be missing here, the callback and its answer. In either case the key is
        // left out, which tells the agent "unknown" rather than "not customized".
        if (const auto &customized = Services::shared().dynamicBackgroundCustomized)
            if (const auto answer = customized(*recipe))
                generated["customized"] = *answer;
        object["dynamicBackground"] = std::move(generated);
    }
    nlohmann::json texts = nlohmann::json::array();
    for (const auto &block : artboard.textBlocks())
        texts.push_back(textBlockDescription(block));
    object["textBlocks"] = std::move(texts);
    // Sorts a copy, so the artboard's own order stays as it is. The stable sort keeps blocks with
    // equal indexes in their stored order, which makes the reply repeatable. Texts and devices are
    // listed in stored order.
    auto blocks = artboard.imageBlocks();
    std::stable_sort(blocks.begin(), blocks.end(), [](const auto &a, const auto &b) { return a.index < b.index; });
    nlohmann::json images = nlohmann::json::array();
    for (const auto &block : blocks)
        images.push_back(imageBlockDescription(block, width));
    object["imageBlocks"] = std::move(images);
    nlohmann::json devices = nlohmann::json::array();
    for (const auto &device : artboard.models())
        devices.push_back(deviceDescription(*device));
    object["devices"] = std::move(devices);
    return object;
}

// In uniform mode one value governs both sides, so paddingLeft and paddingRight both report it:
// with paddingSides 40 and a stored paddingLeft of 10, the reply says 40 for each. The stored
// individual values show up again in individual mode.
nlohmann::json textBlockDescription(const VXTextBlock &block)
{
    const bool uniform = block.sidePaddingMode == VXSidePaddingMode::uniform;
    nlohmann::json object {
        { "id", utf8(uuidText(block.id)) },
        { "string", utf8(block.string) },
        { "fontFamily", utf8(block.fontFamily) },
        { "weight", utf8(weightName(block.weight)) },
        { "sizePt", block.sizePt },
        { "colorHex", hexOr(block.color, "#000000") },
        { "alignment", utf8(toString(block.horizontalAlignment)) },
        { "paddingTop", block.paddingTop },
        { "sidePaddingMode", uniform ? "uniform" : "individual" },
        { "paddingLeft", uniform ? block.paddingSides : block.paddingLeft },
        { "paddingRight", uniform ? block.paddingSides : block.paddingRight },
        { "index", block.index },
    };
    if (uniform)
        object["paddingSides"] = block.paddingSides;
    // From here on a missing key stands for an empty role, no translation, no phrase, or a text
    // that may be translated.
    if (!block.role.isEmpty())
        object["role"] = utf8(block.role);
    if (block.translatedString)
        object["translatedString"] = utf8(*block.translatedString);
    if (block.translationPhrase)
        object["translationPhrase"] = utf8(*block.translationPhrase);
    if (block.doNotTranslate)
        object["doNotTranslate"] = true;
    return object;
}

nlohmann::json imageRefDescription(const ImageRef &ref)
{
    if (const auto url = ref.url())
        return { { "type", "url" }, { "path", utf8(url->path()) } };
    if (const auto name = ref.documentName())
        return { { "type", "document" }, { "name", utf8(*name) } };
    return { { "type", "bundle" }, { "name", utf8(ref.bundleName().value_or(QString())) } };
}

// The artboard width is needed just for a shape's pixel size. Without it the shape is still
// described, minus widthPx and heightPx.
nlohmann::json imageBlockDescription(const VXImageBlock &block, std::optional<qint64> artboardWidthPx)
{
    nlohmann::json object {
        { "id", utf8(uuidText(block.id)) },
        { "xPct", block.xPct },
        { "yPct", block.yPct },
        { "scalePct", block.scalePct },
        { "opacity", block.opacity },
        { "rotationDeg", block.rotationDeg },
        { "index", block.index },
        { "ref", imageRefDescription(block.ref) },
    };
    if (!block.role.isEmpty())
        object["role"] = utf8(block.role);
    if (const auto recipe = block.shapeRecipe()) {
        nlohmann::json shape {
            { "kind", utf8(recipe->kindRaw) },
            { "fillColor", recipe->fill ? shapeColorHex(*recipe->fill) : std::string("none") },
            { "borderWidthPx", recipe->strokeWidthPx },
            { "cornerRadiusPx", recipe->cornerRadiusPx },
        };
        // A border color without a border would mislead, so it is reported for widths above 0.
        if (recipe->strokeWidthPx > 0)
            shape["borderColor"] = shapeColorHex(recipe->strokeColor);
        if (artboardWidthPx) {
            // scalePct is a percentage of the artboard's width: 50 on a 1200 pixel artboard gives
            // 600. The aspect is height over width, so 0.5 makes the height 300; it is taken from
            // the unrounded width to avoid rounding twice.
            const double width = block.scalePct * double(*artboardWidthPx) / 100;
            shape["widthPx"] = std::llround(width);
            shape["heightPx"] = std::llround(width * recipe->aspect);
        }
        object["shape"] = std::move(shape);
    }
    return object;
}

// Scale is reported as the x component alone, which matches designUpsertDevice writing one number
// to all three axes.
nlohmann::json deviceDescription(const VXModelInstance &device)
{
    const Float3 rotation = device.rotationEuler();
    nlohmann::json object {
        { "id", utf8(uuidText(device.id())) },
        { "assetName", utf8(device.assetName()) },
        { "instanceLabel", utf8(device.instanceLabel()) },
        { "deviceStyle", utf8(toString(device.deviceStyle())) },
        { "rotationDeg", float3({ degrees(rotation.x), degrees(rotation.y), degrees(rotation.z) }) },
        { "scale", double(device.scale().x) },
        { "positionOffset", float3(device.positionOffset()) },
    };
    if (device.screenImageURL())
        object["hasScreenshot"] = true;
    // A hinge angle that is unset or not finite reads as 180, and others are limited to 0...180,
    // so 200 also reads as 180. Unlike hasScreenshot, which appears just when true,
    // hasCoverScreenshot is given as true or false.
    if (device.assetName() == QLatin1String("iPhoneDuo")) {
        const auto hinge = device.hingeAngleDeg();
        object["hingeAngleDeg"] = double(hinge && std::isfinite(*hinge) ? std::clamp(*hinge, 0.0f, 180.0f) : 180.0f);
        object["hasCoverScreenshot"] = device.coverScreenImageURL().has_value();
    }
    // "original" stands for no stored finish, and designUpsertDevice accepts the same word to
    // clear it. Devices whose asset has no finishes get neither key.
    if (const auto set = VXDeviceFinishCatalog::finishes(device.assetName()); set && !set->finishes.empty()) {
        object["realisticFinish"] = utf8(device.realisticFinish().value_or(QStringLiteral("original")));
        nlohmann::json ids = nlohmann::json::array();
        for (const auto &finish : set->finishes)
            ids.push_back(utf8(finish.id));
        object["availableRealisticFinishes"] = std::move(ids);
    }
    // A cutout setting that was not chosen counts as shown.
    if (device.supportsDisplayCutout())
        object["showsDisplayCutout"] = device.showsDisplayCutout().value_or(true);
    return object;
}

} // namespace MCPDesignTools
