#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>
#include <utility>
#include <vector>

class VXArtboard;
class VXCanvasViewModel;

// The translations of one language's variants as values, for steps whose edit makes the
// language translate again (a new provider, "Do Not Translate" turned off): the step
// keeps them, so that its undo puts back what the user had, corrections included. Also
// which translations the user wrote by hand, and the queue's work after an undo.
class TranslationEdits
{
public:
    // Per variant, per block, its translation.
    using Translations = QHash<QUuid, QHash<QUuid, std::optional<QString>>>;

    explicit TranslationEdits(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // Every block translation of the language's variants.
    [[nodiscard]] Translations capture(const QString &languageCode) const;
    // The translations of the language variants' copies of the given base blocks.
    [[nodiscard]] Translations captureCopies(const std::vector<std::pair<QUuid, QUuid>> &baseBlocks) const;
    // The languages of the variants the translations belong to.
    [[nodiscard]] QSet<QString> languageCodes(const Translations &translations) const;
    // Writes each listed translation that differs; a variant or block gone since is skipped.
    // With `unlessChangedFrom`: a block listed there whose translation is no longer that one
    // keeps what it has (a step made again on the document as it is now, with what arrived
    // since the translations there were written).
    void restore(const Translations &translations, const Translations *unlessChangedFrom = nullptr);
    // A translation coming back from the language's work, for the text `sent`: written on
    // the variant's block only while its base block's source is still that text (an undo or
    // an edit since makes it stale), the variant's block still holds `held`, its translation
    // when the request went (the user may have typed one meanwhile), and both blocks exist.
    // Lands with no step of its own.
    bool landTranslation(const QUuid &variantID, const QUuid &blockID, const QString &sent,
        const std::optional<QString> &held, const QString &text);
    // The variant's translation of the block now; none when it has none or no such block.
    [[nodiscard]] std::optional<QString> heldTranslation(const QUuid &variantID, const QUuid &blockID) const;

    // The user wrote `translation` by hand for the block's source now: kept with the
    // document, so that a run asked of the whole artboard leaves it as written.
    void markHandWritten(const QUuid &variantID, const QUuid &blockID, const QString &translation);
    // The source the variant's translation of the block was written by hand for; none when
    // it holds another translation than the one the user wrote.
    [[nodiscard]] std::optional<QString> handWrittenFor(const QUuid &variantID, const QUuid &blockID) const;
    // The base blocks whose translation in the variant the user wrote by hand for the
    // source they have now.
    [[nodiscard]] QSet<QUuid> handWrittenBlockIDs(const VXArtboard &base, const VXArtboard &variant) const;
    // The base blocks a run asked of the whole artboard sends into the variant: those with
    // a source to translate, less the ones the user translated by hand for that source.
    [[nodiscard]] QSet<QUuid> blocksToRetranslate(const VXArtboard &base, const VXArtboard &variant) const;
    // After an undo or a redo wrote the base's blocks or their translations back: in each
    // language variant of the base (or only `languageCode`'s), a block left out of date is
    // queued again unless the variant was made without asking for it, and any other leaves
    // the work still waiting, so that no answer for an earlier request replaces it; but in the
    // languages of `othersWork`, whose work another step queued, the blocks go back into
    // that work, as they were before the step undone.
    void settle(const QUuid &baseID, const QSet<QUuid> &blockIDs, const std::optional<QString> &languageCode = {},
        const QSet<QString> &othersWork = {});

private:
    VXCanvasViewModel &m_viewModel;
};
