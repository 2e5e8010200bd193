/*
 * Moves the canvas state over to another language layer. The old selection is mapped to artboards
 * of the new layer and replaced, then the active text and image blocks are cleared. For a language
 * layer, the translations still missing are then queued; the source layer queues nothing.
 */
#include "canvas/writes/CanvasLanguageSwitch.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/ports/TranslationEnqueuing.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/translation/StaleTranslations.h"
#include "canvas/writes/SelectionWrites.h"
#include "canvas/writes/TextBlocksDiffer.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXTextBlock.h"

// Without a code the test turns round: base artboards and variants of another kind pass, language
// variants do not.
bool CanvasLanguageSwitch::isLanguageVariant(const VXArtboard &artboard, const std::optional<QString> &code)
{
    const auto &variation = artboard.variation();
    const bool language = variation && variation->kind == VXVariationKind::language;
    if (!code)
        return !language;
    return language && variation->code == *code;
}

// An artboard shown on the new layer stays as it is, a hidden variant gives way to its base if
// that is shown, and a hidden base gives way to its first matching variant.
QList<QUuid> CanvasLanguageSwitch::carriedSelection(
    const QList<QUuid> &selected, const QSet<QUuid> &shown, const std::optional<QString> &code) const
{
    QList<QUuid> carried;
    for (const QUuid &id : selected) {
        if (shown.contains(id)) {
            carried << id;
            continue;
        }
        const auto artboard = m_viewModel.artboard(id);
        if (!artboard)
            continue;
        if (artboard->variation()) {
            if (const auto &parent = artboard->parentID(); parent && shown.contains(*parent))
                carried << *parent;
            continue;
        }
        for (const auto &other : m_viewModel.artboards()) {
            if (other->parentID() == id && isLanguageVariant(*other, code)) {
                carried << other->id();
                break;
            }
        }
    }
    return carried;
}

void CanvasLanguageSwitch::enqueueMissingTranslations(const QString &code)
{
    const auto &queue = m_viewModel.translationQueue();
    if (!queue)
        return;
    const auto &artboards = m_viewModel.artboards();
    for (const auto &base : artboards) {
        if (base->variation())
            continue;
        for (const auto &variant : artboards) {
            if (variant->parentID() != base->id() || !isLanguageVariant(*variant, code))
                continue;
            // Ends the search for this base only; the outer loop goes on with the next one.
            if (!textBlocksDiffer(*base, *variant))
                break;
            // Only the missing texts: one the user translated by hand stays, and one the
            // variant was made without asking for stays unasked. None missing by identity
            // (the variant's blocks are not yet in step with the base's): none.
            const QSet<QUuid> stale = StaleTranslations(m_viewModel).blockIDsToSendAgain(*base, *variant);
            if (!stale.isEmpty())
                queue->enqueueArtboard(base->id(), code, stale);
            break;
        }
    }
}

void CanvasLanguageSwitch::apply(const QSet<QUuid> &shown, const std::optional<QString> &code)
{
    SelectionWrites selection(m_viewModel);
    // A set, because two selected variants of one base can both map to that base, which
    // carriedSelection() then lists twice.
    QSet<VXSelection> carried;
    for (const QUuid &id : carriedSelection(SelectionReads(m_viewModel).selectedArtboardIDs(), shown, code))
        carried.insert(VXSelection::artboard(id));
    selection.setSelection(carried);
    m_viewModel.setActiveTextBlockID(std::nullopt);
    m_viewModel.setActiveImageBlockID(std::nullopt);
    if (code)
        enqueueMissingTranslations(*code);
}
