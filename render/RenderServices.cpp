/*
 * Holds the one process-wide RenderServices value. current returns a reference to it, so a later
 * install or reset changes what an earlier caller sees.
 */
#include "render/RenderServices.h"

#include "platform/MainThread.h"

#include <utility>

namespace {
RenderServices &installed()
{
    static RenderServices services;
    return services;
}
} // namespace

const RenderServices &RenderServices::current()
{
    return installed();
}

RenderServices RenderServices::install(RenderServices services)
{
    GM_ASSERT_MAIN_THREAD();
    return std::exchange(installed(), std::move(services));
}

void RenderServices::reset()
{
    GM_ASSERT_MAIN_THREAD();
    installed() = {};
}
