#pragma once

#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

class UndoCoordinator;

// Typing merged into one step per block and kind after a pause: a block's text ("Edit
// Text"), its translation phrase ("Edit Translation Phrase") and a variant's translation
// ("Edit Text"). Each change is written at once; only the step waits.
class TextEdits
{
public:
    enum class Kind { content, phrase, variantTranslatedContent };
    struct Key {
        QUuid artboardID;
        QUuid blockID;
        Kind kind = Kind::content;
        friend bool operator<(const Key &a, const Key &b)
        {
            return std::tie(a.artboardID, a.blockID, a.kind) < std::tie(b.artboardID, b.blockID, b.kind);
        }
    };

    // A language variant's copy of one base block's source with its translation: the
    // propagation clears the translation once the base's source differs from the copy,
    // so a step on the base's text puts the copies back after the text.
    struct VariantCopy {
        QUuid artboardID;
        QString string;
        std::optional<QString> translationPhrase;
        std::optional<QString> translatedString;
        // The mark a language translated by hand keeps on the copy (translation, source):
        // an edit under such a language makes one, its undo takes it away again.
        std::optional<std::pair<QString, QString>> kept;
        friend bool operator==(const VariantCopy &, const VariantCopy &) = default;
    };
    // What a burst keeps: the text, and with the value before it the variants' copies;
    // for a variant's translation, the source the user wrote it by hand for, if they did;
    // and the languages whose queued work already held the block when the burst began:
    // another step's work, which an undo (`undoes`) gives the block back to.
    struct Value {
        std::optional<QString> text;
        std::vector<VariantCopy> variants;
        std::optional<QString> handWrittenFor;
        QSet<QString> queuedBefore;
        bool undoes = false;
    };

    explicit TextEdits(UndoCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
    }

    void recordTextEdit(const QUuid &artboardID, const QUuid &blockID, const QString &text);
    // An absent phrase clears it.
    void recordPhraseEdit(const QUuid &artboardID, const QUuid &blockID, const std::optional<QString> &phrase);
    // A translation that is empty or equals the block's source text stores no override.
    void recordVariantTextEdit(const QUuid &artboardID, const QUuid &blockID, const std::optional<QString> &text);
    void commitTextEdit(const QUuid &artboardID, const QUuid &blockID);
    void commitPhraseEdit(const QUuid &artboardID, const QUuid &blockID);
    void commitVariantTextEdit(const QUuid &artboardID, const QUuid &blockID);
    void commitAll();

private:
    void record(const Key &key, const std::optional<QString> &value);
    void commit(const Key &key);
    // Writes the text, then the variants' copies, and registers the step back to `inverse`
    // with the copies as they were before this write. The translations so written are
    // queued again when out of date and kept from the waiting work when current.
    void restoreText(const Key &key, const Value &apply, const std::optional<QString> &inverse);

    UndoCoordinator &m_coordinator;
};
