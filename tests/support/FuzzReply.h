#pragma once

// A network reply as a fuzz input, fed through the size cap both network sessions use,
// so the fuzz programs reach the cap as well as the parser behind it. An input that
// starts with a zero byte is a framed reply:
//
//   byte 0      0
//   bytes 1-3   the declared Content-Length, big-endian; FF FF FF declares none
//   bytes 4-7   the sizes of the chunks the body arrives in, cycled: 1 + 32 × byte
//   the rest    the body
//
// Any other input is a bare body, for the parser alone. The cap is small, so inputs of a
// fuzz run's 64 KiB cross it in every way.

#include "platform/gui/ReplySizeLimit.h"
#include "tests/support/FuzzTarget.h"

#include <QByteArray>
#include <algorithm>
#include <optional>

namespace FuzzReply {

inline constexpr qint64 capBytes = 4096;
inline constexpr qsizetype headBytes = 8;
inline constexpr qint64 undeclared = 0xFFFFFF;

inline bool isFramed(const QByteArray &input)
{
    return !input.isEmpty() && input.front() == '\0';
}

// The reply is aborted once: later reports refuse nothing more and it stays refused.
inline std::optional<QByteArray> refusedForGood(ReplySizeBudget &budget)
{
    GLIMMET_FUZZ_CHECK(budget.exceeded());
    GLIMMET_FUZZ_CHECK(!budget.refuseReceived(capBytes + 1));
    GLIMMET_FUZZ_CHECK(!budget.refuseDeclared(capBytes + 1));
    GLIMMET_FUZZ_CHECK(budget.exceeded());
    return std::nullopt;
}

// The body of a framed reply as the cap lets it through, in the order a QNetworkReply
// reports it (the headers, then the bytes received after each chunk), or nothing when the
// cap refused it. Checks the cap against its own rule: a reply is refused exactly when
// its declared length or the bytes received so far pass the cap, at the first chunk that
// passes it, and what passes arrives whole.
inline std::optional<QByteArray> deliver(const QByteArray &input)
{
    const auto head = [&input](qsizetype at) { return at < input.size() ? quint8(input.at(at)) : quint8(0); };
    const qint64 declared = (qint64(head(1)) << 16) | (qint64(head(2)) << 8) | qint64(head(3));
    const QByteArray body = input.mid(headBytes);

    ReplySizeBudget budget(capBytes);
    if (declared != undeclared) {
        const bool refused = budget.refuseDeclared(declared);
        GLIMMET_FUZZ_CHECK(refused == (declared > capBytes));
        if (refused)
            return refusedForGood(budget);
    }
    QByteArray received;
    for (qsizetype at = 0, chunk = 0; at < body.size(); ++chunk) {
        const qsizetype size = std::min<qsizetype>(1 + 32 * head(4 + chunk % 4), body.size() - at);
        received += body.mid(at, size);
        at += size;
        const bool refused = budget.refuseReceived(received.size());
        GLIMMET_FUZZ_CHECK(refused == (received.size() > capBytes));
        if (refused)
            return refusedForGood(budget);
    }
    // The finished reply's check, on what it holds.
    GLIMMET_FUZZ_CHECK(!budget.refuseReceived(received.size()));
    GLIMMET_FUZZ_CHECK(!budget.exceeded());
    GLIMMET_FUZZ_CHECK(received.size() <= capBytes);
    GLIMMET_FUZZ_CHECK(received == body);
    return received;
}

} // namespace FuzzReply
