/*
 * Keeps one process-wide set of services, empty until installed. The reference from current()
 * stays valid and shows whichever set is installed later.
 */
#include "canvas/CanvasServices.h"

#include "platform/MainThread.h"

#include <utility>

namespace {
CanvasServices &installed()
{
    static CanvasServices services;
    return services;
}
} // namespace

const CanvasServices &CanvasServices::current()
{
    return installed();
}

CanvasServices CanvasServices::install(CanvasServices services)
{
    GM_ASSERT_MAIN_THREAD();
    return std::exchange(installed(), std::move(services));
}

void CanvasServices::reset()
{
    GM_ASSERT_MAIN_THREAD();
    installed() = {};
}
