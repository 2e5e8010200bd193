#pragma once

#include "appstore/metadata/AppStoreMetadataField.h"
#include "canvas/ports/AppStoreMetadataStoring.h"

#include <QString>
#include <map>
#include <memory>
#include <optional>

class UndoCoordinator;

// The document's App Store texts with what the editors and the import need beside them:
// a change counter per language and field, and the App Store Connect app and platform of
// the last applied import. Both live only in memory. Main thread only.
class AppStoreMetadataStore final : public AppStoreMetadataStoring,
                                    public std::enable_shared_from_this<AppStoreMetadataStore>
{
public:
    struct FetchSource {
        QString appID;
        QString platform;
        int credentialsRevision = 0;
        friend bool operator==(const FetchSource &, const FetchSource &) = default;
    };

    [[nodiscard]] const Entries &entries() const override { return m_entries; }
    // The document-open load: counts the changes over every key and forgets the fetch source.
    void replaceAll(const Entries &entries) override;
    // Counts the changed fields, stores the entry (also when nothing changed) and posts
    // "AppStoreMetadataEntryUpdated".
    void setEntry(const QString &key, const AppStoreMetadataEntry &entry) override;
    void setEntry(const AppStoreMetadataEntry &entry, const std::optional<QString> &key);
    // Counts every field that was not empty and posts the empty entry.
    void removeEntry(const QString &key) override;
    void removeEntry(const std::optional<QString> &key);
    [[nodiscard]] Subject<bool> &objectWillChange() override { return m_objectWillChange; }

    // The keys other than the base key, in no particular order.
    [[nodiscard]] QStringList languageKeys() const;
    // 0 for a field that never changed.
    [[nodiscard]] int revision(AppStoreMetadataField field, const std::optional<QString> &key) const;

    // Replaces one field as one document step named "Import " and the field's title,
    // through the window's undo front end; undo and redo run back through here. The same
    // text registers nothing. The step holds the front end weakly.
    void importText(const QString &text, AppStoreMetadataField field, const std::optional<QString> &key,
        UndoCoordinator &coordinator);

    [[nodiscard]] const std::optional<FetchSource> &fetchSource() const { return m_fetchSource; }
    void setFetchSource(std::optional<FetchSource> source) { m_fetchSource = std::move(source); }

private:
    void bumpRevisions(const AppStoreMetadataEntry &from, const AppStoreMetadataEntry &to, const QString &key);
    [[nodiscard]] static QString revisionKey(const QString &key, AppStoreMetadataField field);

    Entries m_entries;
    std::optional<FetchSource> m_fetchSource;
    std::map<QString, int> m_fieldRevisions;
    Subject<bool> m_objectWillChange;
};
