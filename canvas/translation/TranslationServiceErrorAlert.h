#pragma once

#include "model/core/VXUserAlert.h"

#include <optional>

// Translating into a language failed. It has no identity of its own: every read of
// id() gives a new one.
class TranslationServiceErrorAlert : public VXUserAlert
{
public:
    // The language as the user knows it, and the underlying error's own words.
    static TranslationServiceErrorAlert apiFailed(QString languageName, std::optional<QString> message);

    [[nodiscard]] const QString &languageName() const { return m_languageName; }
    [[nodiscard]] const std::optional<QString> &message() const { return m_message; }

    // "Translation failed".
    [[nodiscard]] QString errorDescription() const override;
    [[nodiscard]] QString failureReason() const override;
    [[nodiscard]] QString id() const override;

private:
    TranslationServiceErrorAlert(QString languageName, std::optional<QString> message);

    QString m_languageName;
    std::optional<QString> m_message;
};
