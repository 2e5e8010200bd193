#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

// The inspector's tabs, in order.
enum class VXDetailSection { basics, transform, appearance, text, images, shapes, exportSection };

namespace VXDetailSections {
// All seven sections in declaration order.
[[nodiscard]] const QList<VXDetailSection> &allCases();
// The base artboard inspector's tabs: every section but export.
[[nodiscard]] const QList<VXDetailSection> &artboardTabs();
// A language variant inspector's tabs: the base artboard's but Basics.
[[nodiscard]] const QList<VXDetailSection> &variantTabs();
// The section's identity ("Devices" for transform, "Appearance" for appearance).
[[nodiscard]] QString rawValue(VXDetailSection section);
// Exactly the seven raw values, case-sensitive; anything else is no section.
[[nodiscard]] std::optional<VXDetailSection> fromRawValue(QStringView rawValue);
// What tabs, headers and the shortcut list show ("Background" for appearance).
[[nodiscard]] QString title(VXDetailSection section);
// The symbol of the tab button and the section header.
[[nodiscard]] QString symbolName(VXDetailSection section);
} // namespace VXDetailSections
