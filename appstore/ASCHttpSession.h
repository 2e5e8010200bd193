#pragma once

#include "platform/BoundedJson.h"
#include "platform/CancellationToken.h"
#include "platform/Scheduler.h"
#include "platform/gui/SessionNetwork.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QSslCertificate>
#include <QUrl>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// One HTTP exchange of the App Store Connect client.
struct ASCHttpRequest {
    // Sent as given: an upload operation's "put" stays lower case.
    QByteArray method = "GET";
    QUrl url;
    // In the order sent; adding a name again appends to its value, comma-separated.
    QList<std::pair<QByteArray, QByteArray>> headers;
    std::optional<QByteArray> body;
    bool ignoreLocalCache = false;
    // The exchange fails as timed out once it has gone this long without a byte either way.
    int timeoutMilliseconds = 60'000;
    // Told true once the exchange has gone this long without a byte either way, and false
    // when it moves again; the time-out runs on meanwhile.
    int silenceMilliseconds = 10'000;
    std::function<void(bool silent)> onSilence;

    void addHeader(const QByteArray &name, const QByteArray &value);
    void setHeader(const QByteArray &name, const QByteArray &value);
    [[nodiscard]] std::optional<QByteArray> header(const QByteArray &name) const;
};

struct ASCHttpResponse {
    int status = 0;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // A large successful body's JSON, read on a worker as it came; the first ASCJson::parse of
    // the response takes it, a later one reads the body again.
    std::shared_ptr<BoundedJson::Result> readAhead;

    [[nodiscard]] std::optional<QByteArray> header(const QByteArray &name) const;
};

// A failed exchange: no HTTP answer came back.
class ASCTransportError : public std::exception
{
public:
    enum class Kind {
        timedOut,
        cannotFindHost,
        cannotConnect,
        connectionLost,
        notConnected,
        cancelled,
        secureConnectionFailed,
        other
    };
    ASCTransportError(Kind kind, QString description);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const QString &description() const { return m_description; }
    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    QString m_description;
    QByteArray m_what;
};

// The HTTP client of App Store Connect: HTTPS only, redirects followed within the same
// origin only, and one extra trusted certificate authority when the build points at
// another endpoint (a test's fake). Its time-outs run on `timer` (the main thread's by
// default), so a test can let a request time out without waiting. Main thread.
class ASCHttpSession
{
public:
    explicit ASCHttpSession(
        QList<QSslCertificate> extraAuthorities = {}, std::shared_ptr<Scheduler> timer = Scheduler::mainThread());
    ~ASCHttpSession();
    ASCHttpSession(const ASCHttpSession &) = delete;
    ASCHttpSession &operator=(const ASCHttpSession &) = delete;

    // Any HTTP status is an answer; a failed exchange throws ASCTransportError, a plain
    // "http" address ASCAPIError::invalidResponse before anything is sent.
    QCoro::Task<ASCHttpResponse> send(ASCHttpRequest request, CancellationToken token);

    // The process's session, trusting the authority of GLIMMET_ASC_CA_FILE besides the system's.
    [[nodiscard]] static std::shared_ptr<ASCHttpSession> shared();

private:
    QList<QSslCertificate> m_authorities;
    std::shared_ptr<Scheduler> m_timer;
    SessionNetwork m_network;
};
