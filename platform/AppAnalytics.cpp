#include "platform/AppAnalytics.h"

#include "platform/PlatformServices.h"

void AppAnalytics::capture(const QString &event, const Properties &properties)
{
    // A copy, so a recorder may install other services while it runs.
    const Recorder recorder = PlatformServices::current().analyticsRecorder;
    if (recorder)
        recorder(event, properties);
}
