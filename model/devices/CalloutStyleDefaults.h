#pragma once

#include "model/devices/VXCallout.h"

#include <optional>

// The user's chosen style for new callouts, kept in the standard user defaults.
class CalloutStyleDefaults
{
public:
    static inline const QString key = QStringLiteral("callouts.defaultStyle");

    // Absent when nothing is stored or the stored data does not decode.
    [[nodiscard]] static std::optional<VXCallout::Style> load();
    static void save(const VXCallout::Style &style);
};
