/*
 * Brings colour text into one spelling, so that colours can be compared as plain strings.
 */
#include "backgrounds/DynamicBackgroundColorRow.h"

std::optional<QString> DynamicBackgroundColorRow::normalizedHex(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    const QString trimmed = value->trimmed();
    if (!trimmed.startsWith(u'#'))
        return std::nullopt;
    QString digits = trimmed.mid(1).toUpper();
    for (const QChar c : digits) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return std::nullopt;
    }
    // “#1af” becomes “#11AAFF” by doubling each digit. A lone “#” passes the loop above and is
    // refused here for its length.
    if (digits.size() == 3)
        digits = QString(digits[0]).repeated(2) + QString(digits[1]).repeated(2) + QString(digits[2]).repeated(2);
    else if (digits.size() != 6)
        return std::nullopt;
    return u'#' + digits;
}
