#pragma once

#include "canvas/translation/TranslationEngine.h"
#include "platform/Cancellable.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <optional>
#include <vector>

// The window's translation queue, as the canvas and the areas beside the translation area
// hand work to it. The translation area implements it; the application wires the window's
// queue into the view model.
class TranslationEnqueuing
{
public:
    // Receives the translated strings in the order of the source strings, on the main thread.
    using BatchApply = std::function<void(const QStringList &translations)>;
    // What one artboard request added to the work of its artboard and language: the blocks
    // nothing else had asked for yet (absent: all of them), and the run already going when
    // it was made, which never carries them. The step that queued it takes back just this.
    struct QueuedArtboardWork {
        QUuid baseArtboardID;
        QString languageCode;
        std::optional<QSet<QUuid>> textBlockIDs;
        QUuid runningAtRequest;
    };
    // A batch waiting or running, as it was queued, with the id the queue gave it.
    struct QueuedBatchWork {
        QString languageCode;
        std::optional<QString> sourceLanguage;
        QStringList strings;
        std::optional<TranslationEngine> engineOverride;
        QString label;
        BatchApply apply;
        QUuid jobID {};
    };

    virtual ~TranslationEnqueuing() = default;

    // Queues a base artboard for translation into one language, limited to the given text
    // blocks (absent: every text block). At most one item per artboard and language waits.
    virtual void enqueueArtboard(
        const QUuid &baseArtboardID, const QString &languageCode, const std::optional<QSet<QUuid>> &textBlockIDs)
        = 0;
    // Queues plain strings for one language (absent source: the document's base language;
    // absent engine: the language's own). The new job's id, or none when nothing was queued:
    // the language is translated by hand, held back, or already has a batch waiting.
    virtual std::optional<QUuid> enqueueBatch(const QString &languageCode, const std::optional<QString> &sourceLanguage,
        const QStringList &strings, const std::optional<TranslationEngine> &engineOverride, const QString &label,
        BatchApply apply)
        = 0;
    // Drops every queued item and batch of the language; a running worker's results are
    // no longer taken.
    virtual void cancel(const QString &languageCode) = 0;

    // enqueueArtboard, telling what the request added; none when it added nothing. A queue
    // that keeps no work tells nothing.
    virtual std::optional<QueuedArtboardWork> enqueueArtboardWork(
        const QUuid &baseArtboardID, const QString &languageCode, const std::optional<QSet<QUuid>> &textBlockIDs)
    {
        enqueueArtboard(baseArtboardID, languageCode, textBlockIDs);
        return std::nullopt;
    }
    // Takes back the blocks a request added while they are still waiting or running; the
    // rest of the artboard's work goes on (a run that carries them starts again without
    // them).
    virtual void withdraw(const QueuedArtboardWork &work) { Q_UNUSED(work); }
    // Takes back the batch with that id while it is still waiting or running: a running
    // worker's answer is no longer taken. The language's other work goes on.
    virtual void withdrawBatch(const QUuid &jobID) { Q_UNUSED(jobID); }
    // The user wrote the translation of a base block in the artboard's variant of that
    // language: a request still waiting for the block leaves it out, so that its answer does
    // not replace what they wrote. A run already out lands only on the value it sent for.
    virtual void translationWritten(const QUuid &baseArtboardID, const QString &languageCode, const QUuid &blockID)
    {
        Q_UNUSED(baseArtboardID);
        Q_UNUSED(languageCode);
        Q_UNUSED(blockID);
    }
    // The language's artboard work waiting or running now, one entry per artboard with the
    // blocks it covers (absent: all of them), so that a step that cancels it can queue it
    // again. A queue that keeps no work has none.
    [[nodiscard]] virtual std::vector<QueuedArtboardWork> artboardWork(const QString &languageCode) const
    {
        Q_UNUSED(languageCode);
        return {};
    }
    // The language's batches waiting or running now, so that a step that cancels them can
    // queue them again. A queue that keeps no work has none.
    [[nodiscard]] virtual std::vector<QueuedBatchWork> batchWork(const QString &languageCode) const
    {
        Q_UNUSED(languageCode);
        return {};
    }

    // Whether an item into a variant with exactly that code, or a batch of it, is queued or
    // running. A queue that keeps no work answers no.
    [[nodiscard]] virtual bool hasWork(const QString &languageCode) const
    {
        Q_UNUSED(languageCode);
        return false;
    }
    // The languages with queued or running work.
    [[nodiscard]] virtual QSet<QString> activeLanguageCodes() const { return {}; }
    // Whether the base artboard's item into that language is queued or running.
    [[nodiscard]] virtual bool isTranslating(const QUuid &baseArtboardID, const QString &languageCode) const
    {
        Q_UNUSED(baseArtboardID);
        Q_UNUSED(languageCode);
        return false;
    }
    // Calls `handler` after the queued or running work changed, until the answer ends.
    [[nodiscard]] virtual Cancellable observeWork(std::function<void()> handler)
    {
        Q_UNUSED(handler);
        return {};
    }
};
