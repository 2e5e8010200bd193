/*
 * Writes a set of field texts into one language's entry and registers an undo step that calls the
 * same write with the former texts, so undo and redo run one path with the values swapped.
 */
#include "appstore/metadata/MetadataTextSteps.h"

#include "appstore/metadata/AppStoreMetadataStore.h"
#include "canvas/undo/UndoCoordinator.h"

namespace MetadataTextSteps {

void write(const std::shared_ptr<AppStoreMetadataStore> &store, const std::weak_ptr<UndoCoordinator> &coordinator,
    const QString &code, const FieldTexts &texts, const QString &actionName)
{
    AppStoreMetadataEntry entry = store->entry(code);
    FieldTexts previous;
    for (const auto &[field, text] : texts) {
        QString &stored = entry.*AppStoreMetadataFields::member(field);
        // The old text is copied before the next line replaces it through the same reference.
        previous.push_back({ field, stored });
        stored = text;
    }
    store->setEntry(entry, code);
    recordWritten(store, coordinator, code, std::move(previous), actionName);
}

void recordWritten(const std::shared_ptr<AppStoreMetadataStore> &store,
    const std::weak_ptr<UndoCoordinator> &coordinator, const QString &code, FieldTexts previous,
    const QString &actionName)
{
    const auto undo = coordinator.lock();
    if (!undo)
        return;
    // The closure holds the store weakly: a step run after the store is gone does nothing.
    undo->registerUndoStep(
        actionName, [held = std::weak_ptr(store), coordinator, code, previous = std::move(previous), actionName] {
            if (const auto target = held.lock())
                write(target, coordinator, code, previous, actionName);
        });
}

} // namespace MetadataTextSteps
