/*
 * Keeps the single process-wide set of capture services; install() swaps it and returns the
 * previous set, which a caller can install again to restore it.
 */
#include "capture/CaptureServices.h"

#include "model/templates/VXTemplate.h"

namespace {
CaptureServices &currentCaptureServices()
{
    static CaptureServices services;
    return services;
}
} // namespace

const CaptureServices &CaptureServices::current()
{
    return currentCaptureServices();
}

CaptureServices CaptureServices::install(CaptureServices services)
{
    return std::exchange(currentCaptureServices(), std::move(services));
}

void CaptureServices::reset()
{
    currentCaptureServices() = {};
}
