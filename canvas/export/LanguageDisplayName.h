#pragma once

#include <QString>

// A language code as the user reads it: the current locale's name for the language,
// every word capitalised, or the code in upper case when the locale has no name for it.
namespace LanguageDisplayName {

[[nodiscard]] QString name(const QString &code);
// As name(), in the locale `localeName` ("en_US").
[[nodiscard]] QString name(const QString &code, const QString &localeName);

} // namespace LanguageDisplayName
