#pragma once

#include <QSet>
#include <QString>
#include <QUuid>
#include <memory>
#include <vector>

class VXArtboard;
class VXCanvasViewModel;

// Which language variants would show something other than the current translation of
// their base's texts, for the surfaces that write them out (export, publish): a variant
// whose language is translated automatically and has a translatable base text without
// a translation for its current source, one translated by hand whose translation was
// written for an earlier source, or one whose translation is still queued or running.
class StaleTranslations
{
public:
    struct Entry {
        QUuid variantID;
        QString languageCode;
        QString artboardName;
        // Texts whose translation is missing or was made for an earlier source.
        int outOfDateTexts = 0;
        // Work for the variant is queued or running.
        bool translating = false;
        // A translation is on its way: the variant's work is queued or running, or the base's
        // change has still to reach it and queue it. Without, nothing mends it by itself.
        bool coming = false;
        // The language is translated by hand.
        bool byHand = false;
        friend bool operator==(const Entry &, const Entry &) = default;
    };

    explicit StaleTranslations(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // The base blocks whose translation in `variant` is out of date: translatable (not
    // marked do-not-translate, a source that is not blank) and, in the variant, missing,
    // without a translation that is not blank, or still holding an earlier source.
    [[nodiscard]] static QSet<QUuid> outOfDateBlockIDs(const VXArtboard &base, const VXArtboard &variant);
    // For a language translated by hand: the blocks whose translation the user wrote for an
    // earlier source and has not written again since.
    [[nodiscard]] QSet<QUuid> keptOutOfDateBlockIDs(const VXArtboard &base, const VXArtboard &variant) const;
    // The out-of-date blocks whose translation the step that made the variant chose not to
    // send, for the source their base block still has.
    [[nodiscard]] QSet<QUuid> declinedBlockIDs(const VXArtboard &base, const VXArtboard &variant) const;
    // The out-of-date blocks but the declined ones: what the program sends of its own accord
    // (a retry, a reopen, an undo, a layer shown), where a request to translate the variant
    // or its blocks sends them all.
    [[nodiscard]] QSet<QUuid> blockIDsToSendAgain(const VXArtboard &base, const VXArtboard &variant) const;
    // The language variants among `artboards` that are not current, in their order.
    [[nodiscard]] std::vector<Entry> find(const std::vector<std::shared_ptr<VXArtboard>> &artboards) const;
    // "German (Home, Progress: still translating), French (Home)"; languages in the order
    // they first appear.
    [[nodiscard]] static QString describe(const std::vector<Entry> &entries);

private:
    // Every base block has its copy in the variant, with the base's source.
    [[nodiscard]] static bool isPropagated(const VXArtboard &base, const VXArtboard &variant);

    VXCanvasViewModel &m_viewModel;
};
