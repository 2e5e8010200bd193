/*
 * Counts distinct languages, base artboards and blocks over a series of translation events and
 * phrases the totals as a toast's title and message.
 */
#include "app/studio/TranslationToastSummaryAccumulator.h"

#include <QCoreApplication>
#include <QVariantList>
#include <algorithm>

namespace {
QString upperUuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}
} // namespace

bool TranslationToastSummaryAccumulator::record(const QVariantMap &userInfo)
{
    const QVariant base = userInfo.value(QStringLiteral("baseArtboardID"));
    const QVariant language = userInfo.value(QStringLiteral("languageCode"));
    if (base.typeId() != QMetaType::QUuid || language.typeId() != QMetaType::QString)
        return false;
    const QUuid baseID = base.toUuid();
    ++eventCount;
    // Lower-casing makes "pt-BR" and "pt-br" one language.
    languageCodes.insert(language.toString().toLower());
    baseArtboardIDs.insert(baseID);
    const QVariant blocks = userInfo.value(QStringLiteral("translatedBlockIDs"));
    QList<QUuid> blockIDs;
    // A typed list is taken whole and a generic one is filtered item by item; any other value
    // yields no blocks, though the event still counts.
    if (blocks.canConvert<QList<QUuid>>() && blocks.metaType() == QMetaType::fromType<QList<QUuid>>())
        blockIDs = blocks.value<QList<QUuid>>();
    else if (blocks.typeId() == QMetaType::QVariantList) {
        for (const QVariant &item : blocks.toList()) {
            if (item.typeId() == QMetaType::QUuid)
                blockIDs.append(item.toUuid());
        }
    }
    for (const QUuid &block : blockIDs)
        sourceBlockKeys.insert(upperUuidText(baseID) + QLatin1Char(':') + upperUuidText(block));
    return true;
}

std::optional<TranslationToastSummaryAccumulator::Texts> TranslationToastSummaryAccumulator::summaryTexts() const
{
    if (eventCount == 0)
        return std::nullopt;
    const auto languages = qsizetype(languageCodes.size());
    const auto blocks = qsizetype(sourceBlockKeys.size());
    const auto artboards = qsizetype(baseArtboardIDs.size());
    Texts texts;
    // Events that named no block are summed up by language: two languages give "Updated 2
    // translations".
    if (blocks == 0) {
        const qsizetype shown = std::max<qsizetype>(languages, 1);
        texts.title = QStringLiteral("Updated %1 translation%2")
                          .arg(shown)
                          .arg(languages >= 2 ? QStringLiteral("s") : QString());
    } else {
        // Three blocks in two languages give "Translated 3 blocks, 2 languages"; one block in one
        // language gives "Translated 1 block".
        texts.title
            = QStringLiteral("Translated %1 block%2").arg(blocks).arg(blocks == 1 ? QString() : QStringLiteral("s"));
        if (languages >= 2)
            texts.title += QStringLiteral(", %1 languages").arg(languages);
    }
    // With a single base artboard the message stays unset.
    if (artboards >= 2)
        texts.message = QStringLiteral("Across %1 artboards").arg(artboards);
    return texts;
}
