#pragma once

#include "model/package/AppStoreMetadataEntry.h"

#include <QString>
#include <array>
#include <optional>

// The three App Store texts of a language, in the order they are listed and iterated.
enum class AppStoreMetadataField { promotional, description, whatsNew };

namespace AppStoreMetadataFields {

inline constexpr std::array<AppStoreMetadataField, 3> all { AppStoreMetadataField::promotional,
    AppStoreMetadataField::description, AppStoreMetadataField::whatsNew };

// "promotional", "description", "whatsNew".
[[nodiscard]] QString rawValue(AppStoreMetadataField field);
// Only the raw values give a field.
[[nodiscard]] std::optional<AppStoreMetadataField> fromRawValue(const QString &raw);
// 170 for the promotional text, 4000 for the other two (grapheme clusters).
[[nodiscard]] int limit(AppStoreMetadataField field);
// Looked up in the application's strings at every call.
[[nodiscard]] QString title(AppStoreMetadataField field);
[[nodiscard]] QString placeholder(AppStoreMetadataField field);
[[nodiscard]] QString helpText(AppStoreMetadataField field);
// The entry's text of the field.
[[nodiscard]] QString AppStoreMetadataEntry::*member(AppStoreMetadataField field);
[[nodiscard]] inline const QString &text(const AppStoreMetadataEntry &entry, AppStoreMetadataField field)
{
    return entry.*member(field);
}
// The number of user-perceived characters (extended grapheme clusters).
[[nodiscard]] int characterCount(const QString &text);

} // namespace AppStoreMetadataFields
