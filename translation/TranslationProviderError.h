#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <string>

// The cloud translation's own failures, with the texts the user sees.
class TranslationProviderError : public std::exception
{
public:
    enum class Kind { httpError, invalidResponse, decodingError, modelNotFound };

    // "HTTP <status>: <message>", or "Unknown error" for a reply that is not UTF-8 text.
    [[nodiscard]] static TranslationProviderError httpError(int status, std::optional<QString> message);
    // "Invalid translation response."
    [[nodiscard]] static TranslationProviderError invalidResponse();
    // "Failed to decode response."
    [[nodiscard]] static TranslationProviderError decodingError();
    // The provider answered `status` that it has no model of that name: the text names
    // the model and the setting that picks another.
    [[nodiscard]] static TranslationProviderError modelNotFound(int status, QString model);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] int status() const { return m_status; }
    // The reply's text; for modelNotFound, the model's name.
    [[nodiscard]] const std::optional<QString> &message() const { return m_message; }
    [[nodiscard]] QString errorDescription() const;
    [[nodiscard]] const char *what() const noexcept override { return m_what.c_str(); }

private:
    TranslationProviderError(Kind kind, int status, std::optional<QString> message);

    Kind m_kind;
    int m_status;
    std::optional<QString> m_message;
    std::string m_what;
};

// A failed network exchange: no connection, a time-out, a cancelled transfer. It ends a
// cloud call at once; a cancelled one is an interruption, not a failure of the work.
class CloudNetworkError : public std::exception
{
public:
    enum class Kind { cancelled, timedOut, connection };

    CloudNetworkError(Kind kind, QString description);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] bool isCancelled() const { return m_kind == Kind::cancelled; }
    [[nodiscard]] const QString &errorDescription() const { return m_description; }
    [[nodiscard]] const char *what() const noexcept override { return m_what.c_str(); }

private:
    Kind m_kind;
    QString m_description;
    std::string m_what;
};
