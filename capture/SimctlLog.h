#pragma once

#include <QString>
#include <functional>

// The simulator control's diagnostic lines: one line per event in the log (standard
// error: standard output is the automation script's channel), never shown to the user.
// Tests may listen in; the listener is called on the writing thread.
namespace SimctlLog {

void write(const QString &line);

// Replaces the listener (none: only standard output); returns the one it replaces.
std::function<void(const QString &)> setListener(std::function<void(const QString &)> listener);

} // namespace SimctlLog
