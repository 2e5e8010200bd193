// Template documents turned into catalog templates: the catalog's vocabulary (colours
// without "#", alignment names, degrees, image sources "bundle" and "file").
#include "model/catalogs/AssetPurpose.h"
#include "model/core/FontWeight.h"
#include "model/core/TextAlignment.h"
#include "model/core/VXHorizontalAlignment.h"
#include "model/templates/GlimmetTemplateLoader.h"
#include "model/templates/VXTemplateDevicePlacement.h"
#include "platform/FileLocations.h"
#include "platform/TextOrder.h"

#include <algorithm>

namespace {

QString withoutHash(QString hex)
{
    return hex.remove(QLatin1Char('#'));
}

// An asset is named by a plain file name: anything that could leave "Assets" reads as missing.
bool isAssetFileName(const QString &name)
{
    return FileLocations::isFileName(name) && !name.contains(QLatin1Char('\\'));
}

BackgroundImageRef imageReference(const ImageRefSnapshot &ref, const std::optional<QString> &assetsURL)
{
    if (ref.type == QLatin1String("document") && ref.name && assetsURL) {
        if (!isAssetFileName(*ref.name))
            return { QStringLiteral("bundle"), QString() };
        return { QStringLiteral("file"), *assetsURL + QLatin1Char('/') + *ref.name };
    }
    return { QStringLiteral("bundle"), ref.name.value_or(QString()) };
}

QString alignmentName(TextAlignment alignment)
{
    switch (alignment) {
    case TextAlignment::leading:
        return QStringLiteral("left");
    case TextAlignment::trailing:
        return QStringLiteral("right");
    case TextAlignment::center:
        break;
    }
    return QStringLiteral("center");
}

VXModelSpec modelSpec(const VXModelInstanceSnapshot &device)
{
    constexpr float pi = TemplateDevicePlacement::almostPi;
    VXModelSpec model;
    model.assetName = device.assetName;
    model.rotationEulerDeg = std::vector<float> { device.rotationEuler.x * 180.0f / pi,
        device.rotationEuler.y * 180.0f / pi, device.rotationEuler.z * 180.0f / pi };
    model.scale = device.scale.x;
    model.positionOffset
        = std::vector<float> { device.positionOffset.x, device.positionOffset.y, device.positionOffset.z };
    model.deviceStyle = device.deviceStyle;
    model.clayColorHex = withoutHash(device.clayColorHex).left(6);
    model.hingeAngleDeg = device.hingeAngleDeg;
    model.showsDisplayCutout = device.showsDisplayCutout;
    model.realisticFinish = device.realisticFinish;
    return model;
}

} // namespace

std::vector<VXArtboardSnapshot> GlimmetTemplateLoader::templateArtboards(
    const std::vector<VXArtboardSnapshot> &artboards)
{
    std::vector<VXArtboardSnapshot> bases;
    for (const auto &artboard : artboards) {
        if (!artboard.parentID && !artboard.variation)
            bases.push_back(artboard);
    }
    std::stable_sort(bases.begin(), bases.end(), [&](const VXArtboardSnapshot &a, const VXArtboardSnapshot &b) {
        if (a.sequenceIndex.has_value() != b.sequenceIndex.has_value())
            return a.sequenceIndex.has_value();
        if (a.sequenceIndex)
            return *a.sequenceIndex < *b.sequenceIndex;
        return TextOrder::localizedCaseInsensitiveCompare(a.name, b.name) < 0;
    });
    return bases;
}

VXTemplate GlimmetTemplateLoader::makeTemplate(const VXArtboardSnapshot &snapshot, const QString &setID,
    qsizetype index, const std::optional<QString> &assetsURL, TemplateSource source)
{
    VXTemplate templ;
    templ.id = setID + QLatin1Char('-') + QString::number(index);
    templ.label = snapshot.name;
    if (snapshot.sizePresetID)
        templ.sizePresetIDs = QStringList { *snapshot.sizePresetID };
    if (snapshot.assetPurpose)
        templ.assetPurpose = snapshot.assetPurpose;
    else if (const auto purpose = AssetPurpose::inferred(snapshot.sizePresetID))
        templ.assetPurpose = purpose->rawValue();
    if (index == 0)
        templ.weight = 100;
    if (snapshot.cameraProjection)
        templ.camera = VXTemplateCamera { *snapshot.cameraProjection };
    templ.spanDevicesEnabled = snapshot.spanDevicesEnabled;
    for (const auto &device : snapshot.models)
        templ.models.push_back(modelSpec(device));
    templ.backgroundStyle = makeBackgroundStyle(snapshot.background, assetsURL);
    if (!snapshot.textBlocks.empty()) {
        std::vector<VXTemplateTextBlock> blocks;
        for (const auto &block : snapshot.textBlocks)
            blocks.push_back(makeTextBlock(block));
        templ.textBlocks = std::move(blocks);
    }
    if (!snapshot.imageBlocks.empty()) {
        std::vector<VXTemplateImageBlock> blocks;
        for (const auto &block : snapshot.imageBlocks) {
            VXTemplateImageBlock made;
            made.role = block.role;
            made.index = block.index;
            made.ref = imageReference(block.ref, assetsURL);
            made.xPct = block.xPct;
            made.yPct = block.yPct;
            made.scalePct = block.scalePct;
            made.opacity = block.opacity;
            made.rotationDeg = block.rotationDeg;
            blocks.push_back(std::move(made));
        }
        templ.imageBlocks = std::move(blocks);
    }
    templ.source = source;
    return templ;
}

VXBackgroundStyle GlimmetTemplateLoader::makeBackgroundStyle(
    const VXBackgroundStyleSnapshot &background, const std::optional<QString> &assetsURL)
{
    VXBackgroundStyle style;
    if (const auto *color = std::get_if<VXBackgroundStyleSnapshot::SolidColor>(&background.value)) {
        style.type = VXBackgroundStyleType::color;
        style.hex = withoutHash(color->hex);
    } else if (const auto *gradient = std::get_if<VXBackgroundStyleSnapshot::LinearGradient>(&background.value)) {
        style.type = VXBackgroundStyleType::gradient;
        style.topHex = withoutHash(gradient->topHex);
        style.bottomHex = withoutHash(gradient->bottomHex);
    } else if (const auto *image = std::get_if<VXBackgroundStyleSnapshot::Image>(&background.value)) {
        style.type = VXBackgroundStyleType::image;
        style.ref = imageReference(image->ref, assetsURL);
        style.fill = image->fill;
    }
    return style;
}

VXTemplateTextBlock GlimmetTemplateLoader::makeTextBlock(const VXTextBlockSnapshot &block)
{
    VXTemplateTextBlock made;
    made.role = block.role;
    made.index = block.index;
    made.string = block.string;
    VXTextStyle &style = made.style;
    if (block.fontFamily != QLatin1String("System Default"))
        style.fontFamily = block.fontFamily;
    style.weight = toString(block.weight).toLower();
    style.size = block.sizePt;
    style.colorHex = withoutHash(block.colorHex);
    style.alignment = alignmentName(block.alignment);
    style.paddingTop = block.paddingTop;
    style.paddingSides = block.paddingSides;
    style.sidePaddingMode = block.sidePaddingMode;
    style.paddingLeft = block.paddingLeft;
    style.paddingRight = block.paddingRight;
    style.isItalic = block.isItalic;
    style.isUnderlined = block.isUnderlined;
    style.horizontalAlignment = toString(block.horizontalAlignment);
    if (block.textStrokes && !block.textStrokes->empty()) {
        std::vector<VXTextStrokeStyle> strokes;
        for (const auto &stroke : *block.textStrokes)
            strokes.push_back({ withoutHash(stroke.colorHex), stroke.width });
        style.strokes = std::move(strokes);
    }
    if (block.textShadows && !block.textShadows->empty()) {
        std::vector<VXTextShadowStyle> shadows;
        for (const auto &shadow : *block.textShadows)
            shadows.push_back({ withoutHash(shadow.colorHex), shadow.radius, shadow.x, shadow.y });
        style.shadows = std::move(shadows);
    }
    return made;
}

QString GlimmetTemplateLoader::displayName(const QString &setID)
{
    QString name = setID;
    for (const QString &prefix : { QStringLiteral("template-"), QStringLiteral("glimmet-") }) {
        if (name.toLower().startsWith(prefix))
            name = name.mid(prefix.size());
    }
    name.replace(QLatin1Char('-'), QLatin1Char(' '));
    QStringList words;
    for (const QString &word : name.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QList<uint> code = word.toUcs4();
        const char32_t first = char32_t(code.front());
        words << QString::fromUcs4(&first, 1).toUpper() + word.mid(QChar::requiresSurrogates(first) ? 2 : 1);
    }
    return words.join(QLatin1Char(' '));
}
