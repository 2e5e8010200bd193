/*
 * Turns a path into compact JSON and back, checking on both ways that the location exists. Both
 * ways use the canonical path, so links are followed when saving and again when resolving.
 */
#include "canvas/SecurityScopedBookmark.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
constexpr int bookmarkVersion = 1;
}

std::optional<QByteArray> SecurityScopedBookmark::create(const QString &path)
{
    // Empty when nothing exists at the path.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return std::nullopt;
    return QJsonDocument(
        QJsonObject { { QStringLiteral("version"), bookmarkVersion }, { QStringLiteral("path"), canonical } })
        .toJson(QJsonDocument::Compact);
}

std::optional<SecurityScopedBookmark::Resolved> SecurityScopedBookmark::resolve(const QByteArray &data, QString *error)
{
    auto fail = [&](const QString &why) -> std::optional<Resolved> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return fail(QStringLiteral("The bookmark data is corrupted."));
    const QJsonObject o = doc.object();
    const QString path = o.value(QStringLiteral("path")).toString();
    // A missing or non-numeric version reads as 0, which differs from 1 and is rejected like a
    // missing path.
    if (o.value(QStringLiteral("version")).toInt() != bookmarkVersion || path.isEmpty())
        return fail(QStringLiteral("The bookmark data is corrupted."));
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return fail(QStringLiteral("The file “%1” couldn’t be opened because there is no such file.").arg(path));
    // If /shots was saved and is now a link to /new/shots, this returns /new/shots marked stale.
    return Resolved { canonical, canonical != path };
}
