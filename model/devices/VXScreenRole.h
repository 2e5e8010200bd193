#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// Which display of a device a screenshot or a callout belongs to.
enum class VXScreenRole { primary, cover };

[[nodiscard]] QString toString(VXScreenRole role);
// Only the exact string forms ("primary", "cover") are accepted.
[[nodiscard]] std::optional<VXScreenRole> screenRoleFromString(QStringView text);
[[nodiscard]] const std::array<VXScreenRole, 2> &allScreenRoles();
[[nodiscard]] size_t qHash(VXScreenRole role, size_t seed = 0);

// JSON holds the string form; any other string fails the decoding with JsonDecodingError.
void to_json(nlohmann::json &json, VXScreenRole role);
void from_json(const nlohmann::json &json, VXScreenRole &role);
