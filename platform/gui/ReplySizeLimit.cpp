#include "platform/gui/ReplySizeLimit.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

struct ReplySizeLimit::State {
    explicit State(qint64 limitBytes)
        : budget(limitBytes)
    {
    }

    QPointer<QNetworkReply> reply;
    ReplySizeBudget budget;

    void checkDeclaredLength()
    {
        if (!reply)
            return;
        bool ok = false;
        const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        if (ok && budget.refuseDeclared(declared))
            reply->abort();
    }

    void checkReceived(qint64 received)
    {
        if (budget.refuseReceived(received) && reply)
            reply->abort();
    }
};

ReplySizeLimit::ReplySizeLimit(QNetworkReply *reply, qint64 limitBytes)
    : m_state(std::make_shared<State>(limitBytes))
{
    m_state->reply = reply;
    if (!reply)
        return;
    // Handlers hold the state, not this object: an abort may deliver them after it is gone.
    const std::weak_ptr<State> weak = m_state;
    m_headers = QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [weak] {
        if (const auto state = weak.lock())
            state->checkDeclaredLength();
    });
    m_progress = QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [weak](qint64 received, qint64) {
        if (const auto state = weak.lock())
            state->checkReceived(received);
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
    // A finished reply needs no abort: what it holds only decides the answer.
    if (m_state->reply)
        m_state->budget.refuseReceived(m_state->reply->bytesAvailable());
    return m_state->budget.exceeded();
}

QString ReplySizeLimit::errorDescription() const
{
    return QStringLiteral("The reply is larger than %1 MB.").arg(m_state->budget.limit() / (1024 * 1024));
}
