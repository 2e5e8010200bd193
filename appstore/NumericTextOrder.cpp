/*
 * Walks both texts with one index each, since digit runs of equal value can differ in length, and
 * stops at the first difference.
 */
#include "appstore/NumericTextOrder.h"

int compareNumerically(const QString &a, const QString &b, Qt::CaseSensitivity caseSensitivity)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype iEnd = i;
            qsizetype jEnd = j;
            while (iEnd < a.size() && a[iEnd].isDigit())
                ++iEnd;
            while (jEnd < b.size() && b[jEnd].isDigit())
                ++jEnd;
            QString left = a.mid(i, iEnd - i);
            QString right = b.mid(j, jEnd - j);
            // Leading zeros carry no value, so "007" becomes "7" and compares equal to it; the
            // last digit stays, so "000" becomes "0".
            while (left.size() > 1 && left.front() == QLatin1Char('0'))
                left.remove(0, 1);
            while (right.size() > 1 && right.front() == QLatin1Char('0'))
                right.remove(0, 1);
            // Without leading zeros the longer run is the larger number, so nothing is converted
            // and no length overflows.
            if (left.size() != right.size())
                return left.size() < right.size() ? -1 : 1;
            if (const int order = left.compare(right); order != 0)
                return order;
            i = iEnd;
            j = jEnd;
            continue;
        }
        if (const int order = QString::compare(a.mid(i, 1), b.mid(j, 1), caseSensitivity); order != 0)
            return order;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}
