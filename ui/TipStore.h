#pragma once

#include <QString>

class UserDefaults;

// Remembers which inline tips the user closed, by tip identifier, in the user defaults,
// until a reset clears them all. The Settings window asks for a reset by setting
// "tipkit.pendingReset"; the next launch applies it.
class TipStore
{
public:
    explicit TipStore(UserDefaults &defaults);

    [[nodiscard]] bool isInvalidated(const QString &tipID) const;
    // The close button: the tip stays hidden across launches.
    void invalidate(const QString &tipID);
    // Clears every closed tip. False when the store could not be written.
    bool reset();

    // Once at launch, before any tip shows: resets when "tipkit.pendingReset" is true and
    // removes the flag only after a successful reset, so a failed one is tried again.
    void applyPendingReset();

    static inline const QString pendingResetKey = QStringLiteral("tipkit.pendingReset");

private:
    UserDefaults &m_defaults;
};
