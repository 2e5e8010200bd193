#pragma once

#include <QString>
#include <QStringList>

// `label` when unused, else `label` plus " 2", " 3", ... whichever is first free. Exact comparison.
QString uniqueInstanceLabel(const QString &label, const QStringList &among);
