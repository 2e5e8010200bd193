/*
 * Keeps the rejected characters as an observed set in memory and mirrors it to the user defaults.
 * The constructor loads the stored list once; from then on each real addition rewrites the whole
 * list from memory. Rejections arrive either already parsed or inside an API error whose message
 * is parsed first, and both routes end in remember().
 */
#include "appstore/metadata/AppStoreMetadataRejectionMemory.h"

#include "appstore/ASCAPIError.h"
#include "platform/UserDefaults.h"

#include <QVariant>
#include <algorithm>

AppStoreMetadataRejectionMemory::AppStoreMetadataRejectionMemory(UserDefaults &defaults)
    : m_defaults(defaults)
{
    const QVariant stored = m_defaults.value(defaultsKey);
    // Only a list of strings counts; anything else loads as nothing remembered. The
    // settings file reads a list of one back as that one string.
    if (stored.typeId() != QMetaType::QStringList && stored.typeId() != QMetaType::QVariantList
        && stored.typeId() != QMetaType::QString)
        return;
    const QVariantList items = stored.typeId() == QMetaType::QString ? QVariantList { stored } : stored.toList();
    QSet<QString> loaded;
    for (const QVariant &item : items) {
        // Leaving here also drops the strings gathered so far, because `loaded` reaches
        // m_characters only after the loop.
        if (item.typeId() != QMetaType::QString)
            return;
        if (const QString text = item.toString(); !text.isEmpty())
            loaded.insert(text);
    }
    m_characters.setInitial(std::move(loaded));
}

AppStoreMetadataRejectionMemory &AppStoreMetadataRejectionMemory::shared()
{
    static AppStoreMetadataRejectionMemory memory(UserDefaults::standard());
    return memory;
}

const QSet<QString> &AppStoreMetadataRejectionMemory::characters() const
{
    return m_characters.get();
}

void AppStoreMetadataRejectionMemory::remember(const QStringList &characters)
{
    // A string given twice in one call can land here twice; inserting into the set collapses it.
    QStringList added;
    for (const QString &character : characters) {
        if (!character.isEmpty() && !m_characters.peek().contains(character))
            added.append(character);
    }
    if (added.isEmpty())
        return;
    m_characters.mutate([&](QSet<QString> &remembered) {
        for (const QString &character : added)
            remembered.insert(character);
    });
    save();
}

QString AppStoreMetadataRejectionMemory::rememberRejections(
    const std::vector<AppStoreMetadataText::Rejection> &rejections)
{
    // The characters of all rejections are pooled into one remember() call, so several rejections
    // cause at most one change and one save. Sentences are built for characters already known,
    // too.
    QStringList characters;
    QStringList sentences;
    for (const AppStoreMetadataText::Rejection &rejection : rejections) {
        characters += rejection.characters;
        sentences.append(QStringLiteral("App Store Connect rejected %1 in %2.")
                             .arg(AppStoreMetadataText::describeCharacters(rejection.characters),
                                 AppStoreMetadataText::fieldName(rejection.field)));
    }
    remember(characters);
    return sentences.join(QLatin1Char(' '));
}

std::optional<QString> AppStoreMetadataRejectionMemory::rememberRejections(const ASCAPIError &error)
{
    // The message is dereferenced below, so this check has to come first.
    if (error.kind() != ASCAPIError::Kind::http || !error.message())
        return std::nullopt;
    const std::vector<AppStoreMetadataText::Rejection> rejections = AppStoreMetadataText::rejections(*error.message());
    if (rejections.empty())
        return std::nullopt;
    return rememberRejections(rejections);
}

void AppStoreMetadataRejectionMemory::save()
{
    const QSet<QString> &characters = m_characters.peek();
    QStringList sorted(characters.begin(), characters.end());
    // A QSet has no fixed iteration order; sorting makes equal sets save as equal lists.
    std::sort(sorted.begin(), sorted.end());
    m_defaults.setValue(defaultsKey, sorted);
}
