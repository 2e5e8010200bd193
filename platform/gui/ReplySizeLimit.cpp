#include "platform/gui/ReplySizeLimit.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

struct ReplySizeLimit::State {
    QPointer<QNetworkReply> reply;
    qint64 limit = 0;
    bool exceeded = false;

    void refuse()
    {
        if (exceeded)
            return;
        exceeded = true;
        if (reply)
            reply->abort();
    }

    void checkDeclaredLength()
    {
        if (!reply)
            return;
        bool ok = false;
        const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        if (ok && declared > limit)
            refuse();
    }
};

ReplySizeLimit::ReplySizeLimit(QNetworkReply *reply, qint64 limitBytes)
    : m_state(std::make_shared<State>())
{
    m_state->reply = reply;
    m_state->limit = limitBytes;
    if (!reply)
        return;
    // Handlers hold the state, not this object: an abort may deliver them after it is gone.
    const std::weak_ptr<State> weak = m_state;
    m_headers = QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [weak] {
        if (const auto state = weak.lock())
            state->checkDeclaredLength();
    });
    m_progress = QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [weak](qint64 received, qint64) {
        if (const auto state = weak.lock(); state && received > state->limit)
            state->refuse();
    });
    // Headers that arrived before the handlers were connected.
    m_state->checkDeclaredLength();
}

ReplySizeLimit::~ReplySizeLimit()
{
    QObject::disconnect(m_headers);
    QObject::disconnect(m_progress);
}

bool ReplySizeLimit::exceeded() const
{
    if (!m_state->exceeded && m_state->reply && m_state->reply->bytesAvailable() > m_state->limit)
        m_state->exceeded = true;
    return m_state->exceeded;
}

QString ReplySizeLimit::errorDescription() const
{
    return QStringLiteral("The reply is larger than %1 MB.").arg(m_state->limit / (1024 * 1024));
}
