#pragma once

#include "model/core/StoredRecord.h"

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

// Which display of a device a screenshot or a callout belongs to.
enum class VXScreenRole { primary, cover };

[[nodiscard]] QString toString(VXScreenRole role);
// Only the exact string forms ("primary", "cover") are accepted.
[[nodiscard]] std::optional<VXScreenRole> screenRoleFromString(QStringView text);
[[nodiscard]] const std::array<VXScreenRole, 2> &allScreenRoles();
[[nodiscard]] size_t qHash(VXScreenRole role, size_t seed = 0);

// JSON holds the string form; any other string fails the decoding with JsonDecodingError.
template <> struct StoredNames<VXScreenRole> {
    static constexpr const char *typeName = "VXScreenRole";
    static constexpr const char *notAString = "Expected to decode String for VXScreenRole";
    static constexpr const char *key = "";
    static std::optional<VXScreenRole> parse(const QString &text) { return screenRoleFromString(text); }
};
