/*
 * Turns captured events into JSON and posts them over HTTP without waiting for the answer. Both
 * capture methods end in send(), which checks the opt-out flag, copies the configuration and
 * builds the body on the calling thread, then has post() run on the object's own thread. The
 * configuration is shared under a lock and the opt-out flag is atomic; the in-flight count needs
 * neither, as only that one thread touches it.
 */
#include "platform/gui/HttpAnalyticsClient.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

namespace {
constexpr int transferTimeoutMs = 10'000;
} // namespace

HttpAnalyticsClient::HttpAnalyticsClient(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
}

HttpAnalyticsClient::~HttpAnalyticsClient() = default;

void HttpAnalyticsClient::setUp(const Configuration &configuration)
{
    const std::lock_guard lock(m_lock);
    m_configuration = configuration;
}

void HttpAnalyticsClient::optOut()
{
    m_optedOut = true;
}

void HttpAnalyticsClient::optIn()
{
    m_optedOut = false;
}

void HttpAnalyticsClient::capture(const QString &event, const QVariantMap &properties)
{
    send(event, QStringLiteral("properties"), properties);
}

void HttpAnalyticsClient::capturePerson(const QString &event, const QVariantMap &personProperties)
{
    send(event, QStringLiteral("$set"), personProperties);
}

QByteArray HttpAnalyticsClient::body(const Configuration &configuration, const QString &event,
                                     const QString &propertiesKey, const QVariantMap &properties)
{
    QJsonObject object;
    object.insert(QStringLiteral("token"), configuration.token);
    object.insert(QStringLiteral("event"), event);
    // Taken when the event is captured, so time spent in the queue does not shift it.
    object.insert(QStringLiteral("timestamp"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    object.insert(propertiesKey, QJsonObject::fromVariantMap(properties));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void HttpAnalyticsClient::send(const QString &event, const QString &propertiesKey, const QVariantMap &properties)
{
    if (m_optedOut)
        return;
    Configuration configuration;
    {
        // Held for the copy only: the body and the endpoint then come from one snapshot, even if
        // setUp() runs meanwhile.
        const std::lock_guard lock(m_lock);
        configuration = m_configuration;
    }
    if (!configuration.hasEndpoint())
        return;
    QByteArray payload = body(configuration, event, propertiesKey, properties);
    if (QThread::currentThread() == thread()) {
        post(payload, configuration.endpoint);
        return;
    }
    // Payload and endpoint travel by value, as send() has returned by the time this runs.
    QMetaObject::invokeMethod(
        this, [this, payload = std::move(payload), endpoint = configuration.endpoint] { post(payload, endpoint); },
        Qt::QueuedConnection);
}

void HttpAnalyticsClient::post(const QByteArray &body, const QUrl &endpoint)
{
    // The flag is checked again because optOut() may have come while the call was queued. With 32
    // requests unanswered, the 33rd event is dropped, not kept for later.
    if (m_optedOut || m_inFlight >= maxRequestsInFlight)
        return;
    QNetworkRequest request(endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(transferTimeoutMs);
    // An endpoint is configured by address; a redirect elsewhere is not followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_network->post(request, body);
    ++m_inFlight;
    // Failures and timeouts also end in finished, so each counted request gives its place back.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        --m_inFlight;
        reply->deleteLater();
    });
}
