#pragma once

#include <QString>
#include <QStringList>

// A language code as the user reads it: the current locale's name for the language,
// every word capitalised, or the code in upper case when the locale has no name for it.
namespace LanguageDisplayName {

[[nodiscard]] QString name(const QString &code);
// As name(), in the locale `localeName` ("en_US").
[[nodiscard]] QString name(const QString &code, const QString &localeName);

// The language list's entries: the locale's whole name for the normalised tag, region
// included ("German (Switzerland)"), as the locale writes it; the normalised tag when the
// locale has no name for it.
[[nodiscard]] QString localizedName(const QString &code, const QString &localeName);
// How every view names a language to the user: localizedName() in the current locale, so
// "pt-BR" reads "Portuguese (Brazil)" and a bare "fr" reads "French". Codes stay in
// file names, requests and logs meant for support.
[[nodiscard]] QString localizedName(const QString &code);
// localizedName() with every word capitalised, or the code in upper case when the locale
// has no name for it: how an agent's tools name a language beside its code, as the
// language list does, so "de-DE" reads "German (Germany)".
[[nodiscard]] QString capitalisedName(const QString &code);
// The locale that localizedName(code) names in: the current one, or English under "C".
[[nodiscard]] QString currentLocaleName();
// Orders by those names as people sort them (case ignored, digits by value), then by the
// codes as given.
[[nodiscard]] bool lessByLocalizedName(const QString &a, const QString &b, const QString &localeName);
// The App Store languages in that order.
[[nodiscard]] QStringList appStoreLanguagesSortedByLocalizedName(const QString &localeName);

} // namespace LanguageDisplayName
