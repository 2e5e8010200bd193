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
    // The compiled design catalog's templates, for the starter layout of a new capture.
    // None: no templates, so a capture takes the plain road.
    std::function<std::vector<VXTemplate>()> templates;

    [[nodiscard]] static const CaptureServices &current();
    // Makes `services` current; returns the ones it replaces.
    static CaptureServices install(CaptureServices services);
    static void reset();
};
