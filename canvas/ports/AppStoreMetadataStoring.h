#pragma once

#include "model/package/AppStoreMetadataEntry.h"
#include "platform/Subject.h"

#include <QString>
#include <map>
#include <memory>
#include <optional>

// A document's App Store texts per language ("__BASE__" for the base language),
// saved as the document's "metadata". The App Store area supplies the full store through
// CanvasServices; BasicAppStoreMetadataStore keeps the texts until it is installed.
class AppStoreMetadataStoring
{
public:
    using Entries = std::map<QString, AppStoreMetadataEntry>;

    static inline const QString baseKey = QStringLiteral("__BASE__");

    virtual ~AppStoreMetadataStoring() = default;

    [[nodiscard]] virtual const Entries &entries() const = 0;
    // Makes `entries` the store's texts; an empty map empties the store.
    virtual void replaceAll(const Entries &entries) = 0;
    // Stores one language's texts under the key, replacing what it held. The full store
    // resolves the key first (resolvedKey); the basic one takes it as given.
    virtual void setEntry(const QString &key, const AppStoreMetadataEntry &entry) = 0;
    // Removes one language's texts; a missing key changes nothing but still tells observers.
    virtual void removeEntry(const QString &key) = 0;
    // Fires before every change of the texts.
    [[nodiscard]] virtual Subject<bool> &objectWillChange() = 0;

    // An absent key, or one of white space alone, addresses the base entry; any other
    // key is used unchanged (not trimmed).
    [[nodiscard]] static QString resolvedKey(const std::optional<QString> &key);
    // The stored entry of the resolved key, or the empty entry; reading creates nothing.
    // The publish run and the agent tools read the texts to upload through here.
    [[nodiscard]] AppStoreMetadataEntry entry(const std::optional<QString> &key) const;

    // A store as a document creates it: no texts, no fetch source, no revisions. The
    // installed one, else the basic store.
    [[nodiscard]] static std::shared_ptr<AppStoreMetadataStoring> make();

protected:
    AppStoreMetadataStoring() = default;
};
