/*
 * Writes typed texts, phrases and variant translations into artboards at once and folds each run
 * of changes into one undo step. A change passes through record, which notes the state before it,
 * writes, syncs the board blocks and hands the burst to the coordinator with a merge timer. When
 * the timer fires or a caller commits, commit registers a step that runs restoreText, and
 * restoreText registers its own inverse in turn. The bursts live in the coordinator, so a
 * TextEdits object can be made anew inside each callback.
 */
#include "canvas/undo/TextEdits.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/ports/TranslationEnqueuing.h"
#include "canvas/undo/TranslationEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"

#include <algorithm>

namespace {

// The pointer goes into the artboard's own list, so it must not be used once setTextBlocks has
// replaced that list.
const VXTextBlock *findEditedTextBlock(const VXArtboard &artboard, const QUuid &blockID)
{
    const auto &blocks = artboard.textBlocks();
    const auto it = std::ranges::find(blocks, blockID, &VXTextBlock::id);
    return it == blocks.end() ? nullptr : &*it;
}

// The stored value of the kind; for the optional kinds the empty string stands for none,
// so that a burst from none to none compares equal.
QString currentValue(const VXTextBlock &block, TextEdits::Kind kind)
{
    switch (kind) {
    case TextEdits::Kind::content:
        return block.string;
    case TextEdits::Kind::phrase:
        return block.translationPhrase.value_or(QString());
    case TextEdits::Kind::variantTranslatedContent:
        return block.translatedString.value_or(QString());
    }
    return {};
}

// Turns the empty string that currentValue uses for none back into none, so that a restored phrase
// or translation is absent rather than present and empty.
std::optional<QString> noneWhenEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

// None becomes an empty string for content, which has no absent state, while the two optional
// kinds store none as it is.
void write(VXArtboard &artboard, const QUuid &blockID, TextEdits::Kind kind, const std::optional<QString> &value)
{
    switch (kind) {
    case TextEdits::Kind::content:
        artboard.setString(value.value_or(QString()), blockID);
        return;
    case TextEdits::Kind::phrase:
        artboard.setTranslationPhrase(value, blockID);
        return;
    case TextEdits::Kind::variantTranslatedContent: {
        auto blocks = artboard.textBlocks();
        const auto it = std::ranges::find(blocks, blockID, &VXTextBlock::id);
        if (it == blocks.end() || it->translatedString == value)
            return;
        it->translatedString = value;
        artboard.setTextBlocks(std::move(blocks));
        return;
    }
    }
}

// The copies of the block that the base artboard's variants hold; none for a variant.
std::vector<TextEdits::VariantCopy> variantCopies(
    const VXCanvasViewModel &viewModel, const VXArtboard &base, const QUuid &blockID)
{
    std::vector<TextEdits::VariantCopy> copies;
    if (base.variation())
        return copies;
    for (const auto &artboard : viewModel.artboardsWithParent(base.id())) {
        const VXTextBlock *block = findEditedTextBlock(*artboard, blockID);
        if (!block)
            continue;
        std::optional<std::pair<QString, QString>> kept;
        if (const auto mark = viewModel.keptTranslation(artboard->id(), blockID))
            kept = std::pair(mark->translation, mark->source);
        copies.push_back(
            { artboard->id(), block->string, block->translationPhrase, block->translatedString, std::move(kept) });
    }
    return copies;
}

void writeVariantCopies(
    UndoCoordinator &coordinator, const QUuid &blockID, const std::vector<TextEdits::VariantCopy> &copies)
{
    const auto viewModel = coordinator.viewModel();
    for (const TextEdits::VariantCopy &copy : copies) {
        const auto artboard = coordinator.findArtboard(copy.artboardID);
        if (!artboard)
            continue;
        // Brings the mark to its recorded state, absence included. This comes before the
        // comparison of the texts below, so the mark is restored even when the copy's texts
        // already match and the loop moves on.
        if (viewModel) {
            const auto mark = viewModel->keptTranslation(copy.artboardID, blockID);
            if (!copy.kept && mark)
                viewModel->removeKeptTranslation(copy.artboardID, blockID);
            else if (copy.kept && (!mark || mark->translation != copy.kept->first || mark->source != copy.kept->second))
                viewModel->setKeptTranslation(copy.artboardID, blockID,
                    VXCanvasViewModel::KeptTranslation { copy.kept->first, copy.kept->second });
        }
        auto blocks = artboard->textBlocks();
        const auto it = std::ranges::find(blocks, blockID, &VXTextBlock::id);
        if (it == blocks.end())
            continue;
        if (it->string == copy.string && it->translationPhrase == copy.translationPhrase
            && it->translatedString == copy.translatedString)
            continue;
        it->string = copy.string;
        it->translationPhrase = copy.translationPhrase;
        it->translatedString = copy.translatedString;
        artboard->setTextBlocks(std::move(blocks));
        coordinator.syncBoardBlocks(*artboard);
    }
}

// The languages whose work waiting or running for the base artboard covers the block.
QSet<QString> queuedLanguages(const VXCanvasViewModel &viewModel, const VXArtboard &edited, const QUuid &blockID)
{
    QSet<QString> languages;
    const auto &queue = viewModel.translationQueue();
    // Queued work is matched by the base artboard's id, so a variant is looked up through its
    // parent. A variant without a parent yields no languages.
    const std::optional<QUuid> baseID = edited.variation() ? edited.parentID() : std::optional(edited.id());
    if (!queue || !baseID)
        return languages;
    QSet<QString> codes;
    // A variant's edit concerns its own language only, while an edit on the base concerns the
    // languages of all its variants.
    if (edited.variation()) {
        if (const auto code = edited.languageCode())
            codes.insert(*code);
    } else {
        for (const auto &variant : viewModel.artboardsWithParent(edited.id())) {
            if (const auto code = variant->languageCode())
                codes.insert(*code);
        }
    }
    for (const QString &code : std::as_const(codes)) {
        const auto work = queue->artboardWork(code);
        const auto found = std::ranges::find(work, *baseID, &TranslationEnqueuing::QueuedArtboardWork::baseArtboardID);
        // Work with no block list counts as covering the block. With a list of blocks 1 and 2, an
        // edit of block 3 doesn't add the language.
        if (found != work.end() && (!found->textBlockIDs || found->textBlockIDs->contains(blockID)))
            languages.insert(code);
    }
    return languages;
}

QString actionName(TextEdits::Kind kind)
{
    return kind == TextEdits::Kind::phrase ? QStringLiteral("Edit Translation Phrase") : QStringLiteral("Edit Text");
}

} // namespace

void TextEdits::recordTextEdit(const QUuid &artboardID, const QUuid &blockID, const QString &text)
{
    record(Key { artboardID, blockID, Kind::content }, text);
}

void TextEdits::recordPhraseEdit(const QUuid &artboardID, const QUuid &blockID, const std::optional<QString> &phrase)
{
    record(Key { artboardID, blockID, Kind::phrase }, phrase);
}

void TextEdits::recordVariantTextEdit(const QUuid &artboardID, const QUuid &blockID, const std::optional<QString> &text)
{
    record(Key { artboardID, blockID, Kind::variantTranslatedContent }, text);
}

void TextEdits::record(const Key &key, const std::optional<QString> &value)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return;
    const auto artboard = m_coordinator.findArtboard(key.artboardID);
    const VXTextBlock *block = artboard ? findEditedTextBlock(*artboard, key.blockID) : nullptr;
    if (!block)
        return;
    std::optional<QString> stored = value;
    if (key.kind == Kind::variantTranslatedContent) {
        // A translation equal to its source is no override at all.
        stored = noneWhenEmpty(value);
        // With the source "Hello", typing "Hello" as the translation stores none, and the burst
        // records it as an empty text.
        if (stored && *stored == block->string)
            stored.reset();
    }
    // A later change of the same burst fills in only the text here; commit takes the variants, the
    // hand-written source and the queued languages from the burst's original value.
    Value before { currentValue(*block, key.kind), {}, {}, {}, false };
    if (!m_coordinator.textEdits().contains(key)) {
        // Taken before the burst's first change reaches the variants.
        before.queuedBefore = queuedLanguages(*viewModel, *artboard, key.blockID);
        if (key.kind != Kind::variantTranslatedContent)
            before.variants = variantCopies(*viewModel, *artboard, key.blockID);
        else
            before.handWrittenFor = TranslationEdits(*viewModel).handWrittenFor(key.artboardID, key.blockID);
    }
    write(*artboard, key.blockID, key.kind, stored);
    m_coordinator.syncBoardBlocks(*artboard);
    // Only a stored override counts as written by hand, so clearing a translation neither marks it
    // nor tells the queue.
    if (key.kind == Kind::variantTranslatedContent && stored) {
        TranslationEdits(*viewModel).markHandWritten(key.artboardID, key.blockID, *stored);
        const auto &queue = viewModel->translationQueue();
        const auto code = artboard->languageCode();
        if (queue && code && artboard->parentID())
            queue->translationWritten(*artboard->parentID(), *code, key.blockID);
    }
    // The callback holds the key by value and builds a new TextEdits, because it runs later, when
    // this object may be gone.
    m_coordinator.textEdits().record(key, before, Value { stored.value_or(QString()), {}, {}, {}, false },
        m_coordinator.startMergeTimer([key](UndoCoordinator &coordinator) { TextEdits(coordinator).commit(key); }));
}

void TextEdits::commitTextEdit(const QUuid &artboardID, const QUuid &blockID)
{
    commit(Key { artboardID, blockID, Kind::content });
}

void TextEdits::commitPhraseEdit(const QUuid &artboardID, const QUuid &blockID)
{
    commit(Key { artboardID, blockID, Kind::phrase });
}

void TextEdits::commitVariantTextEdit(const QUuid &artboardID, const QUuid &blockID)
{
    commit(Key { artboardID, blockID, Kind::variantTranslatedContent });
}

void TextEdits::commitAll()
{
    for (const Key &key : m_coordinator.textEdits().keys())
        commit(key);
}

void TextEdits::commit(const Key &key)
{
    const auto burst = m_coordinator.textEdits().take(key);
    // A text that goes from "a" to "ab" and back to "a" registers no step, since only the two ends
    // of the burst are compared. A key without a burst ends here too.
    if (!burst || !burst->original.text || !burst->latest.text || *burst->original.text == *burst->latest.text)
        return;
    std::optional<QString> original = burst->original.text;
    std::optional<QString> latest = burst->latest.text;
    // For a phrase or a translation an empty text means none; for content it is a real value and
    // stays.
    if (key.kind != Kind::content) {
        original = noneWhenEmpty(original);
        latest = noneWhenEmpty(latest);
    }
    Value undo { original, burst->original.variants, burst->original.handWrittenFor, burst->original.queuedBefore,
        true };
    m_coordinator.registerStep(
        actionName(key.kind), [key, undo = std::move(undo), latest](UndoCoordinator &coordinator, VXCanvasViewModel &) {
            TextEdits(coordinator).restoreText(key, undo, latest);
        });
}

void TextEdits::restoreText(const Key &key, const Value &apply, const std::optional<QString> &inverse)
{
    const auto viewModel = m_coordinator.viewModel();
    const auto artboard = viewModel ? viewModel->artboard(key.artboardID) : nullptr;
    // A step whose artboard is gone writes nothing and registers no inverse.
    if (!artboard)
        return;
    TranslationEdits translations(*viewModel);
    // The state for the way back has to be read before the writes below replace it. With "A"
    // changed to "B", the undo applies "A" and registers a step to "B" with undoes false; running
    // that one registers a step to "A" with undoes true. The queued languages are handed on
    // unchanged, so that a later undo still has them.
    Value redo { inverse, {}, {}, apply.queuedBefore, !apply.undoes };
    if (key.kind != Kind::variantTranslatedContent)
        redo.variants = variantCopies(*viewModel, *artboard, key.blockID);
    else
        redo.handWrittenFor = translations.handWrittenFor(key.artboardID, key.blockID);
    write(*artboard, key.blockID, key.kind, apply.text);
    m_coordinator.syncBoardBlocks(*artboard);
    // After the text, so that the propagation finds each copy's source equal to the base's.
    writeVariantCopies(m_coordinator, key.blockID, apply.variants);
    // Pairs the restored translation with the source it was written by hand for, which may differ
    // from the block's present source. Without a translation or such a source no mark is set here.
    if (key.kind == Kind::variantTranslatedContent && apply.text && apply.handWrittenFor)
        viewModel->setKeptTranslation(
            key.artboardID, key.blockID, VXCanvasViewModel::KeptTranslation { *apply.text, *apply.handWrittenFor });
    // A request made for the text undone would answer for it; one the undone typing took
    // a block out of is wanted again.
    const QSet<QString> othersWork = apply.undoes ? apply.queuedBefore : QSet<QString> {};
    // A text or phrase edit settles the block without naming a language, whereas a variant's
    // translation is settled under the parent's id for that variant's language alone.
    if (key.kind != Kind::variantTranslatedContent)
        translations.settle(key.artboardID, { key.blockID }, {}, othersWork);
    else if (const auto code = artboard->languageCode(); code && artboard->parentID())
        translations.settle(*artboard->parentID(), { key.blockID }, code, othersWork);
    // The text just applied becomes the inverse of the next step, so undo and redo keep swapping
    // the same two texts.
    m_coordinator.registerStep(actionName(key.kind),
        [key, redo = std::move(redo), text = apply.text](UndoCoordinator &coordinator, VXCanvasViewModel &) {
            TextEdits(coordinator).restoreText(key, redo, text);
        });
}
