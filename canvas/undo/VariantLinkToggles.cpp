/*
 * Switches one of a language variant's four links on or off as an undoable step, carrying the
 * linked content along with the flag. setLink saves what the step will need, sets the flag, copies
 * from the source when linking, then syncs and registers restore as the undo. From there restore
 * and reapply take turns, the one that runs registering the other, for as long as the variant is
 * found. The steps hold identifiers and a Saved value instead of artboard pointers, and look the
 * artboards up again when they run.
 */
#include "canvas/undo/VariantLinkToggles.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"

#include <algorithm>

namespace {

using Aspect = VariantLinkToggles::Aspect;
using Saved = VariantLinkToggles::Saved;

// The name describes the first toggle, so the undo and the redo of unlinking images both read
// "Unlink Images": callers pass the original linked, not the flag being written.
QString linkToggleActionName(Aspect aspect, bool linked)
{
    const QString verb = linked ? QStringLiteral("Link ") : QStringLiteral("Unlink ");
    switch (aspect) {
    case Aspect::textStyles:
        return verb + QStringLiteral("Text Styles");
    case Aspect::images:
        return verb + QStringLiteral("Images");
    case Aspect::callouts:
        return verb + QStringLiteral("Callouts");
    case Aspect::background:
        return verb + QStringLiteral("Background");
    }
    return verb;
}

// The reading counterpart of setFlag. A new Aspect needs a case in both, or it would read here as
// unlinked and be ignored there.
bool flag(const VXArtboard &variant, Aspect aspect)
{
    const LangPayload &p = variant.langPayload();
    switch (aspect) {
    case Aspect::textStyles:
        return p.linkTextStyles;
    case Aspect::images:
        return p.linkImages;
    case Aspect::callouts:
        return p.linkCallouts;
    case Aspect::background:
        return p.linkBackground;
    }
    return false;
}

void setFlag(VXArtboard &variant, Aspect aspect, bool on)
{
    switch (aspect) {
    case Aspect::textStyles:
        variant.setLinkTextStyles(on);
        return;
    case Aspect::images:
        variant.setLinkImages(on);
        return;
    case Aspect::callouts:
        variant.setLinkCallouts(on);
        return;
    case Aspect::background:
        variant.setLinkBackground(on);
        return;
    }
}

void writeStyles(VXArtboard &variant, const std::vector<std::pair<QUuid, TextBlockStyleSnapshot>> &styles)
{
    // A working copy, so that any number of styles ends in at most one setTextBlocks call, and in
    // none when the styles were already the same.
    auto blocks = variant.textBlocks();
    for (const auto &[id, style] : styles) {
        // A block deleted since the styles were saved is skipped; a block with no saved style
        // keeps its own.
        if (const auto it = std::ranges::find(blocks, id, &VXTextBlock::id); it != blocks.end())
            style.applyTo(*it);
    }
    if (blocks != variant.textBlocks())
        variant.setTextBlocks(std::move(blocks));
}

// The source's callout look on the variant's matching callouts; its own crops stay.
void mergeCallouts(VXArtboard &variant, const VXArtboard &source)
{
    for (const auto &device : variant.models()) {
        // Devices are paired through the variant device's sourceModelID, their callouts through an
        // id that both sides share.
        const auto sourceDevice
            = std::ranges::find_if(source.models(), [&](const auto &d) { return d->id() == device->sourceModelID(); });
        if (sourceDevice == source.models().end())
            continue;
        QHash<QUuid, VXCallout> byID;
        for (const VXCallout &c : (*sourceDevice)->callouts())
            byID.insert(c.id, c);
        // Starting from the variant's own list keeps the number and order of its callouts, and
        // those without a partner in the source stay whole.
        std::vector<VXCallout> rebuilt = device->callouts();
        for (VXCallout &c : rebuilt) {
            const auto it = byID.constFind(c.id);
            if (it == byID.cend())
                continue;
            // The look is copied field by field. A field added to it later has to be added here
            // too, or linking will not carry it over.
            c.magnification = it->magnification;
            c.cornerRadius = it->cornerRadius;
            c.borderStyle = it->borderStyle;
            c.borderColor = it->borderColor;
            c.borderWidth = it->borderWidth;
            c.positionOffset = it->positionOffset;
            c.scale = it->scale;
        }
        if (!(rebuilt == device->callouts()))
            device->setCallouts(rebuilt);
    }
}

// Copies the source's present state of the aspect into the variant.
void copyFromSource(Aspect aspect, VXArtboard &variant, const VXArtboard &source, const Saved *savedText)
{
    switch (aspect) {
    case Aspect::textStyles:
        // Text styles come from the list setLink saved, not from the source artboard; without that
        // list nothing is written.
        if (savedText)
            writeStyles(variant, savedText->textAfter);
        return;
    case Aspect::images:
        // The whole list is replaced, so images that only the variant had go as well, and the list
        // saved beforehand is what brings them back.
        variant.setImageBlocks(source.imageBlocks());
        return;
    case Aspect::callouts:
        mergeCallouts(variant, source);
        return;
    case Aspect::background:
        // These three values make up the background aspect; saving and writing back have to cover
        // the same three.
        variant.setBackgroundStyle(source.backgroundStyle());
        variant.setShadowStyle(source.shadowStyle());
        variant.setDynamicBackground(source.dynamicBackground());
        return;
    }
}

// The variant's own state of the aspect, all of it.
Saved ownState(Aspect aspect, const VXArtboard &variant)
{
    Saved saved;
    switch (aspect) {
    case Aspect::textStyles:
        for (const VXTextBlock &block : variant.textBlocks())
            saved.textBefore.emplace_back(block.id, TextBlockStyleSnapshot::of(block));
        break;
    case Aspect::images:
        // Assigning sets the optional even when the list is empty. A variant without images
        // therefore gets its empty list back, while an unset optional means that nothing was
        // saved.
        saved.images = variant.imageBlocks();
        break;
    case Aspect::callouts: {
        QHash<QUuid, std::vector<VXCallout>> callouts;
        for (const auto &device : variant.models())
            callouts.insert(device->id(), device->callouts());
        saved.callouts = callouts;
        break;
    }
    case Aspect::background:
        saved.background
            = Saved::Background { variant.backgroundStyle(), variant.shadowStyle(), variant.dynamicBackground() };
        break;
    }
    return saved;
}

// Writes what was saved of the variant's own state back into it.
void writeOwnState(Aspect aspect, VXArtboard &variant, const Saved &saved)
{
    switch (aspect) {
    case Aspect::textStyles:
        writeStyles(variant, saved.textBefore);
        return;
    case Aspect::images:
        if (saved.images)
            variant.setImageBlocks(*saved.images);
        return;
    case Aspect::callouts:
        if (saved.callouts) {
            // A device added since the save has no entry and keeps its callouts; a saved entry
            // whose device is gone is passed over.
            for (const auto &device : variant.models()) {
                const auto it = saved.callouts->constFind(device->id());
                if (it != saved.callouts->cend() && !(*it == device->callouts()))
                    device->setCallouts(*it);
            }
        }
        return;
    case Aspect::background:
        if (saved.background) {
            variant.setBackgroundStyle(saved.background->style);
            variant.setShadowStyle(saved.background->shadow);
            variant.setDynamicBackground(saved.background->dynamic);
        }
        return;
    }
}

} // namespace

void VariantLinkToggles::setLink(Aspect aspect, const QUuid &variantID, bool linked)
{
    const auto viewModel = m_coordinator.viewModel();
    const auto variant = viewModel ? viewModel->artboard(variantID) : nullptr;
    // With no view model, an unknown id or an artboard that is not a variant, nothing is changed
    // and no step is registered.
    if (!variant || !variant->variation())
        return;
    // Read before setFlag overwrites it. Undo returns to this value, not to the opposite of
    // linked: linking a variant whose flag was already true is undone to true.
    const bool previous = flag(*variant, aspect);
    const auto source = variant->parentID() ? viewModel->artboard(*variant->parentID()) : nullptr;
    // Unlinking keeps what the variant shows now: undo and redo show that again, whatever
    // reached it from the source meanwhile.
    Saved saved = linked ? Saved {} : ownState(aspect, *variant);
    // When the source cannot be found, linking changes the flag alone. Saved stays empty then, and
    // writing it back on undo changes nothing.
    if (linked && source) {
        switch (aspect) {
        case Aspect::textStyles:
            for (const VXTextBlock &block : variant->textBlocks()) {
                const auto &sourceBlocks = source->textBlocks();
                const auto it = std::ranges::find(sourceBlocks, block.id, &VXTextBlock::id);
                if (it == sourceBlocks.end())
                    continue;
                // Both lists grow together, for blocks the source has too. With blocks A and B in
                // the variant and B and C in the source, just B is saved, since linking restyles
                // no other block.
                saved.textBefore.emplace_back(block.id, TextBlockStyleSnapshot::of(block));
                saved.textAfter.emplace_back(block.id, TextBlockStyleSnapshot::of(*it));
            }
            break;
        case Aspect::images:
            // This has to be taken before copyFromSource below, which replaces the list.
            saved.images = variant->imageBlocks();
            break;
        case Aspect::callouts: {
            QHash<QUuid, std::vector<VXCallout>> callouts;
            for (const auto &device : variant->models())
                callouts.insert(device->id(), device->callouts());
            saved.callouts = callouts;
            break;
        }
        case Aspect::background:
            saved.background = Saved::Background { variant->backgroundStyle(), variant->shadowStyle(),
                variant->dynamicBackground() };
            break;
        }
    }
    // The flag and the content are both in place before the sync, so it does not work from a
    // half-made change.
    setFlag(*variant, aspect, linked);
    if (linked && source)
        copyFromSource(aspect, *variant, *source, &saved);
    m_coordinator.syncAndPublishAlways(*variant);
    // The lambda captures by value because it runs long after this call; variantID is a reference
    // here and is copied into the step.
    m_coordinator.registerStep(linkToggleActionName(aspect, linked),
        [aspect, variantID, previous, linked, saved](UndoCoordinator &c, VXCanvasViewModel &) {
            VariantLinkToggles(c).restore(aspect, variantID, previous, linked, saved);
        });
}

void VariantLinkToggles::restore(Aspect aspect, const QUuid &variantID, bool previous, bool linked, const Saved &saved)
{
    // If the variant is gone the chain ends: nothing is written and no redo is registered.
    const auto variant = m_coordinator.findArtboard(variantID);
    if (!variant)
        return;
    setFlag(*variant, aspect, previous);
    // After a link this brings back the variant's own state. After an unlink it brings back what
    // the variant showed at that moment, even though the flag may be on again.
    writeOwnState(aspect, *variant, saved);
    m_coordinator.syncAndPublishAlways(*variant);
    m_coordinator.registerStep(linkToggleActionName(aspect, linked),
        [aspect, variantID, previous, linked, saved](UndoCoordinator &c, VXCanvasViewModel &) {
            VariantLinkToggles(c).reapply(aspect, variantID, previous, linked, saved);
        });
}

void VariantLinkToggles::reapply(Aspect aspect, const QUuid &variantID, bool previous, bool linked, const Saved &saved)
{
    const auto viewModel = m_coordinator.viewModel();
    const auto variant = viewModel ? viewModel->artboard(variantID) : nullptr;
    if (!variant)
        return;
    setFlag(*variant, aspect, linked);
    if (linked) {
        // Text styles come back as the source had them when linked; the rest from the
        // source as it is now.
        const auto source = variant->parentID() ? viewModel->artboard(*variant->parentID()) : nullptr;
        // Handled apart from copyFromSource, which writes no text styles when its saved list is
        // null. It also needs no source, so it works after the source was deleted.
        if (aspect == Aspect::textStyles)
            writeStyles(*variant, saved.textAfter);
        else if (source)
            copyFromSource(aspect, *variant, *source, nullptr);
    } else {
        // Redoing an unlink writes the same saved state as its undo did; the two differ in the
        // flag alone.
        writeOwnState(aspect, *variant, saved);
    }
    m_coordinator.syncAndPublishAlways(*variant);
    m_coordinator.registerStep(linkToggleActionName(aspect, linked),
        [aspect, variantID, previous, linked, saved](UndoCoordinator &c, VXCanvasViewModel &) {
            VariantLinkToggles(c).restore(aspect, variantID, previous, linked, saved);
        });
}
