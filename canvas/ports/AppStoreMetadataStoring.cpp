/*
 * Chooses the store a new document gets and looks up texts by language key, with the base entry as
 * the fallback for a blank key.
 */
#include "canvas/ports/AppStoreMetadataStoring.h"

#include "canvas/BasicAppStoreMetadataStore.h"
#include "canvas/CanvasServices.h"

std::shared_ptr<AppStoreMetadataStoring> AppStoreMetadataStoring::make()
{
    if (const auto factory = CanvasServices::current().makeAppStoreMetadataStore)
        return factory();
    return std::make_shared<BasicAppStoreMetadataStore>();
}

QString AppStoreMetadataStoring::resolvedKey(const std::optional<QString> &key)
{
    // Trimming serves only this test: "  " becomes the base key, while " de " keeps its spaces.
    if (!key || key->trimmed().isEmpty())
        return baseKey;
    return *key;
}

// Returns a copy, so changing it leaves the store as it was.
AppStoreMetadataEntry AppStoreMetadataStoring::entry(const std::optional<QString> &key) const
{
    const auto &held = entries();
    const auto found = held.find(resolvedKey(key));
    return found == held.end() ? AppStoreMetadataEntry {} : found->second;
}
