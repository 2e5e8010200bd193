/*
 * Builds the client's error values and turns them, or any other held exception, into text or a
 * short cause. The factories funnel into one constructor, which renders the description once so
 * that what() can hand out stored bytes. The two free functions rethrow the exception they are
 * given to learn its type: ascErrorDescription answers with a sentence for people, ascFailureCause
 * with a fixed word or nothing.
 */
#include "appstore/ASCAPIError.h"

#include "appstore/ASCHttpSession.h"

namespace {

const QString ascVersionConflictHint = QStringLiteral(
    "Only one editable Target Version can exist per platform at a time. Choose the existing editable version, or "
    "finish/reject it before creating another.");

// What the store's answer means, after the words "Server error" that call every refusal
// so: a refused key, a throttle or any other 4xx is not the server failing.
QString statusClassSentence(int status)
{
    // The single codes must be tested before the 4xx range, which contains them too. A 5xx yields
    // an empty string, and the caller then adds nothing to its "Server error" text.
    if (status == 401 || status == 403)
        return QStringLiteral("Client error: App Store Connect refused the key.");
    if (status == 429)
        return QStringLiteral("Throttled: App Store Connect limits how often it is asked.");
    if (status >= 400 && status <= 499)
        return QStringLiteral("Client error: App Store Connect refused the request.");
    return {};
}

} // namespace

ASCAPIError::ASCAPIError(Kind kind, int status, std::optional<QString> message, std::exception_ptr underlying)
    : m_kind(kind)
    , m_status(status)
    , m_message(std::move(message))
    , m_underlying(std::move(underlying))
{
    // Must run after the initializer list, because errorDescription() reads the kind, status and
    // message. what() is noexcept and returns a pointer into this array, so the text is made here
    // and lives as long as the error.
    m_what = errorDescription().toUtf8();
}

ASCAPIError ASCAPIError::network(const QString &underlyingDescription, std::exception_ptr underlying)
{
    return ASCAPIError(Kind::network, 0, underlyingDescription, std::move(underlying));
}

ASCAPIError ASCAPIError::httpStatus(int status)
{
    return ASCAPIError(Kind::httpStatus, status);
}

ASCAPIError ASCAPIError::http(int status, std::optional<QString> message)
{
    return ASCAPIError(Kind::http, status, std::move(message));
}

QString ASCAPIError::errorDescription() const
{
    switch (m_kind) {
    case Kind::network:
        return QStringLiteral("Network error: ") + m_message.value_or(QString());
    case Kind::httpStatus:
    case Kind::http: {
        QString text;
        // An absent or empty server message makes `http` read exactly like `httpStatus`. Only then
        // does a 409 get the version hint; a message from the server takes its place.
        if (m_kind == Kind::http && m_message && !m_message->isEmpty()) {
            // The message is substituted last, so a "%1" inside the server's text stays as it is.
            text = QStringLiteral("Server error (HTTP %1): %2").arg(m_status).arg(*m_message);
        } else {
            text = QStringLiteral("Server error (HTTP %1).").arg(m_status);
            if (m_status == 409)
                text += QLatin1Char(' ') + ascVersionConflictHint;
        }
        // http(403, "Forbidden") becomes "Server error (HTTP 403): Forbidden. Client error: App
        // Store Connect refused the key."
        if (const QString sentence = statusClassSentence(m_status); !sentence.isEmpty()) {
            // The server's own text may end without a full stop.
            if (!text.endsWith(QLatin1Char('.')) && !text.endsWith(QLatin1Char('!'))
                && !text.endsWith(QLatin1Char('?')))
                text += QLatin1Char('.');
            text += QLatin1Char(' ') + sentence;
        }
        return text;
    }
    case Kind::missingCredentials:
        return QStringLiteral("Missing Issuer ID, Key ID, or Private Key.");
    case Kind::invalidPrivateKey:
        return QStringLiteral("Invalid .p8 private key format.");
    case Kind::unauthorized:
        return QStringLiteral("Unauthorized. Check Issuer ID, Key ID, and Private Key permissions.");
    case Kind::invalidResponse:
        return QStringLiteral("Invalid response.");
    }
    return {};
}

QString ascErrorDescription(const std::exception_ptr &error)
{
    // `error` must hold an exception, since rethrowing a null pointer is undefined. ASCAPIError
    // derives from std::exception, so its handler has to come first.
    try {
        std::rethrow_exception(error);
    } catch (const ASCAPIError &e) {
        return e.errorDescription();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error.");
    }
}

std::optional<QString> ascFailureCause(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ASCAPIError &e) {
        if (e.kind() == ASCAPIError::Kind::network)
            return QStringLiteral("network");
        if (e.kind() == ASCAPIError::Kind::unauthorized)
            return QStringLiteral("key refused");
        // The remaining kinds carry no HTTP status to judge by, so they have no cause here.
        if (e.kind() != ASCAPIError::Kind::http && e.kind() != ASCAPIError::Kind::httpStatus)
            return std::nullopt;
        if (e.status() == 401 || e.status() == 403)
            return QStringLiteral("key refused");
        if (e.status() == 429)
            return QStringLiteral("throttled");
        // What falls through is a refusal of the content: 503 gives "server error", while 409 or
        // 422 gives none.
        if (e.status() >= 500)
            return QStringLiteral("server error");
        return std::nullopt;
    } catch (const ASCTransportError &e) {
        // A cancelled request has no cause to report; the other transport failures count as the
        // network's.
        if (e.kind() == ASCTransportError::Kind::cancelled)
            return std::nullopt;
        return QStringLiteral("network");
    } catch (...) {
        return std::nullopt;
    }
}
