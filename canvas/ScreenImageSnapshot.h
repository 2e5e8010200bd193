#pragma once

#include "model/devices/VXCallout.h"
#include "model/devices/VXScreenRole.h"

#include <QUrl>
#include <QUuid>
#include <optional>
#include <vector>

// The image one display showed at one moment; lists of them make bulk screen-image
// changes undoable.
struct ScreenImageSnapshot {
    QUuid artboardID;
    QUuid modelID;
    // Absent when the display shows no image.
    std::optional<QUrl> url;
    VXScreenRole role = VXScreenRole::primary;
    // The device's callouts then, crops and all, so that going back to this image shows
    // them again rather than crops made anew; absent when they were not kept.
    std::optional<std::vector<VXCallout>> callouts {};

    friend bool operator==(const ScreenImageSnapshot &, const ScreenImageSnapshot &) = default;
};
