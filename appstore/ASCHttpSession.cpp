#include "appstore/ASCHttpSession.h"

#include "appstore/ASCAPIError.h"
#include "appstore/ASCEndpoint.h"
#include "platform/EchoedSecrets.h"
#include "platform/TcpNoDelay.h"
#include "platform/ThreadHandOff.h"
#include "platform/gui/ReplySizeLimit.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <array>
#include <cstring>

namespace {

bool ascSameHeaderName(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

std::optional<QByteArray> ascFindHeader(const QList<std::pair<QByteArray, QByteArray>> &headers, const QByteArray &name)
{
    for (const auto &[key, value] : headers) {
        if (ascSameHeaderName(key, name))
            return value;
    }
    return std::nullopt;
}

// The one table from Qt's network errors to the transport failures the client tells apart.
ASCTransportError::Kind ascTransportKind(QNetworkReply::NetworkError error)
{
    using Kind = ASCTransportError::Kind;
    switch (error) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return Kind::timedOut;
    case QNetworkReply::HostNotFoundError:
        return Kind::cannotFindHost;
    case QNetworkReply::ConnectionRefusedError:
        return Kind::cannotConnect;
    case QNetworkReply::RemoteHostClosedError:
    // A creation whose connection closed before its answer, which Qt would have sent again.
    case QNetworkReply::ContentReSendError:
        return Kind::connectionLost;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return Kind::notConnected;
    case QNetworkReply::SslHandshakeFailedError:
        return Kind::secureConnectionFailed;
    case QNetworkReply::OperationCanceledError:
        // Qt ends a transfer that stalled past its time-out this way; aborts by the
        // token are told apart before this table is read.
        return Kind::timedOut;
    default:
        return Kind::other;
    }
}

// A request body that can be read once. Qt sends a request again on its own when the
// connection closes before the answer; for a creation that would make a second resource,
// so such bodies cannot be rewound and the exchange fails instead.
class ASCOneShotBody : public QIODevice
{
public:
    explicit ASCOneShotBody(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly);
    }
    [[nodiscard]] bool isSequential() const override { return true; }
    [[nodiscard]] qint64 bytesAvailable() const override
    {
        return m_bytes.size() - m_read + QIODevice::bytesAvailable();
    }
    [[nodiscard]] qint64 size() const override { return m_bytes.size(); }
    bool reset() override { return false; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = std::min(maxSize, m_bytes.size() - m_read);
        if (count <= 0)
            return m_read < m_bytes.size() ? 0 : -1;
        std::memcpy(data, m_bytes.constData() + m_read, std::size_t(count));
        m_read += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_read = 0;
};

// The cause of a failed exchange as a person reads it, from what the network layer
// reported; Qt's own text only where it says more than its code ("Unknown error" does not).
QString ascTransportCause(QNetworkReply::NetworkError error, const QString &qtText, const QUrl &url)
{
    QString detail = qtText.trimmed();
    if (!detail.isEmpty() && !detail.endsWith(QLatin1Char('.')))
        detail += QLatin1Char('.');
    const bool informative
        = !detail.isEmpty() && detail.compare(QLatin1String("Unknown error."), Qt::CaseInsensitive) != 0;
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("The connection to %1 was refused.").arg(url.host());
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError:
        return QStringLiteral("The connection was closed or reset before App Store Connect answered.");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("The name %1 could not be found (DNS).").arg(url.host());
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("The request timed out.");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("The network is not available.");
    case QNetworkReply::SslHandshakeFailedError:
        return informative ? QStringLiteral("The secure connection (TLS) failed: %1").arg(detail)
                           : QStringLiteral("The secure connection (TLS) failed.");
    default:
        break;
    }
    if (informative)
        return QStringLiteral("The connection failed: %1").arg(detail);
    return QStringLiteral("The connection failed (network error %1).").arg(int(error));
}

// The time-out and the silence notice of one exchange: both count from its last byte
// either way, as Qt's transfer time-out does, but on the session's scheduler.
class ASCExchangeTimer
{
public:
    ASCExchangeTimer(
        std::shared_ptr<Scheduler> scheduler, QNetworkReply *reply, const ASCHttpRequest &request, bool &expired)
        : m_scheduler(std::move(scheduler))
        , m_reply(reply)
        , m_timeout(std::chrono::milliseconds(std::max(request.timeoutMilliseconds, 1)))
        , m_silence(std::chrono::milliseconds(std::max(request.silenceMilliseconds, 1)))
        , m_onSilence(request.onSilence)
        , m_expired(expired)
    {
        const auto moved = [this] { arm(); };
        m_connections = { QObject::connect(reply, &QNetworkReply::uploadProgress, reply, moved),
            QObject::connect(reply, &QNetworkReply::downloadProgress, reply, moved),
            QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, moved) };
        arm();
    }
    ~ASCExchangeTimer()
    {
        for (const QMetaObject::Connection &connection : m_connections)
            QObject::disconnect(connection);
    }
    ASCExchangeTimer(const ASCExchangeTimer &) = delete;
    ASCExchangeTimer &operator=(const ASCExchangeTimer &) = delete;

private:
    void arm()
    {
        if (std::exchange(m_silent, false) && m_onSilence)
            m_onSilence(false);
        m_ending = m_scheduler->schedule(m_timeout, [this] {
            m_expired = true;
            // On a later turn: the abort ends the exchange, and with it this timer.
            QMetaObject::invokeMethod(
                m_reply.data(),
                [reply = m_reply] {
                    if (reply)
                        reply->abort();
                },
                Qt::QueuedConnection);
        });
        if (m_onSilence && m_silence < m_timeout) {
            m_notice = m_scheduler->schedule(m_silence, [this] {
                m_silent = true;
                m_onSilence(true);
            });
        }
    }

    std::shared_ptr<Scheduler> m_scheduler;
    QPointer<QNetworkReply> m_reply;
    Clock::Duration m_timeout;
    Clock::Duration m_silence;
    std::function<void(bool)> m_onSilence;
    bool &m_expired;
    bool m_silent = false;
    Cancellable m_ending;
    Cancellable m_notice;
    std::array<QMetaObject::Connection, 3> m_connections;
};

bool ascIsIdempotent(const QByteArray &method)
{
    const QByteArray upper = method.toUpper();
    return upper != "POST" && upper != "PATCH";
}

} // namespace

void ASCHttpRequest::addHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &[key, existing] : headers) {
        if (ascSameHeaderName(key, name)) {
            existing += ',' + value;
            return;
        }
    }
    headers.append({ name, value });
}

void ASCHttpRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    headers.removeIf([&](const auto &header) { return ascSameHeaderName(header.first, name); });
    headers.append({ name, value });
}

std::optional<QByteArray> ASCHttpRequest::header(const QByteArray &name) const
{
    return ascFindHeader(headers, name);
}

std::optional<QByteArray> ASCHttpResponse::header(const QByteArray &name) const
{
    return ascFindHeader(headers, name);
}

ASCTransportError::ASCTransportError(Kind kind, QString description)
    : m_kind(kind)
    , m_description(std::move(description))
    , m_what(m_description.toUtf8())
{
}

ASCHttpSession::ASCHttpSession(QList<QSslCertificate> extraAuthorities, std::shared_ptr<Scheduler> timer)
    : m_authorities(std::move(extraAuthorities))
    , m_timer(std::move(timer))
{
}

ASCHttpSession::~ASCHttpSession() = default;

std::shared_ptr<ASCHttpSession> ASCHttpSession::shared()
{
    static const auto session = std::make_shared<ASCHttpSession>(ASCEndpoint::fromEnvironment().extraAuthorities);
    return session;
}

QCoro::Task<ASCHttpResponse> ASCHttpSession::send(ASCHttpRequest request, CancellationToken token)
{
    if (request.url.scheme() != QLatin1String("https") || request.url.host().isEmpty())
        throw ASCAPIError::invalidResponse();
    if (token.isCancelled() || !m_network)
        throw ASCTransportError(ASCTransportError::Kind::cancelled, QStringLiteral("cancelled"));

    QNetworkRequest network(request.url);
    network.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    network.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
        request.ignoreLocalCache ? QNetworkRequest::AlwaysNetwork : QNetworkRequest::PreferNetwork);
    if (!m_authorities.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(m_authorities);
        network.setSslConfiguration(ssl);
    }
    for (const auto &[name, value] : request.headers)
        network.setRawHeader(name, value);

    QPointer<QNetworkReply> reply;
    if (request.body && !ascIsIdempotent(request.method)) {
        network.setHeader(QNetworkRequest::ContentLengthHeader, request.body->size());
        network.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto *body = new ASCOneShotBody(*request.body);
        reply = m_network->sendCustomRequest(network, request.method, body);
        body->setParent(reply.data());
    } else {
        reply = request.body ? m_network->sendCustomRequest(network, request.method, *request.body)
                             : m_network->sendCustomRequest(network, request.method);
    }
    // A new connection is told here once its handshake is done; the ones it is reused for
    // then send their bodies at once. Qt's own network thread may already have sent this
    // first request.
    if (reply) {
        const auto port = quint16(request.url.port(443));
        QObject::connect(
            reply.data(), &QNetworkReply::encrypted, reply.data(), [port] { setTcpNoDelayOnConnectionsToPort(port); });
    }
    const ReplySizeLimit sizeLimit(reply.data());
    const auto abortedByToken = std::make_shared<bool>(false);
    const auto handler = token.onCancel([reply, abortedByToken] {
        *abortedByToken = true;
        if (reply)
            QMetaObject::invokeMethod(reply.data(), [reply] {
                if (reply)
                    reply->abort();
            });
    });
    bool timedOut = false;
    if (reply && !reply->isFinished()) {
        const ASCExchangeTimer timer(m_timer, reply.data(), request, timedOut);
        // Named: GCC 12 destroys temporaries of a co_await expression twice.
        auto waiting = qCoro(reply.data()).waitForFinished(std::chrono::milliseconds(-1));
        co_await waiting;
    }
    token.removeHandler(handler);
    if (!reply)
        throw ASCTransportError(ASCTransportError::Kind::cancelled, QStringLiteral("cancelled"));
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owned(
        reply.data(), [](QNetworkReply *r) { r->deleteLater(); });

    if (*abortedByToken || token.isCancelled())
        throw ASCTransportError(ASCTransportError::Kind::cancelled, QStringLiteral("cancelled"));
    if (timedOut)
        throw ASCTransportError(ASCTransportError::Kind::timedOut, QStringLiteral("The request timed out."));
    if (sizeLimit.exceeded())
        throw ASCTransportError(ASCTransportError::Kind::other, sizeLimit.errorDescription());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt's codes below 100 are failures of the exchange itself: a body cut short by a
    // lost connection is no answer, even after its status line arrived.
    const bool exchangeFailed = reply->error() > QNetworkReply::NoError && reply->error() < 100;
    if (status.isValid() && !exchangeFailed) {
        ASCHttpResponse response;
        response.status = status.toInt();
        for (const auto &pair : reply->rawHeaderPairs())
            response.headers.append(pair);
        // Whatever the status, an answer's text reaches the user, the agent or a document
        // (an app's name, an error's detail); one that echoes the request's token, plainly
        // or in JSON escapes, must not carry it there. An error answer loses any other
        // bearer credential it names too.
        const QByteArray credentials = request.header("Authorization").value_or(QByteArray());
        const QByteArray secret = credentials.mid(credentials.indexOf(' ') + 1).trimmed();
        const bool succeeded = response.status >= 200 && response.status <= 299;
        QByteArray body = reply->readAll();
        if (std::size_t(body.size()) <= BoundedJson::mainThreadBytes) {
            response.body = EchoedSecrets::maskedEverywhere(body, { secret });
        } else {
            // Masking and parsing a large body take longer than a frame: on a worker, so that
            // the window and the agents are answered meanwhile.
            auto reading = QtConcurrent::run(handedOver([body = std::move(body), secret, succeeded] {
                ASCHttpResponse read;
                read.body = EchoedSecrets::maskedEverywhere(body, { secret });
                if (succeeded)
                    read.readAhead = std::make_shared<BoundedJson::Result>(
                        BoundedJson::parse(std::string_view(read.body.constData(), std::size_t(read.body.size()))));
                return read;
            }));
            ASCHttpResponse read = co_await reading;
            if (token.isCancelled())
                throw ASCTransportError(ASCTransportError::Kind::cancelled, QStringLiteral("cancelled"));
            response.body = std::move(read.body);
            response.readAhead = std::move(read.readAhead);
        }
        if (!succeeded)
            response.body = EchoedSecrets::masked(response.body, { secret });
        co_return response;
    }
    throw ASCTransportError(
        ascTransportKind(reply->error()), ascTransportCause(reply->error(), reply->errorString(), request.url));
}
