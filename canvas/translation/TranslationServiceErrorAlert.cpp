/*
 * Words the alert for a translation that failed. failureReason() sorts the failure by how the
 * error's message begins, as a server failure, a refused request or anything else, and joins a
 * main sentence, an optional detail and the message itself. The language name and the message are
 * set at construction and have no setters.
 */
#include "canvas/translation/TranslationServiceErrorAlert.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QUuid>

TranslationServiceErrorAlert::TranslationServiceErrorAlert(QString languageName, std::optional<QString> message)
    : m_languageName(std::move(languageName))
    , m_message(std::move(message))
{
}

TranslationServiceErrorAlert TranslationServiceErrorAlert::apiFailed(
    QString languageName, std::optional<QString> message)
{
    return TranslationServiceErrorAlert(std::move(languageName), std::move(message));
}

QString TranslationServiceErrorAlert::errorDescription() const
{
    return QCoreApplication::translate("TranslationServiceErrorAlert", "Translation failed");
}

// "HTTP 503: busy" gives the server sentence and then the message in brackets. "HTTP 429: slow
// down" gives the connection and key sentence, the throttling detail and the message. With no
// message, the connection and key sentence stands alone.
QString TranslationServiceErrorAlert::failureReason() const
{
    // A provider's "HTTP 5xx" is its own server failing: neither the connection nor the key
    // would mend it. 501 says only that a request style is not served.
    static const QRegularExpression serverFailure(QStringLiteral("^HTTP 5(?!01)\\d\\d(:|$)"));
    // The status has to be followed by a colon or the end of the text: "HTTP 503" and "HTTP 503:
    // busy" count as server failures, while "HTTP 503 busy" gets the general sentence.
    const bool serverFailed = m_message && serverFailure.match(*m_message).hasMatch();
    QString reason = serverFailed
        ? QCoreApplication::translate("TranslationServiceErrorAlert",
            "We couldn\u2019t translate %1. The translation provider\u2019s server failed; try again later.")
              .arg(m_languageName)
        : QCoreApplication::translate("TranslationServiceErrorAlert",
            "We couldn\u2019t translate %1. Check your internet connection, API key/limits, and try again.")
              .arg(m_languageName);
    // A 4xx is the provider turning the request down, and says so after the sentence above.
    static const QRegularExpression clientFailure(QStringLiteral("^HTTP (4\\d\\d)(:|$)"));
    // A default-constructed match reports no match, so an absent message skips the detail without
    // a separate test.
    if (const auto refused = m_message ? clientFailure.match(*m_message) : QRegularExpressionMatch();
        refused.hasMatch()) {
        const int status = refused.captured(1).toInt();
        reason += QLatin1Char(' ')
            + (status == 401 || status == 403 ? QCoreApplication::translate(
                   "TranslationServiceErrorAlert", "Client error: the translation provider refused the key.")
                    : status == 429 ? QCoreApplication::translate("TranslationServiceErrorAlert",
                          "Throttled: the translation provider limits how often it is asked.")
                                    : QCoreApplication::translate("TranslationServiceErrorAlert",
                                        "Client error: the translation provider refused the request."));
    }
    // The message is joined on after arg() has run, so a "%1" inside the provider's words stays as
    // it is. An empty message adds no empty brackets.
    if (m_message && !m_message->isEmpty())
        reason += QStringLiteral(" (") + *m_message + QLatin1Char(')');
    return reason;
}

QString TranslationServiceErrorAlert::id() const
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
