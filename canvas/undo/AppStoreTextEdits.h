#pragma once

#include "model/package/AppStoreMetadataEntry.h"

#include <QString>
#include <memory>

class AppStoreMetadataStoring;
class UndoCoordinator;

// Undo of one language's App Store texts written as a whole (an agent's "Edit App Store
// Texts"): the step writes back the entry they replaced, or removes it when the language
// had none, and registers the way back.
class AppStoreTextEdits
{
public:
    explicit AppStoreTextEdits(UndoCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
    }

    // `key` as the store keeps it (AppStoreMetadataStoring::resolvedKey). Texts equal to
    // those stored change nothing and register nothing.
    void setEntry(const std::shared_ptr<AppStoreMetadataStoring> &store, const QString &key,
        const AppStoreMetadataEntry &entry, const QString &actionName);

private:
    UndoCoordinator &m_coordinator;
};
