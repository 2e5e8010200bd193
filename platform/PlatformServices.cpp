/*
 * Keeps one process-wide set of services in a function-local static, built on first use and shared
 * by reading, installing and resetting.
 */
#include "platform/PlatformServices.h"

#include <utility>

namespace {
PlatformServices &installed()
{
    static PlatformServices services;
    return services;
}
} // namespace

const PlatformServices &PlatformServices::current()
{
    return installed();
}

PlatformServices PlatformServices::install(PlatformServices services)
{
    return std::exchange(installed(), std::move(services));
}

void PlatformServices::reset()
{
    installed() = {};
}
