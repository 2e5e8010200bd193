#pragma once

#include "app/WhatsNewPopover.h"

#include <optional>

// The feature the What's New button offers, or none.
namespace FeatureAnnouncement {
[[nodiscard]] const std::optional<WhatsNewPopover::Announcement> &current();
}
