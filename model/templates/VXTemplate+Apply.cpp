// Applying a template to an existing artboard.
#include "model/catalogs/AssetPurpose.h"
#include "model/core/PresetRenderSync.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/templates/ArtboardUndoSnapshot.h"
#include "model/templates/GlimmetTemplateLoader.h"
#include "model/templates/VXArtboardSnapshotCoding.h"
#include "model/templates/VXTemplate.h"
#include "model/templates/VXTemplateDevicePlacement.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// There is no default label, so a compiler can warn when an alignment is added. Centre leaves the
// switch and shares the final return with values outside the enumeration.
VXHorizontalAlignment horizontalAlignment(TextAlignment alignment)
{
    switch (alignment) {
    case TextAlignment::leading:
        return VXHorizontalAlignment::leading;
    case TextAlignment::trailing:
        return VXHorizontalAlignment::trailing;
    case TextAlignment::center:
        break;
    }
    return VXHorizontalAlignment::center;
}

std::vector<VXTextStroke> strokesFrom(const std::vector<VXTextStrokeStyle> &entries)
{
    std::vector<VXTextStroke> strokes;
    for (const VXTextStrokeStyle &entry : entries) {
        // Written as a negated "greater than" so that NaN is dropped along with zero and negative
        // widths; `<= 0` would let it through. Widths of 2, 0 and 3 give two strokes, so positions
        // in the result need not match the entries.
        if (!entry.width || !(*entry.width > 0))
            continue;
        const Color color = entry.colorHex ? Color::fromHex(*entry.colorHex).value_or(Color::black()) : Color::black();
        strokes.push_back({ color, *entry.width });
    }
    return strokes;
}

// Keeps every entry, unlike the strokes: an entry with nothing set becomes a half-transparent
// black shadow with radius 6, moved by 0 and 2.
std::vector<VXTextShadow> shadowsFrom(const std::vector<VXTextShadowStyle> &entries)
{
    std::vector<VXTextShadow> shadows;
    const Color fallback = Color::rgba(0, 0, 0, 0.5);
    for (const VXTextShadowStyle &entry : entries) {
        const Color color = entry.colorHex ? Color::fromHex(*entry.colorHex).value_or(fallback) : fallback;
        shadows.push_back({ color, entry.radius.value_or(6), entry.x.value_or(0), entry.y.value_or(2) });
    }
    return shadows;
}

// Overwrites the properties that the style sets and leaves the others as the block had them. A
// list that is present but empty still counts as set, so it removes the block's strokes or
// shadows.
void applyStyle(const VXTextStyle &style, VXTextBlock &block)
{
    if (style.fontFamily)
        block.fontFamily = *style.fontFamily;
    if (style.weight)
        block.weight = fontWeight(*style.weight);
    if (style.size)
        block.sizePt = *style.size;
    // Text that does not parse keeps the block's current colour instead of switching to a
    // fallback.
    if (style.colorHex)
        if (const auto color = Color::fromHex(*style.colorHex))
            block.color = *color;
    if (style.alignment)
        block.alignment = textAlignment(*style.alignment);
    if (style.paddingTop)
        block.paddingTop = *style.paddingTop;
    if (style.paddingSides)
        block.paddingSides = *style.paddingSides;
    if (style.paddingLeft)
        block.paddingLeft = *style.paddingLeft;
    if (style.paddingRight)
        block.paddingRight = *style.paddingRight;
    // A known mode name wins. Otherwise the mode follows from the paddings given, and a left or
    // right value outranks the shared one: sides of 20 with a left of 8 gives individual. An
    // unknown name is treated like a missing one, and with no paddings either the block keeps its
    // mode.
    if (style.sidePaddingMode == QLatin1String("uniform"))
        block.sidePaddingMode = VXSidePaddingMode::uniform;
    else if (style.sidePaddingMode == QLatin1String("individual"))
        block.sidePaddingMode = VXSidePaddingMode::individual;
    else if (style.paddingLeft || style.paddingRight)
        block.sidePaddingMode = VXSidePaddingMode::individual;
    else if (style.paddingSides)
        block.sidePaddingMode = VXSidePaddingMode::uniform;
    if (style.isItalic)
        block.isItalic = *style.isItalic;
    if (style.isUnderlined)
        block.isUnderlined = *style.isUnderlined;
    if (style.horizontalAlignment)
        block.horizontalAlignment = horizontalAlignment(textAlignment(*style.horizontalAlignment));
    if (style.strokes)
        block.textStrokes = strokesFrom(*style.strokes);
    if (style.shadows)
        block.textShadows = shadowsFrom(*style.shadows);
}

} // namespace

ImageRef BackgroundImageRef::imageRef() const
{
    if (source == QLatin1String("document"))
        return ImageRef::document(name);
    if (source == QLatin1String("file"))
        return ImageRef::fromUrl(QUrl::fromLocalFile(name));
    // Every source text other than the two above is taken as a bundle image.
    return ImageRef::bundle(name);
}

// Always gives a usable style: descriptions that are incomplete or do not parse end in white, in
// the standard gradient or in the fit mode.
VXArtboardBackgroundStyle VXBackgroundStyle::artboardBackgroundStyle() const
{
    switch (type) {
    case VXBackgroundStyleType::color:
        if (hex)
            if (const auto color = Color::fromHex(*hex))
                return VXArtboardBackgroundStyle::color(*color);
        return VXArtboardBackgroundStyle::color(Color::white());
    case VXBackgroundStyleType::gradient: {
        const auto top = topHex ? Color::fromHex(*topHex) : std::nullopt;
        const auto bottom = bottomHex ? Color::fromHex(*bottomHex) : std::nullopt;
        // Both ends must parse. A good top with an unreadable bottom gives the standard blue and
        // purple pair, not a mix of stored and standard colours.
        if (top && bottom)
            return VXArtboardBackgroundStyle::linearGradient(*top, *bottom);
        return VXArtboardBackgroundStyle::linearGradient(
            SnapshotCoding::standardBlue(), SnapshotCoding::standardPurple());
    }
    // Leaves the switch for the code below it, where an image style without a reference becomes
    // plain white.
    case VXBackgroundStyleType::image:
        break;
    }
    if (!ref)
        return VXArtboardBackgroundStyle::color(Color::white());
    const auto mode = fill ? fillModeFromString(*fill) : std::nullopt;
    return VXArtboardBackgroundStyle::image(ref->imageRef(), mode.value_or(FillMode::fit));
}

void VXModelSpec::apply(VXModelInstance &device) const
{
    TemplateDevicePlacement::apply(*this, device);
}

void VXTemplate::applyTextBlocks(const std::vector<VXTemplateTextBlock> &blocks, VXArtboard &artboard)
{
    // Missing roles are named against the blocks the artboard had before.
    const QString nextRole = artboard.nextTextBlockRole();
    // The new list is built in full and then handed over in one call. Blocks get fresh ids, so
    // applying the same template twice gives different ones, and their index is their position in
    // the template.
    std::vector<VXTextBlock> built;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const VXTemplateTextBlock &source = blocks[i];
        VXTextBlock block;
        block.id = QUuid::createUuid();
        block.index = qint64(i);
        block.string = source.string.value_or(QString());
        const QString role = source.role.value_or(QString()).trimmed();
        // A role of nothing but spaces counts as missing. The substitute name was asked for once,
        // before the loop, so blocks without a role share it.
        block.role = role.isEmpty() ? nextRole : role;
        applyStyle(source.style, block);
        built.push_back(std::move(block));
    }
    artboard.setTextBlocks(std::move(built), std::nullopt);
}

void VXTemplate::applyImageBlocks(const std::vector<VXTemplateImageBlock> &blocks, VXArtboard &artboard)
{
    std::vector<VXImageBlock> built;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const VXTemplateImageBlock &source = blocks[i];
        VXImageBlock block;
        block.id = QUuid::createUuid();
        block.role = source.role.value_or(QStringLiteral("Image"));
        // A stored index wins over the position in the list, unlike for text blocks.
        block.index = source.index.value_or(qint64(i));
        block.ref = source.ref.imageRef();
        // The limits and defaults match those of VXImageBlockSnapshot, so layers from a template
        // and layers from a record obey the same ranges; change them together.
        block.xPct = std::clamp(source.xPct.value_or(50), -100.0, 200.0);
        block.yPct = std::clamp(source.yPct.value_or(50), -100.0, 200.0);
        block.scalePct = std::clamp(source.scalePct.value_or(30), 0.1, 200.0);
        block.opacity = std::clamp(source.opacity.value_or(100), 0.0, 100.0);
        block.rotationDeg = std::clamp(source.rotationDeg.value_or(0), 0.0, 360.0);
        built.push_back(std::move(block));
    }
    artboard.setImageBlocks(std::move(built));
}

// The result is as long as `incoming`. Devices are paired by position, and an existing object is
// updated in place so that other holders of its pointer see the change. With three existing and
// two incoming, the third is left out; with one existing and three incoming, the last two are
// added as new. The pointers must not be null.
std::vector<std::shared_ptr<VXModelInstance>> mergeModelInstances(
    const std::vector<std::shared_ptr<VXModelInstance>> &existing,
    const std::vector<std::shared_ptr<VXModelInstance>> &incoming)
{
    std::vector<std::shared_ptr<VXModelInstance>> merged;
    for (std::size_t i = 0; i < incoming.size(); ++i) {
        if (i < existing.size()) {
            existing[i]->copyAttributes(*incoming[i]);
            merged.push_back(existing[i]);
        } else {
            merged.push_back(incoming[i]);
        }
    }
    return merged;
}

// Answers true when there is nothing to examine: no stored records, no assets path, or no folder
// at that path.
bool VXTemplate::bringsOnlyItsOwnFiles() const
{
    const auto records = GlimmetTemplateLoader::shared().artboardSnapshots(id);
    if (!records || !records->assetsURL)
        return true;
    const QFileInfo folder(*records->assetsURL);
    // `exists()` follows links and is false for one whose target is gone. The second test sends
    // such a link on to the folder check instead of treating it as a missing folder.
    if (!folder.exists() && !folder.isSymLink())
        return true;
    return VXArtboardSnapshot::packageAssetFiles(*records->assetsURL, true).has_value();
}

// Takes one of two routes. A template with stored records replaces the artboard's content from a
// rebuilt artboard; one without them applies its own fields step by step. Both mark the artboard
// for the engine after the last change, if an engine is given.
void VXTemplate::apply(const std::shared_ptr<VXArtboard> &artboard, VXPresetRenderSync *engine, bool disableAnimation,
    bool keepBackground) const
{
    if (const auto records = GlimmetTemplateLoader::shared().artboardSnapshots(id)) {
        std::shared_ptr<VXArtboard> source;
        // A template without images has no folder: that is no failure.
        std::optional<QString> assets = records->assetsURL;
        if (assets && !QFileInfo::exists(*assets))
            assets.reset();
        try {
            // Built as a separate artboard before the target is touched, so a failure needs no
            // undoing. The early return also skips the engine mark.
            source = records->snapshot.makeArtboard(assets, artboard->id());
        } catch (const std::exception &) {
            return; // an unreadable template document leaves the artboard as it was
        }
        // What must outlive the restore is read now, because afterwards the artboard would report
        // the template's values. Inside this branch, `models` is the artboard's device list and
        // hides the template member of the same name.
        const Float2 size = artboard->size();
        const VXArtboardBackgroundStyle background = artboard->backgroundStyle();
        const std::optional<QString> purpose = artboard->assetPurpose();
        const std::vector<std::shared_ptr<VXModelInstance>> models = artboard->models();

        restoreSnapshot(makeSnapshot(*source), *artboard);
        // After the restore, `artboard->models()` gives the template's devices; they are merged by
        // position into the ones saved above.
        artboard->setModels(mergeModelInstances(models, artboard->models()));
        // The artboard's own purpose wins, and the template's is taken when there was none.
        artboard->setAssetPurpose(purpose ? purpose : source->assetPurpose());
        artboard->setSize(size);
        if (keepBackground)
            artboard->setBackgroundStyle(background);
        if (engine)
            engine->markPresetDirty(artboard, disableAnimation);
        return;
    }

    if (camera)
        artboard->setCameraProjection(camera->projection);
    // An absent setting leaves the artboard as it is, as with the camera above.
    if (spanDevicesEnabled)
        artboard->setSpanDevicesEnabled(*spanDevicesEnabled);
    TemplateDevicePlacement::placeDevices(models, *artboard);
    if (!keepBackground)
        artboard->setBackgroundStyle(backgroundStyle.artboardBackgroundStyle());
    // Absent text or image lists are passed on as empty ones, so they clear the artboard's blocks
    // rather than keeping them.
    applyTextBlocks(textBlocks.value_or(std::vector<VXTemplateTextBlock> {}), *artboard);
    applyImageBlocks(imageBlocks.value_or(std::vector<VXTemplateImageBlock> {}), *artboard);
    if (engine)
        engine->markPresetDirty(artboard, disableAnimation);
}

// Compares purposes first, then size presets. The first listed preset stands for the template's
// purpose, but a match with any listed preset will do: for presets A and B, an artboard of size B
// fits if its purpose equals the one found from A. An artboard without a preset can fit only a
// template that lists none.
bool VXTemplate::fits(const VXArtboard &artboard) const
{
    const QStringList presetIDs = sizePresetIDs.value_or(QStringList {});
    const std::optional<QString> firstPreset
        = presetIDs.isEmpty() ? std::nullopt : std::optional<QString>(presetIDs.front());
    if (AssetPurpose::effective(firstPreset, assetPurpose)
        != AssetPurpose::effective(artboard.sizePresetID(), artboard.assetPurpose()))
        return false;
    return presetIDs.isEmpty() || (artboard.sizePresetID() && presetIDs.contains(*artboard.sizePresetID()));
}
