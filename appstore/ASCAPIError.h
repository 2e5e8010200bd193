#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>

// The App Store Connect client's error; what users read is errorDescription().
class ASCAPIError : public std::exception
{
public:
    enum class Kind { network, httpStatus, http, missingCredentials, invalidPrivateKey, unauthorized, invalidResponse };

    // `underlying`: the failure it wraps, kept so callers can tell a cancellation apart.
    static ASCAPIError network(const QString &underlyingDescription, std::exception_ptr underlying = {});
    static ASCAPIError httpStatus(int status);
    static ASCAPIError http(int status, std::optional<QString> message);
    static ASCAPIError missingCredentials() { return ASCAPIError(Kind::missingCredentials); }
    static ASCAPIError invalidPrivateKey() { return ASCAPIError(Kind::invalidPrivateKey); }
    static ASCAPIError unauthorized() { return ASCAPIError(Kind::unauthorized); }
    static ASCAPIError invalidResponse() { return ASCAPIError(Kind::invalidResponse); }

    [[nodiscard]] Kind kind() const { return m_kind; }
    // The HTTP status of `httpStatus` and `http`, else 0.
    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] const std::optional<QString> &message() const { return m_message; }
    [[nodiscard]] const std::exception_ptr &underlying() const { return m_underlying; }
    [[nodiscard]] QString errorDescription() const;
    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

private:
    explicit ASCAPIError(
        Kind kind, int status = 0, std::optional<QString> message = std::nullopt, std::exception_ptr underlying = {});

    Kind m_kind;
    int m_status;
    std::optional<QString> m_message;
    std::exception_ptr m_underlying;
    QByteArray m_what;
};

// The user-facing text of any failure the client passes on: an ASCAPIError's
// description, a transport or decoding failure's own text, "cancelled".
[[nodiscard]] QString ascErrorDescription(const std::exception_ptr &error);
// Why a request failed when App Store Connect did not turn its content down: "key refused"
// (401, 403), "throttled" (429), "server error" (5xx) or "network" (no answer); none when the
// store answered and refused what was sent.
[[nodiscard]] std::optional<QString> ascFailureCause(const std::exception_ptr &error);
