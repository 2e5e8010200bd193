/*
 * Walks both names in step, comparing one run of digits or of other text at a time until a run
 * differs or a name ends.
 */
#include "capture/CaptureNaturalOrder.h"

int captureNaturalCompare(const QString &a, const QString &b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            QString da = a.mid(i, ei - i), db = b.mid(j, ej - j);
            while (da.size() > 1 && da.front() == QLatin1Char('0'))
                da.remove(0, 1);
            while (db.size() > 1 && db.front() == QLatin1Char('0'))
                db.remove(0, 1);
            // Without leading zeros the longer number is larger, so no conversion can overflow:
            // "007" becomes "7", one digit against the two of "10".
            if (da.size() != db.size())
                return da.size() < db.size() ? -1 : 1;
            if (const int c = da.compare(db); c != 0)
                return c;
            i = ei;
            j = ej;
            continue;
        }
        qsizetype ei = i, ej = j;
        while (ei < a.size() && !a[ei].isDigit())
            ++ei;
        while (ej < b.size() && !b[ej].isDigit())
            ++ej;
        if (const int c = QString::localeAwareCompare(a.mid(i, ei - i).toCaseFolded(), b.mid(j, ej - j).toCaseFolded());
            c != 0)
            return c;
        i = ei;
        j = ej;
    }
    // The name with text left sorts later; "a01" and "a1" both end and give 0.
    return (i < a.size()) - (j < b.size());
}
