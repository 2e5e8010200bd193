#pragma once

#include "platform/AnalyticsClient.h"

#include <QObject>

#include <atomic>
#include <mutex>

class QNetworkAccessManager;

// Sends each event as one JSON POST to the configured endpoint, from the thread the
// client lives on (normally the main thread); calls from other threads are queued there.
// Replies are not read: a failed delivery is dropped. With no endpoint, or opted out,
// nothing leaves the process.
class HttpAnalyticsClient final : public QObject, public AnalyticsClient
{
    Q_OBJECT

public:
    // Deliveries waiting for an answer beyond this are dropped, so a dead endpoint
    // cannot pile up requests.
    static constexpr int maxRequestsInFlight = 32;

    explicit HttpAnalyticsClient(QObject *parent = nullptr);
    ~HttpAnalyticsClient() override;

    void setUp(const Configuration &configuration) override;
    void optOut() override;
    void optIn() override;
    void capture(const QString &event, const QVariantMap &properties) override;
    void capturePerson(const QString &event, const QVariantMap &personProperties) override;

    // The body of one event: {"token", "event", "timestamp"} with "properties" or, for
    // person properties, "$set".
    [[nodiscard]] static QByteArray body(const Configuration &configuration, const QString &event,
                                         const QString &propertiesKey, const QVariantMap &properties);

private:
    void send(const QString &event, const QString &propertiesKey, const QVariantMap &properties);
    void post(const QByteArray &body, const QUrl &endpoint);

    mutable std::mutex m_lock;
    Configuration m_configuration;
    std::atomic<bool> m_optedOut { false };
    QNetworkAccessManager *m_network = nullptr;
    int m_inFlight = 0;
};
