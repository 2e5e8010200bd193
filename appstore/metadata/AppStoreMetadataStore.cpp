/*
 * Holds the texts by language key and counts how often each field of each key changed. Every write
 * to the entries keeps one order: compare old and new texts to raise the counters, announce the
 * change, then alter the map. Setting or removing a single entry ends with a notification, while
 * replaceAll() posts none. An import registers its undo step first and then writes through
 * setEntry().
 */
#include "appstore/metadata/AppStoreMetadataStore.h"

#include "appstore/metadata/AppStoreMetadataEntryUpdated.h"
#include "canvas/undo/UndoCoordinator.h"

#include <QCoreApplication>
#include <set>

QString AppStoreMetadataStore::revisionKey(const QString &key, AppStoreMetadataField field)
{
    // For example, "fr" and the description give "fr|description".
    return key + QLatin1Char('|') + AppStoreMetadataFields::rawValue(field);
}

void AppStoreMetadataStore::bumpRevisions(
    const AppStoreMetadataEntry &from, const AppStoreMetadataEntry &to, const QString &key)
{
    // Counters only rise and outlive their entry: undoing the change that took a field from 3 to 4
    // makes it 5, and a language removed and added again continues from its old number.
    for (const AppStoreMetadataField field : AppStoreMetadataFields::all) {
        if (AppStoreMetadataFields::text(from, field) != AppStoreMetadataFields::text(to, field))
            ++m_fieldRevisions[revisionKey(key, field)];
    }
}

void AppStoreMetadataStore::replaceAll(const Entries &entries)
{
    std::set<QString> keys;
    for (const auto &[key, entry] : m_entries)
        keys.insert(key);
    for (const auto &[key, entry] : entries)
        keys.insert(key);
    // Walks the union of old and new keys, so a language present on one side only is compared with
    // an empty entry.
    for (const QString &key : keys) {
        const auto current = m_entries.find(key);
        const auto next = entries.find(key);
        bumpRevisions(current == m_entries.end() ? AppStoreMetadataEntry {} : current->second,
            next == entries.end() ? AppStoreMetadataEntry {} : next->second, key);
    }
    m_fetchSource.reset();
    m_objectWillChange.send(true);
    m_entries = entries;
}

void AppStoreMetadataStore::setEntry(const QString &key, const AppStoreMetadataEntry &entry)
{
    setEntry(entry, std::optional<QString>(key));
}

void AppStoreMetadataStore::setEntry(const AppStoreMetadataEntry &entry, const std::optional<QString> &key)
{
    const QString resolved = resolvedKey(key);
    // The old texts have to be read before the assignment below replaces them. `this->` is needed
    // because the parameter hides the method of the same name.
    bumpRevisions(this->entry(resolved), entry, resolved);
    m_objectWillChange.send(true);
    m_entries[resolved] = entry;
    AppStoreMetadataEntryUpdated { resolved, entry }.post();
}

void AppStoreMetadataStore::removeEntry(const QString &key)
{
    removeEntry(std::optional<QString>(key));
}

void AppStoreMetadataStore::removeEntry(const std::optional<QString> &key)
{
    const QString resolved = resolvedKey(key);
    bumpRevisions(entry(resolved), {}, resolved);
    m_objectWillChange.send(true);
    // For an absent key this does nothing, yet the change signal and the notification still go
    // out.
    m_entries.erase(resolved);
    AppStoreMetadataEntryUpdated { resolved, {} }.post();
}

QStringList AppStoreMetadataStore::languageKeys() const
{
    QStringList keys;
    for (const auto &[key, entry] : m_entries) {
        if (key != baseKey)
            keys.append(key);
    }
    return keys;
}

int AppStoreMetadataStore::revision(AppStoreMetadataField field, const std::optional<QString> &key) const
{
    const auto found = m_fieldRevisions.find(revisionKey(resolvedKey(key), field));
    return found == m_fieldRevisions.end() ? 0 : found->second;
}

void AppStoreMetadataStore::importText(
    const QString &text, AppStoreMetadataField field, const std::optional<QString> &key, UndoCoordinator &coordinator)
{
    AppStoreMetadataEntry updated = entry(key);
    // Refers into the local copy, so assigning to it changes nothing in the store until setEntry()
    // runs.
    QString &current = updated.*AppStoreMetadataFields::member(field);
    if (current == text)
        return;
    // Captures the text about to be replaced. Going from "A" to "B", undo imports "A" and in doing
    // so registers a step that brings back "B". The store must be owned by a shared_ptr, or
    // weak_from_this() is empty and the step does nothing.
    coordinator.registerUndoStep(
        QCoreApplication::translate("AppStoreMetadataStore", "Import %1").arg(AppStoreMetadataFields::title(field)),
        [store = weak_from_this(), weak = coordinator.weak_from_this(), previous = current, field, key] {
            const auto held = store.lock();
            const auto undo = weak.lock();
            if (held && undo)
                held->importText(previous, field, key, *undo);
        });
    current = text;
    setEntry(updated, key);
}
