/*
 * Posts one request to a model server and turns whatever happens into either an HTTP reply or a
 * thrown error. Callers fill a request's header list, and the session sends it through its network
 * manager and suspends until the reply ends. Three things may cut the exchange short: the caller's
 * token, a scheduled limit and a size limit. Which of them did is checked before the reply itself
 * is read.
 */
#include "translation/CloudTranslationSession.h"

#include "platform/Scheduler.h"
#include "platform/gui/ReplySizeLimit.h"
#include "translation/CloudEndpoints.h"
#include "translation/TranslationProviderError.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

// Names match without regard to case, as HTTP treats them: "X-Api-Key" finds "x-api-key".
bool CloudRequest::hasHeader(const QByteArray &name) const
{
    return std::any_of(headers.begin(), headers.end(),
        [&](const auto &header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
}

void CloudRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    // Dropping earlier entries first leaves one value per name, whatever its case.
    removeHeader(name);
    headers.append({ name, value });
}

void CloudRequest::removeHeader(const QByteArray &name)
{
    headers.removeIf([&](const auto &header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
}

CloudTranslationSession::CloudTranslationSession(
    std::shared_ptr<Scheduler> scheduler, std::optional<QNetworkProxy> proxy)
    : m_scheduler(std::move(scheduler))
{
    if (proxy)
        m_network->setProxy(*proxy);
}

CloudTranslationSession::~CloudTranslationSession() = default;

// Both parameters are taken by value because the coroutine outlives the caller's expression once
// it suspends.
QCoro::Task<CloudHttpReply> CloudTranslationSession::send(CloudRequest request, CancellationToken token)
{
    // The application has ended the session's network: it is quitting.
    if (token.isCancelled() || !m_network)
        throw CloudNetworkError(CloudNetworkError::Kind::cancelled, QStringLiteral("cancelled"));
    // The settings field takes plain http only for this computer, but a configuration saved
    // before it did may still name a remote host, and the key would cross the network in clear.
    const QNetworkProxy proxy = m_network->proxy();
    const QString peer = proxy.type() == QNetworkProxy::HttpProxy ? proxy.hostName() : request.url.host();
    if (request.url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
        && !CloudEndpoints::isLoopbackHost(peer))
        throw CloudNetworkError(CloudNetworkError::Kind::connection,
            QStringLiteral("Plain http:// would send your API key to %1 unencrypted, so it is used only for a model "
                           "server on this computer. Change the URL in Settings > Translations to an https:// "
                           "address.")
                .arg(request.url.host()));
    QNetworkRequest network(request.url);
    network.setTransferTimeout(transferTimeoutMilliseconds);
    // A 3xx comes back as an ordinary reply, so the key header isn't carried on to the address it
    // names.
    network.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : request.headers)
        network.setRawHeader(name, value);

    // The manager is the reply's parent, so ending the network during the wait deletes the reply
    // and this pointer turns null.
    const QPointer<QNetworkReply> reply = m_network->post(network, request.body);
    const ReplySizeLimit sizeLimit(reply.data());
    struct Abort {
        bool byToken = false;
        bool byLimit = false;
    };
    // Both aborts give Qt's same error code, so the flags record which one happened. Shared
    // ownership keeps them valid for either callback.
    const auto abort = std::make_shared<Abort>();
    const auto handler = token.onCancel([reply, abort] {
        abort->byToken = true;
        if (reply)
            reply->abort();
    });
    // The transfer timeout only catches a stall; this limit also ends a reply that keeps trickling
    // in.
    Cancellable limit = m_scheduler->schedule(Clock::fromSeconds(exchangeLimitSeconds), [reply, abort] {
        abort->byLimit = true;
        if (reply)
            reply->abort();
    });
    if (reply && !reply->isFinished()) {
        // Named: GCC 12 destroys temporaries of a co_await expression twice.
        auto waiting = qCoro(reply.data()).waitForFinished(std::chrono::milliseconds(-1));
        co_await waiting;
    }
    token.removeHandler(handler);
    limit.cancel();
    if (!reply)
        throw CloudNetworkError(CloudNetworkError::Kind::cancelled, QStringLiteral("cancelled"));
    // Deletion is deferred because the coroutine may be resuming from inside the reply's own
    // finished signal.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owned(
        reply.data(), [](QNetworkReply *r) { r->deleteLater(); });

    // These checks precede the status, since an aborted reply may already have a 200 with half its
    // body.
    if (abort->byToken)
        throw CloudNetworkError(CloudNetworkError::Kind::cancelled, QStringLiteral("cancelled"));
    if (abort->byLimit)
        throw CloudNetworkError(CloudNetworkError::Kind::timedOut, QStringLiteral("The request timed out."));
    if (sizeLimit.exceeded())
        throw CloudNetworkError(CloudNetworkError::Kind::connection, sizeLimit.errorDescription());
    // Qt reports 4xx and 5xx as errors too, so the status is read first: a 429 returns with its
    // body and Retry-After instead of throwing.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        co_return CloudHttpReply { status.toInt(), reply->readAll(),
            reply->hasRawHeader("Retry-After") ? std::optional(reply->rawHeader("Retry-After")) : std::nullopt };
    switch (reply->error()) {
    // The token's cancellation has already thrown above; Qt also uses this code when the transfer
    // timeout aborts.
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        throw CloudNetworkError(CloudNetworkError::Kind::timedOut, QStringLiteral("The request timed out."));
    case QNetworkReply::NoError:
        // Finished without an HTTP status: nothing a provider answers.
        throw TranslationProviderError::invalidResponse();
    default:
        throw CloudNetworkError(CloudNetworkError::Kind::connection, reply->errorString());
    }
}
