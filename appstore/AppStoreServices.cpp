/*
 * Keeps one process-wide value and hands it out by reference, so a caller still holding the result
 * of current() sees what a later install() or reset() puts there.
 */
#include "appstore/AppStoreServices.h"

#include "platform/MainThread.h"

#include <utility>

namespace {

AppStoreServices &installedAppStoreServices()
{
    static AppStoreServices services;
    return services;
}

} // namespace

const AppStoreServices &AppStoreServices::current()
{
    return installedAppStoreServices();
}

AppStoreServices AppStoreServices::install(AppStoreServices services)
{
    GM_ASSERT_MAIN_THREAD();
    return std::exchange(installedAppStoreServices(), std::move(services));
}

void AppStoreServices::reset()
{
    GM_ASSERT_MAIN_THREAD();
    installedAppStoreServices() = {};
}
