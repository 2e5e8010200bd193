#include "canvas/AppStoreMetadataStoring.h"

#include "canvas/BasicAppStoreMetadataStore.h"

namespace {

AppStoreMetadataStoring::Factory &installedFactory()
{
    static AppStoreMetadataStoring::Factory factory;
    return factory;
}

} // namespace

std::shared_ptr<AppStoreMetadataStoring> AppStoreMetadataStoring::make()
{
    if (const Factory &factory = installedFactory())
        return factory();
    return std::make_shared<BasicAppStoreMetadataStore>();
}

AppStoreMetadataStoring::Factory AppStoreMetadataStoring::setFactory(Factory factory)
{
    return std::exchange(installedFactory(), std::move(factory));
}
