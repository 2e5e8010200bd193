#pragma once

#include <QString>
#include <QStringList>

class UserDefaults;

// The recently opened document packages, newest first, kept in the standard user
// defaults so that the welcome window can list them in a later run.
class RecentDocuments
{
public:
    static inline const QString defaultsKey = QStringLiteral("RecentDocumentPaths");
    // How many paths are remembered; the welcome window shows fewer.
    static constexpr int capacity = 20;

    explicit RecentDocuments(UserDefaults &defaults);

    [[nodiscard]] QStringList paths() const;
    // Moves `path` to the front (adding it when new), dropping the oldest beyond capacity.
    void note(const QString &path);
    void remove(const QString &path);
    void clear();

private:
    void store(const QStringList &paths);

    UserDefaults &m_defaults;
};
