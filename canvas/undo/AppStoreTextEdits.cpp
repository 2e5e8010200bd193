/*
 * Writes some fields of one language's entry and registers a swap step that holds those fields
 * before and after. Undo and redo both go through write(), with one value or the other.
 */
#include "canvas/undo/AppStoreTextEdits.h"

#include "canvas/ports/AppStoreMetadataStoring.h"
#include "canvas/undo/UndoCoordinator.h"

namespace {

// The fields' texts, and whether the language had an entry at all.
struct Texts {
    bool present = false;
    AppStoreTextEdits::FieldTexts fields;
};

// Only the members named in `fields` are read, in its order, so the result compares directly with
// the texts given. Without an entry each reads as in a default one.
Texts storedTexts(const AppStoreMetadataStoring &store, const QString &key, const AppStoreTextEdits::FieldTexts &fields)
{
    const auto &entries = store.entries();
    const auto it = entries.find(key);
    Texts texts { it != entries.end(), {} };
    const AppStoreMetadataEntry entry = texts.present ? it->second : AppStoreMetadataEntry {};
    for (const auto &[member, text] : fields)
        texts.fields.push_back({ member, entry.*member });
    return texts;
}

void write(AppStoreMetadataStoring &store, const QString &key, const Texts &texts)
{
    const auto &entries = store.entries();
    const auto it = entries.find(key);
    AppStoreMetadataEntry entry = it == entries.end() ? AppStoreMetadataEntry {} : it->second;
    for (const auto &[member, text] : texts.fields)
        entry.*member = text;
    if (!texts.present && entry == AppStoreMetadataEntry {}) {
        if (it != entries.end())
            store.removeEntry(key);
        return;
    }
    if (it == entries.end() || it->second != entry)
        store.setEntry(key, entry);
}

} // namespace

void AppStoreTextEdits::setTexts(const std::shared_ptr<AppStoreMetadataStoring> &store, const QString &key,
    const FieldTexts &texts, const QString &actionName)
{
    if (!store)
        return;
    const Texts before = storedTexts(*store, key, texts);
    // An absent entry does not count as equal, so empty texts still create one.
    if (before.present && before.fields == texts)
        return;
    write(*store, key, Texts { true, texts });
    // Read back, so the step records what the store really holds after the write.
    const Texts after = storedTexts(*store, key, texts);
    if (after.present == before.present && after.fields == before.fields)
        return;
    // Held weakly so that the undo step does not keep the store alive; if it is gone the step
    // reports false.
    const std::weak_ptr<AppStoreMetadataStoring> held = store;
    m_coordinator.registerSwapStep<Texts>(
        actionName, before, after, [held, key](UndoCoordinator &, VXCanvasViewModel &, const Texts &value) {
            const auto target = held.lock();
            if (!target)
                return false;
            write(*target, key, value);
            return true;
        });
}
