#include "canvas/export/LanguageDisplayName.h"

#include <QLocale>
#include <unicode/uloc.h>

namespace LanguageDisplayName {

namespace {

QString capitalisedWords(const QString &text)
{
    QString result = text.toLower();
    bool startOfWord = true;
    for (QChar &c : result) {
        if (c.isLetter()) {
            if (startOfWord)
                c = c.toUpper();
            startOfWord = false;
        } else {
            startOfWord = c.isSpace();
        }
    }
    return result;
}

} // namespace

QString name(const QString &code)
{
    return name(code, QLocale().name());
}

QString name(const QString &code, const QString &localeName)
{
    const QByteArray icuCode = code.toUtf8().replace('-', '_');
    const QByteArray display = localeName.toUtf8();
    UChar buffer[256];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_getDisplayLanguage(icuCode.constData(), display.constData(), buffer, 256, &status);
    const QString language = code.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0);
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0)
        return code.toUpper();
    const QString found = QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), length);
    // ICU answers with the code itself when it knows no name.
    if (found.compare(language, Qt::CaseInsensitive) == 0)
        return code.toUpper();
    return capitalisedWords(found);
}

} // namespace LanguageDisplayName
