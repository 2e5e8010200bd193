#pragma once

#include <QString>

// Access to a location the user granted. The desktop has no sandbox, so access is only
// counted per path: every start that succeeds must be matched by one stop, and tests can
// see that nothing is left running. Thread-safe.
namespace SecurityScopedAccess {

// Fails only for an empty path (no location was granted).
[[nodiscard]] bool start(const QString &path);
void stop(const QString &path);
// Starts that have not been stopped yet, for one path or (empty path) for all.
[[nodiscard]] int runningCount(const QString &path = {});

// Starts on construction and stops on destruction when the start succeeded.
class Scope
{
public:
    explicit Scope(QString path);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
    [[nodiscard]] bool started() const { return m_started; }

private:
    QString m_path;
    bool m_started = false;
};

} // namespace SecurityScopedAccess
