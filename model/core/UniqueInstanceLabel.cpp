/*
 * Tries suffixes upward from 2 until one is free; the list is finite, so the loop ends.
 */
#include "model/core/UniqueInstanceLabel.h"

QString uniqueInstanceLabel(const QString &label, const QStringList &among)
{
    if (!among.contains(label))
        return label;
    for (qint64 n = 2;; ++n) {
        QString candidate = label + QLatin1Char(' ') + QString::number(n);
        if (!among.contains(candidate))
            return candidate;
    }
}
