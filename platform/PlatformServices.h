#pragma once

#include "platform/AppAnalytics.h"

// What the platform layer reaches that the application supplies. AppServices installs
// it at start-up; a default-constructed value is what runs with nothing installed.
struct PlatformServices {
    // None: analytics events are dropped.
    AppAnalytics::Recorder analyticsRecorder;

    [[nodiscard]] static const PlatformServices &current();
    // Makes `services` current; returns the ones it replaces.
    static PlatformServices install(PlatformServices services);
    // Back to the defaults.
    static void reset();
};
