/*
 * Creates metadata stores, looking up the factory on each call, so one installed later serves only
 * stores made afterwards.
 */
#include "canvas/AppStoreMetadataStoring.h"

#include "canvas/BasicAppStoreMetadataStore.h"
#include "canvas/CanvasServices.h"

std::shared_ptr<AppStoreMetadataStoring> AppStoreMetadataStoring::make()
{
    if (const auto factory = CanvasServices::current().makeAppStoreMetadataStore)
        return factory();
    return std::make_shared<BasicAppStoreMetadataStore>();
}
