#pragma once

#include "canvas/ports/AppStoreMetadataStoring.h"

// The texts alone, for documents opened before the App Store area provides its store.
class BasicAppStoreMetadataStore : public AppStoreMetadataStoring
{
public:
    [[nodiscard]] const Entries &entries() const override { return m_entries; }
    void replaceAll(const Entries &entries) override;
    // One text change, as an editor makes it.
    void setEntry(const QString &key, const AppStoreMetadataEntry &entry) override;
    void removeEntry(const QString &key) override;
    [[nodiscard]] Subject<bool> &objectWillChange() override { return m_objectWillChange; }

private:
    Entries m_entries;
    Subject<bool> m_objectWillChange;
};
