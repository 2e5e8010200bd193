/*
 * Decides, text block by text block, which language variants lag behind their base. Blocks are
 * matched by identifier, and a copy whose source differs from the base's has not received the
 * base's change yet. find() picks one check for automatic languages and another for manual ones,
 * adds the state of the translation queue, and describe() turns the entries into one line of text.
 * Declined marks narrow only what is sent again: find() still counts those blocks as out of date.
 */
#include "canvas/translation/StaleTranslations.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/export/LanguageDisplayName.h"
#include "canvas/ports/TranslationEnqueuing.h"
#include "canvas/reads/TranslationSettingsReads.h"
#include "canvas/translation/TranslationEngine.h"
#include "model/core/VXArtboard.h"

#include <QStringList>
#include <algorithm>

// For a base text "Hello", a copy with the source "Hello" and the translation "Hallo" is current.
// It is out of date when the translation is absent or only spaces, when its source is still "Hi",
// or when the variant has no such block.
QSet<QUuid> StaleTranslations::outOfDateBlockIDs(const VXArtboard &base, const VXArtboard &variant)
{
    QSet<QUuid> stale;
    const auto &copies = variant.textBlocks();
    for (const VXTextBlock &block : base.textBlocks()) {
        if (block.doNotTranslate || block.translationSource().trimmed().isEmpty())
            continue;
        const auto copy = std::ranges::find(copies, block.id, &VXTextBlock::id);
        // A copy still holding an earlier source has not been propagated to yet: its
        // translation is about to be dropped.
        if (copy == copies.end() || copy->translationSource() != block.translationSource() || !copy->translatedString
            || copy->translatedString->trimmed().isEmpty())
            stale.insert(block.id);
    }
    return stale;
}

QSet<QUuid> StaleTranslations::keptOutOfDateBlockIDs(const VXArtboard &base, const VXArtboard &variant) const
{
    QSet<QUuid> stale;
    const auto &copies = variant.textBlocks();
    for (const VXTextBlock &block : base.textBlocks()) {
        if (block.doNotTranslate)
            continue;
        const auto copy = std::ranges::find(copies, block.id, &VXTextBlock::id);
        // Without a copy or a translation, nothing was written by hand that could have aged, so
        // the block is left out. This is where the check parts from outOfDateBlockIDs(), which
        // counts both cases.
        if (copy == copies.end() || !copy->translatedString)
            continue;
        // Not propagated to yet, or propagated with the translation kept.
        const auto kept = m_viewModel.keptTranslation(variant.id(), block.id);
        // Suppose the base went from "Save" to "Store" and the copy has the new source but still
        // says "Sichern", kept for "Save": the block is out of date. It drops out once the user
        // enters a different translation, or once the base returns to "Save".
        if (copy->translationSource() != block.translationSource()
            || (kept && kept->translation == *copy->translatedString && kept->source != block.translationSource()))
            stale.insert(block.id);
    }
    return stale;
}

QSet<QUuid> StaleTranslations::declinedBlockIDs(const VXArtboard &base, const VXArtboard &variant) const
{
    QSet<QUuid> declined;
    const auto &marks = m_viewModel.declinedTranslations();
    // Without marks no block can be declined, which spares the scan below.
    if (marks.isEmpty())
        return declined;
    const auto &blocks = base.textBlocks();
    for (const QUuid &id : outOfDateBlockIDs(base, variant)) {
        const auto mark = marks.constFind({ variant.id(), id });
        const auto block = std::ranges::find(blocks, id, &VXTextBlock::id);
        // A mark holds the source text that was declined, so it lapses by itself when the base
        // changes: declined for "Hi", a block whose base now says "Hello" is sent again.
        if (mark != marks.cend() && block != blocks.end() && *mark == block->translationSource())
            declined.insert(id);
    }
    return declined;
}

QSet<QUuid> StaleTranslations::blockIDsToSendAgain(const VXArtboard &base, const VXArtboard &variant) const
{
    QSet<QUuid> blocks = outOfDateBlockIDs(base, variant);
    blocks.subtract(declinedBlockIDs(base, variant));
    return blocks;
}

// Looks at every base block, including blank and do-not-translate ones that outOfDateBlockIDs()
// skips. A base without blocks counts as propagated.
bool StaleTranslations::isPropagated(const VXArtboard &base, const VXArtboard &variant)
{
    const auto &copies = variant.textBlocks();
    return std::ranges::all_of(base.textBlocks(), [&](const VXTextBlock &block) {
        const auto copy = std::ranges::find(copies, block.id, &VXTextBlock::id);
        return copy != copies.end() && copy->translationSource() == block.translationSource();
    });
}

std::vector<StaleTranslations::Entry> StaleTranslations::find(
    const std::vector<std::shared_ptr<VXArtboard>> &artboards) const
{
    std::vector<Entry> entries;
    const auto &queue = m_viewModel.translationQueue();
    for (const auto &artboard : artboards) {
        const auto code = artboard->languageCode();
        const auto &parent = artboard->parentID();
        // An artboard with no language code or no parent has no base translation to be measured
        // against.
        if (!code || !parent)
            continue;
        const auto base = m_viewModel.artboard(*parent);
        if (!base)
            continue;
        const bool manual = TranslationSettingsReads(m_viewModel).translationEngine(*code) == TranslationEngine::manual;
        const auto stale = manual ? keptOutOfDateBlockIDs(*base, *artboard) : outOfDateBlockIDs(*base, *artboard);
        // The coming flag starts as false and is set in the next statement, because it builds on
        // the translating value computed here.
        Entry entry { artboard->id(), *code, artboard->displayName(), int(stale.size()),
            queue && queue->isTranslating(*parent, *code), false, manual };
        // For an automatic language, a pending enqueue task or a change not yet propagated also
        // counts as coming, provided there is a queue to take the work. A manual language is
        // coming only while the queue is already working on it.
        entry.coming = entry.translating
            || (!manual && queue && (m_viewModel.translationEnqueueTask(*parent) || !isPropagated(*base, *artboard)));
        // A variant with no out-of-date text is still reported while its work is queued or
        // running.
        if (entry.outOfDateTexts > 0 || entry.translating)
            entries.push_back(std::move(entry));
    }
    return entries;
}

QString StaleTranslations::describe(const std::vector<Entry> &entries)
{
    QStringList languages;
    QHash<QString, QStringList> boards;
    for (const Entry &entry : entries) {
        // The hash has no order of its own, so the list records the order of first appearance. The
        // test must come before the append below, which creates the language's key.
        if (!boards.contains(entry.languageCode))
            languages.append(entry.languageCode);
        boards[entry.languageCode].append(
            entry.translating ? entry.artboardName + QStringLiteral(": still translating") : entry.artboardName);
    }
    QStringList parts;
    for (const QString &code : std::as_const(languages)) {
        parts.append(LanguageDisplayName::localizedName(code) + QStringLiteral(" (")
            + boards.value(code).join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    return parts.join(QStringLiteral(", "));
}
