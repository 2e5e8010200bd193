#pragma once

#include <QString>
#include <QUuid>

class UndoCoordinator;

// A run asked of a whole artboard in one language, as an agent asks it ("Translate
// Artboard"): the blocks the user translated by hand for their current source stay out of
// it. The step's undo takes back the work still to come and puts back the translations
// the others had; its redo brings back what the answer had written and queues again what
// it had not yet.
class RetranslationEdits
{
public:
    struct Outcome {
        enum class Kind {
            queued,
            // The language is translated by hand: the queue takes nothing for it.
            manual,
            // The artboard has no variant in the language.
            noVariant,
            // Every text is translated by hand, marked "Do Not Translate" or empty.
            nothingToTranslate,
        };
        Kind kind = Kind::queued;
        // The blocks left as the user wrote them.
        int handWritten = 0;
    };

    explicit RetranslationEdits(UndoCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
    }

    Outcome retranslateArtboard(const QUuid &baseID, const QString &languageCode);

private:
    UndoCoordinator &m_coordinator;
};
