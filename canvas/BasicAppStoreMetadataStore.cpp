/*
 * Announces each change before touching the stored entries, so a subscriber running during the
 * send still reads the old texts through entries().
 */
#include "canvas/BasicAppStoreMetadataStore.h"

void BasicAppStoreMetadataStore::replaceAll(const Entries &entries)
{
    m_objectWillChange.send(true);
    m_entries = entries;
}

void BasicAppStoreMetadataStore::setEntry(const QString &key, const AppStoreMetadataEntry &entry)
{
    m_objectWillChange.send(true);
    m_entries[key] = entry;
}

void BasicAppStoreMetadataStore::removeEntry(const QString &key)
{
    m_objectWillChange.send(true);
    m_entries.erase(key);
}
