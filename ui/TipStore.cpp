/*
 * Keeps the closed tips as one string list under a single user defaults key, read again on each
 * call, so this class holds no copy that could go stale.
 */
#include "ui/TipStore.h"

#include "platform/UserDefaults.h"

#include <QStringList>

namespace {
const QString closedTipsKey = QStringLiteral("tipkit.closedTips");
}

TipStore::TipStore(UserDefaults &defaults)
    : m_defaults(defaults)
{
}

bool TipStore::isInvalidated(const QString &tipID) const
{
    return m_defaults.value(closedTipsKey).toStringList().contains(tipID);
}

void TipStore::invalidate(const QString &tipID)
{
    QStringList closed = m_defaults.value(closedTipsKey).toStringList();
    // A tip closed twice is stored once, and the second close writes nothing.
    if (closed.contains(tipID))
        return;
    closed.append(tipID);
    m_defaults.setValue(closedTipsKey, closed);
}

bool TipStore::reset()
{
    m_defaults.remove(closedTipsKey);
    return !m_defaults.contains(closedTipsKey);
}

void TipStore::applyPendingReset()
{
    if (!m_defaults.boolValue(pendingResetKey))
        return;
    if (reset())
        m_defaults.remove(pendingResetKey);
}
