/*
 * Logs translation requests as text and translates nothing. Batches also leave their apply
 * callback behind, so a test can decide when, and whether, results arrive.
 */
#pragma once

#include "canvas/ports/TranslationEnqueuing.h"

#include <QStringList>
#include <vector>

// Records what is queued, as "<artboard> <language> <block count or all>".
class FakeTranslationQueue final : public TranslationEnqueuing
{
public:
    void enqueueArtboard(const QUuid &baseArtboardID, const QString &languageCode,
        const std::optional<QSet<QUuid>> &textBlockIDs) override
    {
        // No set of blocks means the whole artboard and is logged as "all"; an empty set is logged
        // as "0".
        calls << QStringLiteral("%1 %2 %3")
                     .arg(baseArtboardID.toString(QUuid::WithoutBraces), languageCode,
                         textBlockIDs ? QString::number(textBlockIDs->size()) : QStringLiteral("all"));
    }
    // Only the number of strings is logged, not their text. The callback is stored in batch order,
    // so its index counts batches and not lines in calls. Each batch gets a fresh id, never an
    // empty result.
    std::optional<QUuid> enqueueBatch(const QString &languageCode, const std::optional<QString> &,
        const QStringList &strings, const std::optional<TranslationEngine> &, const QString &label,
        BatchApply apply) override
    {
        calls << QStringLiteral("batch %1 %2 %3").arg(languageCode, label).arg(strings.size());
        batchApplies.push_back(std::move(apply));
        return QUuid::createUuid();
    }
    // Cancelling only adds a line; callbacks already stored stay in batchApplies and can still be
    // run.
    void cancel(const QString &languageCode) override { calls << QStringLiteral("cancel %1").arg(languageCode); }
    void translationWritten(const QUuid &baseArtboardID, const QString &languageCode, const QUuid &blockID) override
    {
        calls << QStringLiteral("written %1 %2 %3")
                     .arg(baseArtboardID.toString(QUuid::WithoutBraces), languageCode,
                         blockID.toString(QUuid::WithoutBraces));
    }

    QStringList calls;
    // What each batch does with its translations, for a test to land them.
    std::vector<BatchApply> batchApplies;
};
