#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>

// A failure of the asset-library path and the upload vocabulary: one fixed sentence
// shown to the user as it stands.
class ASCLibraryFailure : public std::exception
{
public:
    explicit ASCLibraryFailure(std::optional<QString> description)
        : m_description(std::move(description))
        , m_what(m_description.value_or(QString()).toUtf8())
    {
    }

    [[nodiscard]] const std::optional<QString> &errorDescription() const { return m_description; }
    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

private:
    std::optional<QString> m_description;
    QByteArray m_what;
};
