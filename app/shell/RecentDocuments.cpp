/*
 * Keeps the list in the user defaults alone: note() and remove() read it through paths(), edit
 * that copy and store it whole, with nothing cached in between.
 */
#include "app/shell/RecentDocuments.h"

#include "platform/UserDefaults.h"

#include <QDir>

RecentDocuments::RecentDocuments(UserDefaults &defaults)
    : m_defaults(defaults)
{
}

QStringList RecentDocuments::paths() const
{
    // The file is outside input: anything but absolute paths is ignored.
    QStringList paths;
    for (const QString &path : m_defaults.value(defaultsKey).toStringList()) {
        // The first of two equal paths stays, which is the newer one.
        if (QDir::isAbsolutePath(path) && !paths.contains(path))
            paths.append(path);
    }
    return paths;
}

void RecentDocuments::note(const QString &path)
{
    // Cleaning makes "/a/b/../c" and "/a/c" the same entry.
    const QString cleaned = QDir::cleanPath(path);
    QStringList list = paths();
    list.removeAll(cleaned);
    list.prepend(cleaned);
    // A new path on a full list makes 21 entries, so the oldest goes.
    while (list.size() > capacity)
        list.removeLast();
    store(list);
}

void RecentDocuments::remove(const QString &path)
{
    QStringList list = paths();
    if (list.removeAll(QDir::cleanPath(path)) > 0)
        store(list);
}

void RecentDocuments::clear()
{
    m_defaults.remove(defaultsKey);
}

void RecentDocuments::store(const QStringList &paths)
{
    m_defaults.setValue(defaultsKey, paths);
}
