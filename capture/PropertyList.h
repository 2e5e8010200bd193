#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

// Property lists as the simulator writes them: XML and binary through libplist, and the
// old OpenStep text that "simctl listapps" prints. Dictionaries read as QVariantMap,
// arrays as QVariantList, strings as QString, data as QByteArray, integers as qint64.
namespace PropertyList {

// Any of the three formats; none (and `error` filled) when the bytes are none of them.
[[nodiscard]] std::optional<QVariant> parse(const QByteArray &bytes, QString *error = nullptr);
// The OpenStep text form only.
[[nodiscard]] std::optional<QVariant> parseOpenStep(const QByteArray &bytes, QString *error = nullptr);
// A file of any format; none when it cannot be read or parsed.
[[nodiscard]] std::optional<QVariant> readFile(const QString &path);

} // namespace PropertyList
