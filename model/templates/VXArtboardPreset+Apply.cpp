// Applying an artboard preset to an existing artboard.
#include "model/core/PresetRenderSync.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/templates/VXArtboardPreset.h"
#include "model/templates/VXArtboardSnapshotCoding.h"
#include "model/templates/VXTemplateDevicePlacement.h"

namespace {

VXTextBlock defaultTextBlock()
{
    return VXTextBlock::makeDefault(QStringLiteral("Text"), 0, QStringLiteral("Text"));
}

// The artboard's first text block, the default one added first when it has none.
VXTextBlock firstTextBlock(VXArtboard &artboard)
{
    if (artboard.textBlocks().empty())
        artboard.setTextBlocks({ defaultTextBlock() });
    // Returned by value: edits to it reach the artboard only when the caller hands the block back
    // through setTextBlocks().
    return artboard.textBlocks().front();
}

// Turns the preset's loose fields into a background and has a fallback for every gap, so it cannot
// report a bad preset. The image case leaves the switch and is handled below it.
VXArtboardBackgroundStyle backgroundStyle(const VXBackgroundStylePreset &preset)
{
    switch (preset.type) {
    case VXBackgroundStylePresetType::color:
        // An absent or unreadable colour ends as white.
        if (preset.hex)
            if (const auto color = Color::fromHex(*preset.hex))
                return VXArtboardBackgroundStyle::color(*color);
        return VXArtboardBackgroundStyle::color(Color::white());
    // The gradient is fixed, blue to purple; `hex` is not consulted.
    case VXBackgroundStylePresetType::gradient:
        return VXArtboardBackgroundStyle::linearGradient(
            SnapshotCoding::standardBlue(), SnapshotCoding::standardPurple());
    case VXBackgroundStylePresetType::image:
        break;
    }
    if (!preset.ref)
        return VXArtboardBackgroundStyle::color(Color::white());
    // Any source other than "document" is taken as a bundled image.
    const ImageRef ref = preset.ref->source == QLatin1String("document") ? ImageRef::document(preset.ref->name)
                                                                         : ImageRef::bundle(preset.ref->name);
    // An absent or unknown fill name becomes `fit`.
    const auto mode = preset.fill ? fillModeFromString(*preset.fill) : std::nullopt;
    return VXArtboardBackgroundStyle::image(ref, mode.value_or(FillMode::fit));
}

// The width fallback of 0 does not come into play in this file, since both callers check for a
// positive width first.
VXTextStroke strokeFrom(const VXTextStrokePreset &entry)
{
    const Color color = entry.colorHex ? Color::fromHex(*entry.colorHex).value_or(Color::black()) : Color::black();
    return { color, entry.width.value_or(0) };
}

} // namespace

void VXModelPreset::apply(VXModelInstance &device) const
{
    TemplateDevicePlacement::apply(*this, device);
}

// Overrides only the fields the preset sets; the others keep the block's values.
void VXTextPreset::apply(VXArtboard &artboard) const
{
    VXTextBlock block = firstTextBlock(artboard);
    if (fontFamily)
        block.fontFamily = *fontFamily;
    if (weight)
        block.weight = fontWeight(*weight);
    if (size)
        block.sizePt = *size;
    // An unreadable colour leaves the block's colour alone, whereas applyOverlayText() turns it
    // black.
    if (colorHex)
        if (const auto color = Color::fromHex(*colorHex))
            block.color = *color;
    if (alignment)
        block.alignment = textAlignment(*alignment);
    if (paddingTop)
        block.paddingTop = *paddingTop;
    if (paddingSides)
        block.paddingSides = *paddingSides;
    if (paddingLeft)
        block.paddingLeft = *paddingLeft;
    if (paddingRight)
        block.paddingRight = *paddingRight;
    // A recognised mode name wins. Otherwise the mode follows from the paddings given, and a
    // single side outranks the shared value: paddingLeft 10 with paddingSides 5 and no mode gives
    // individual.
    if (sidePaddingMode == QLatin1String("uniform"))
        block.sidePaddingMode = VXSidePaddingMode::uniform;
    else if (sidePaddingMode == QLatin1String("individual"))
        block.sidePaddingMode = VXSidePaddingMode::individual;
    else if (paddingLeft || paddingRight)
        block.sidePaddingMode = VXSidePaddingMode::individual;
    else if (paddingSides)
        block.sidePaddingMode = VXSidePaddingMode::uniform;

    // The list takes precedence over the single `stroke`, even when it is empty. Entries without a
    // positive width are dropped.
    if (strokes) {
        std::vector<VXTextStroke> outlines;
        for (const VXTextStrokePreset &entry : *strokes)
            if (entry.width && *entry.width > 0)
                outlines.push_back(strokeFrom(entry));
        // An empty or all-invalid list keeps the outlines the block has.
        if (!outlines.empty())
            block.textStrokes = std::move(outlines);
    } else if (stroke) {
        // Here the block's outlines go in any case, so a single stroke of width 0 removes them,
        // which a list cannot do.
        block.textStrokes.clear();
        if (stroke->width && *stroke->width > 0)
            block.textStrokes.push_back(strokeFrom(*stroke));
    }
    // The list replaces the block's shadows as a whole, so an empty one removes them. An entry
    // without values gets half-transparent black, radius 6 and an offset of 0, 2.
    if (shadows) {
        const Color fallback = Color::rgba(0, 0, 0, 0.5);
        block.textShadows.clear();
        for (const VXTextShadowPreset &entry : *shadows) {
            const Color color = entry.colorHex ? Color::fromHex(*entry.colorHex).value_or(fallback) : fallback;
            block.textShadows.push_back({ color, entry.radius.value_or(6), entry.x.value_or(0), entry.y.value_or(2) });
        }
    }
    artboard.setTextBlocks({ block }, std::nullopt);
}

void VXArtboardPreset::applyOverlayText(VXArtboard &artboard) const
{
    VXTextBlock block = firstTextBlock(artboard);
    if (overlayText)
        block.string = *overlayText;
    if (textColorHex)
        block.color = Color::fromHex(*textColorHex).value_or(Color::black());
    // As in VXTextPreset::apply(), this block becomes the artboard's only one.
    artboard.setTextBlocks({ block }, std::nullopt);
}

// Changes only the parts the preset names. A text preset shuts out `overlayText` and
// `textColorHex`: when it is there, those two are ignored.
void VXArtboardPreset::apply(const std::shared_ptr<VXArtboard> &artboard, VXPresetRenderSync *engine,
    bool disableAnimation, bool keepBackground) const
{
    // An absent list leaves the devices alone; an empty one is still handed to the placement.
    if (models)
        TemplateDevicePlacement::placeDevices(*models, *artboard);
    if (spanDevicesEnabled)
        artboard->setSpanDevicesEnabled(*spanDevicesEnabled);
    // The leading `::` is needed because the member of the same name hides the function above.
    if (!keepBackground && backgroundStyle)
        artboard->setBackgroundStyle(::backgroundStyle(*backgroundStyle));
    if (textPreset)
        textPreset->apply(*artboard);
    else if (overlayText || textColorHex)
        applyOverlayText(*artboard);
    // Comes last, so that the engine is told once the artboard has its final state.
    if (engine)
        engine->markPresetDirty(artboard, disableAnimation);
}
