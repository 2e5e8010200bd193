#pragma once

#include "model/package/AppStoreMetadataEntry.h"

#include <QString>
#include <memory>
#include <utility>
#include <vector>

class AppStoreMetadataStoring;
class UndoCoordinator;

// Undo of some of one language's App Store texts (an agent's "Edit App Store Texts", a
// translation's answer): only the fields given are written, so what another field holds,
// typing not yet a step among it, stays out of the step. The undo writes back those
// fields, and removes the entry when the language had none and nothing else came into it.
class AppStoreTextEdits
{
public:
    using FieldTexts = std::vector<std::pair<QString AppStoreMetadataEntry::*, QString>>;

    explicit AppStoreTextEdits(UndoCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
    }

    // `key` as the store keeps it (AppStoreMetadataStoring::resolvedKey). Texts equal to
    // those stored change nothing and register nothing.
    void setTexts(const std::shared_ptr<AppStoreMetadataStoring> &store, const QString &key, const FieldTexts &texts,
        const QString &actionName);

private:
    UndoCoordinator &m_coordinator;
};
