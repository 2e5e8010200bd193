#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// How a language code reads to the user.
//
// localizedName() is the one name for texts of our own: log lines, progress and outcome
// lines, our own alerts and questions. A text whose words are fixed elsewhere names its
// language by one of the rules below, each a function of its own, and never by
// localizedName(): the two read differently on purpose ("German" against "German (Germany)").
namespace LanguageDisplayName {

// The current locale's whole name for the normalised tag, region included ("German
// (Switzerland)", "Portuguese (Brazil)", a bare "fr" reads "French"), as the locale writes
// it; the normalised tag when the locale has no name for it. Codes stay in file names,
// requests and logs meant for support.
[[nodiscard]] QString localizedName(const QString &code);
// As localizedName(), in the locale `localeName` ("en_US").
[[nodiscard]] QString localizedName(const QString &code, const QString &localeName);

// The current locale's name for the language of `code` alone ("German" for "de-DE",
// "allemand" in French), as the locale writes it; none when it has no name for it.
[[nodiscard]] std::optional<QString> languageName(const QString &code);
// languageName() with every word capitalised, or the code in upper case when the locale
// has no name for it: "German" for "de-DE", "XX-YY" for "xx-YY". The display name of a
// code in the agent's listings, the publish run and sheet, translation alerts and previews.
[[nodiscard]] QString capitalisedLanguageName(const QString &code);
// capitalisedLanguageName(), unless another of `others` has the same name ("pt-BR" beside
// "pt-PT"): then its whole name, region included, with a capital ("Portuguese (Brazil)"),
// so that two languages never read as one.
[[nodiscard]] QString capitalisedLanguageName(const QString &code, const QStringList &others);
// A language row's title: the capitalised name of the normalised code's language subtag
// and, in brackets, the subtags after it in lower case, or the language subtag alone:
// "French (fr)", "Portuguese (br)", "Chinese (hans)", "XX (yy)".
[[nodiscard]] QString languageWithSubtags(const QString &code);
// The capitalised language name and the whole code in lower case in brackets:
// "French (fr)", "Portuguese (pt-br)", "QQX (qqx)".
[[nodiscard]] QString languageWithCode(const QString &code);

// The locale that the names above are in: the current one, or English under "C".
[[nodiscard]] QString currentLocaleName();
// Orders by localizedName() as people sort them (case ignored, digits by value), then by
// the codes as given.
[[nodiscard]] bool lessByLocalizedName(const QString &a, const QString &b, const QString &localeName);
// The App Store languages in that order.
[[nodiscard]] QStringList appStoreLanguagesSortedByLocalizedName(const QString &localeName);

} // namespace LanguageDisplayName
