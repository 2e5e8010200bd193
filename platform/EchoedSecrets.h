#pragma once

#include <QByteArray>
#include <QList>

// A server's answer may repeat what it was sent, the credentials included. Before its text
// reaches a message, a log line, an agent or a document, every secret the request carried
// is replaced by bullets.
namespace EchoedSecrets {

// What stands in for a secret.
inline constexpr char mask[] = "\u2022\u2022\u2022\u2022";

// `text` with each non-empty secret and each bearer credential masked; the rest as it was.
[[nodiscard]] QByteArray masked(const QByteArray &text, const QList<QByteArray> &secrets);

// `body` with each non-empty secret masked where it stands, and, when the body is JSON,
// also where its strings spell one in escapes ("\u0065\u0079…" reads "ey…"): such a body
// is written again with those strings masked. A body that holds a secret only in escapes
// but is nested too deeply to write again becomes the mask alone.
[[nodiscard]] QByteArray maskedEverywhere(const QByteArray &body, const QList<QByteArray> &secrets);

} // namespace EchoedSecrets
