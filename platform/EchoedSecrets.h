#pragma once

#include <QByteArray>
#include <QList>

// A server's answer may repeat what it was sent, the credentials included. Before its text
// reaches a message, a log line or an agent, every secret the request carried and whatever
// follows a "Bearer" is replaced by bullets.
namespace EchoedSecrets {

// What stands in for a secret.
inline constexpr char mask[] = "\u2022\u2022\u2022\u2022";

// `text` with each non-empty secret and each bearer credential masked; the rest as it was.
[[nodiscard]] QByteArray masked(const QByteArray &text, const QList<QByteArray> &secrets);

} // namespace EchoedSecrets
