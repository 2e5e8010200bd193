/*
 * Builds the two exception types of cloud translation along with their messages. A
 * TranslationProviderError comes from the named factories, its constructor being private, and each
 * factory fills the fields its kind uses. Both types render their text once, at construction, into
 * a std::string, so that what() can return a pointer that stays valid with the exception.
 */
#include "translation/TranslationProviderError.h"

TranslationProviderError::TranslationProviderError(Kind kind, int status, std::optional<QString> message)
    : m_kind(kind)
    , m_status(status)
    , m_message(std::move(message))
{
    // Done in the body, when the kind, status and message that errorDescription reads have been
    // set.
    m_what = errorDescription().toStdString();
}

TranslationProviderError TranslationProviderError::httpError(int status, std::optional<QString> message)
{
    return { Kind::httpError, status, std::move(message) };
}

TranslationProviderError TranslationProviderError::invalidResponse()
{
    return { Kind::invalidResponse, 0, std::nullopt };
}

TranslationProviderError TranslationProviderError::decodingError()
{
    return { Kind::decodingError, 0, std::nullopt };
}

TranslationProviderError TranslationProviderError::modelNotFound(int status, QString model)
{
    return { Kind::modelNotFound, status, std::move(model) };
}

QString TranslationProviderError::errorDescription() const
{
    switch (m_kind) {
    case Kind::httpError:
        // Status 500 without a message reads "HTTP 500: Unknown error".
        return QStringLiteral("HTTP ") + QString::number(m_status) + QStringLiteral(": ")
            + m_message.value_or(QStringLiteral("Unknown error"));
    case Kind::invalidResponse:
        return QStringLiteral("Invalid translation response.");
    case Kind::decodingError:
        return QStringLiteral("Failed to decode response.");
    case Kind::modelNotFound:
        return QStringLiteral("The provider has no model named \u201C") + m_message.value_or(QString())
            + QStringLiteral("\u201D. Enter a model it offers in Settings > Translations > Model.");
    }
    return {};
}

CloudNetworkError::CloudNetworkError(Kind kind, QString description)
    : m_kind(kind)
    , m_description(std::move(description))
    , m_what(m_description.toStdString())
{
}
