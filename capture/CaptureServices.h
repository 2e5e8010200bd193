#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

struct VXTemplate;

// What the capture area reaches that the application supplies. AppServices installs it
// at start-up; a default-constructed value is what runs with nothing installed.
struct CaptureServices {
    // The notification after a screenshot was placed into an artboard. None: not posted.
    std::function<void(const std::optional<QString> &artboardName, const std::optional<QString> &localization)>
        postCaptureComplete;
    // Hands the design catalog's templates, for the starter layout of a new capture, to
    // `done` on the main thread (they are read in the background). None: no templates, so a
    // capture takes the plain road.
    std::function<void(std::function<void(std::vector<VXTemplate>)> done)> templates;

    [[nodiscard]] static const CaptureServices &current();
    // Makes `services` current; returns the ones it replaces.
    static CaptureServices install(CaptureServices services);
    static void reset();
};
