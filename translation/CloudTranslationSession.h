#pragma once

#include "platform/CancellationToken.h"
#include "platform/gui/SessionNetwork.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QNetworkProxy>
#include <QUrl>
#include <memory>
#include <optional>
#include <utility>

class Scheduler;

// One HTTP request of a cloud translation: POST to `url` with a JSON body and headers.
struct CloudRequest {
    QUrl url;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;

    [[nodiscard]] bool hasHeader(const QByteArray &name) const;
    void setHeader(const QByteArray &name, const QByteArray &value);
    void removeHeader(const QByteArray &name);
};

struct CloudHttpReply {
    int status = 0;
    QByteArray body;
    std::optional<QByteArray> retryAfter;
};

// What the connection test of the settings window shows about the last cloud call.
struct CloudTranslationDiagnostics {
    enum class Style { unset, responses, chat, messages };
    Style lastStyle = Style::unset;
    std::optional<QUrl> lastEndpoint;
    std::optional<double> lastDuration;
};

// The HTTP client every cloud translation request goes through, one per process (tests
// make their own). A request waits at most 60 s for data to move and 240 s in all. The
// reply's HTTP status is handed back whatever it is; a failed exchange throws
// CloudNetworkError. Main thread; requests of several languages run side by side.
class CloudTranslationSession
{
public:
    static constexpr int transferTimeoutMilliseconds = 60'000;
    static constexpr double exchangeLimitSeconds = 240;

    // `proxy`: where requests go instead of their hosts (tests send every host to a
    // loopback server). `scheduler` times the 240 s limit.
    explicit CloudTranslationSession(
        std::shared_ptr<Scheduler> scheduler, std::optional<QNetworkProxy> proxy = std::nullopt);
    ~CloudTranslationSession();
    CloudTranslationSession(const CloudTranslationSession &) = delete;
    CloudTranslationSession &operator=(const CloudTranslationSession &) = delete;

    // Cancelling the token aborts the exchange with a cancelled CloudNetworkError.
    QCoro::Task<CloudHttpReply> send(CloudRequest request, CancellationToken token);

    [[nodiscard]] CloudTranslationDiagnostics &diagnostics() { return m_diagnostics; }
    [[nodiscard]] const std::shared_ptr<Scheduler> &scheduler() const { return m_scheduler; }

private:
    std::shared_ptr<Scheduler> m_scheduler;
    SessionNetwork m_network;
    CloudTranslationDiagnostics m_diagnostics;
};
