#pragma once

#include "model/package/AppStoreMetadataEntry.h"
#include "platform/Subject.h"

#include <QString>
#include <map>
#include <memory>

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
    // Stores one language's texts under the key as given, replacing what it held.
    virtual void setEntry(const QString &key, const AppStoreMetadataEntry &entry) = 0;
    // Fires before every change of the texts.
    [[nodiscard]] virtual Subject<bool> &objectWillChange() = 0;

    // A store as a document creates it: no texts, no fetch source, no revisions. The
    // installed one, else the basic store.
    [[nodiscard]] static std::shared_ptr<AppStoreMetadataStoring> make();

protected:
    AppStoreMetadataStoring() = default;
};
