#pragma once

#include <QMetaObject>
#include <QString>
#include <QtGlobal>
#include <memory>

class QNetworkReply;

// The cap's arithmetic on its own, without a reply: what ReplySizeLimit decides from the
// declared length and the bytes received so far, and what the fuzz programs feed.
// Refuses once, for good.
class ReplySizeBudget
{
public:
    explicit ReplySizeBudget(qint64 limitBytes)
        : m_limit(limitBytes)
    {
    }

    // A Content-Length header. True when this refuses the reply, the first time only: the
    // caller aborts it then, before reading the body.
    bool refuseDeclared(qint64 declaredBytes) { return refuseAbove(declaredBytes); }
    // Every byte received so far. True when this refuses the reply, the first time only.
    bool refuseReceived(qint64 receivedBytes) { return refuseAbove(receivedBytes); }

    [[nodiscard]] bool exceeded() const { return m_exceeded; }
    [[nodiscard]] qint64 limit() const { return m_limit; }

private:
    bool refuseAbove(qint64 bytes)
    {
        if (m_exceeded || bytes <= m_limit)
            return false;
        m_exceeded = true;
        return true;
    }

    qint64 m_limit;
    bool m_exceeded = false;
};

// The cap on what one network reply may bring into memory, for every HTTP client of the
// application: a declared Content-Length above the cap is refused before the body is
// read, and a reply is aborted as soon as the bytes received pass it. Watches `reply`
// while it lives; the reply stays its caller's. Main thread.
class ReplySizeLimit
{
public:
    // A JSON reply of App Store Connect or a cloud model is a few kilobytes; 32 MB is ample.
    static constexpr qint64 jsonReplyBytes = 32LL * 1024 * 1024;

    explicit ReplySizeLimit(QNetworkReply *reply, qint64 limitBytes = jsonReplyBytes);
    ~ReplySizeLimit();
    ReplySizeLimit(const ReplySizeLimit &) = delete;
    ReplySizeLimit &operator=(const ReplySizeLimit &) = delete;

    // Whether the reply was (or, finished, would have been) cut off for its size.
    [[nodiscard]] bool exceeded() const;
    // What the user reads, for example "The reply is larger than 32 MB."
    [[nodiscard]] QString errorDescription() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
    QMetaObject::Connection m_headers;
    QMetaObject::Connection m_progress;
};
