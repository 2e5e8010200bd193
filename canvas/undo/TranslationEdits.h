#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>
#include <utility>
#include <vector>

class VXCanvasViewModel;

// The translations of one language's variants as values, for steps whose edit makes the
// language translate again (a new provider, "Do Not Translate" turned off): the step
// keeps them, so that its undo puts back what the user had, corrections included.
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
    void restore(const Translations &translations);
    // A translation coming back from the language's work, for the text `sent`: written on
    // the variant's block only while its base block's source is still that text (an undo or
    // an edit since makes it stale), the variant's block still holds `held`, its translation
    // when the request went (the user may have typed one meanwhile), and both blocks exist.
    // Lands with no step of its own.
    bool landTranslation(const QUuid &variantID, const QUuid &blockID, const QString &sent,
        const std::optional<QString> &held, const QString &text);
    // The variant's translation of the block now; none when it has none or no such block.
    [[nodiscard]] std::optional<QString> heldTranslation(const QUuid &variantID, const QUuid &blockID) const;

private:
    VXCanvasViewModel &m_viewModel;
};
