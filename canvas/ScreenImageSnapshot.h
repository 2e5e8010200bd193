#pragma once

#include "model/devices/VXScreenRole.h"

#include <QUrl>
#include <QUuid>
#include <optional>

// The image one display showed at one moment; lists of them make bulk screen-image
// changes undoable.
struct ScreenImageSnapshot {
    QUuid artboardID;
    QUuid modelID;
    // Absent when the display shows no image.
    std::optional<QUrl> url;
    VXScreenRole role = VXScreenRole::primary;

    friend bool operator==(const ScreenImageSnapshot &, const ScreenImageSnapshot &) = default;
};
