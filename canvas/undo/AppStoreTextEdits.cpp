#include "canvas/undo/AppStoreTextEdits.h"

#include "canvas/ports/AppStoreMetadataStoring.h"
#include "canvas/undo/UndoCoordinator.h"

#include <optional>

namespace {

std::optional<AppStoreMetadataEntry> storedEntry(const AppStoreMetadataStoring &store, const QString &key)
{
    const auto &entries = store.entries();
    const auto it = entries.find(key);
    return it == entries.end() ? std::nullopt : std::optional(it->second);
}

void write(AppStoreMetadataStoring &store, const QString &key, const std::optional<AppStoreMetadataEntry> &entry)
{
    if (entry)
        store.setEntry(key, *entry);
    else
        store.removeEntry(key);
}

} // namespace

void AppStoreTextEdits::setEntry(const std::shared_ptr<AppStoreMetadataStoring> &store, const QString &key,
    const AppStoreMetadataEntry &entry, const QString &actionName)
{
    if (!store)
        return;
    const auto before = storedEntry(*store, key);
    if (before == entry)
        return;
    store->setEntry(key, entry);
    using Entry = std::optional<AppStoreMetadataEntry>;
    const std::weak_ptr<AppStoreMetadataStoring> held = store;
    m_coordinator.registerSwapStep<Entry>(actionName, before, storedEntry(*store, key),
        [held, key](UndoCoordinator &, VXCanvasViewModel &, const Entry &value) {
            const auto target = held.lock();
            if (!target)
                return false;
            write(*target, key, value);
            return true;
        });
}
