#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The saved form of a location the user granted: versioned JSON holding its canonical
// path. The desktop has no security scopes, so a bookmark resolves while the location
// exists, at the place its path leads to now, and it is stale when that is no longer the
// saved place (a relinked folder).
namespace SecurityScopedBookmark {

// None when the location does not exist.
[[nodiscard]] std::optional<QByteArray> create(const QString &path);

struct Resolved {
    QString path;
    bool isStale = false;
};
// None, with the reason, when the data is no bookmark or its location is gone.
[[nodiscard]] std::optional<Resolved> resolve(const QByteArray &data, QString *error = nullptr);

} // namespace SecurityScopedBookmark
