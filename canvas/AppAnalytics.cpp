#include "canvas/AppAnalytics.h"

namespace {

AppAnalytics::Recorder &installedRecorder()
{
    static AppAnalytics::Recorder recorder;
    return recorder;
}

} // namespace

void AppAnalytics::capture(const QString &event, const Properties &properties)
{
    // A copy, so a recorder may replace itself while it runs.
    const Recorder recorder = installedRecorder();
    if (recorder)
        recorder(event, properties);
}

AppAnalytics::Recorder AppAnalytics::setRecorder(Recorder recorder)
{
    return std::exchange(installedRecorder(), std::move(recorder));
}
