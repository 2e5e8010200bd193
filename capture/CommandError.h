/*
 * Pairs a failure category, for code that branches on it, with finished text for the user. The
 * static factories fill in both at once and take the text by value, so a temporary string is moved
 * rather than copied.
 */
#pragma once

#include <QString>

// The error of every simulator operation. Each carries its complete user-facing text,
// shown unchanged.
struct CommandError {
    enum class Kind {
        securityScopeError,
        simctlNotFound,
        processFailed,
        launchFailed,
        parsingFailed,
        fileOperationFailed,
        generalError,
    };

    // A default-constructed error is a general one with an empty message, and would show as blank
    // text.
    Kind kind = Kind::generalError;
    QString message;

    [[nodiscard]] const QString &errorDescription() const { return message; }

    [[nodiscard]] static CommandError securityScope(QString text)
    {
        return { Kind::securityScopeError, std::move(text) };
    }
    [[nodiscard]] static CommandError processFailed(QString text) { return { Kind::processFailed, std::move(text) }; }
    [[nodiscard]] static CommandError launchFailed(QString text) { return { Kind::launchFailed, std::move(text) }; }
    [[nodiscard]] static CommandError parsingFailed(QString text) { return { Kind::parsingFailed, std::move(text) }; }
    [[nodiscard]] static CommandError fileOperation(QString text)
    {
        return { Kind::fileOperationFailed, std::move(text) };
    }
    [[nodiscard]] static CommandError general(QString text) { return { Kind::generalError, std::move(text) }; }

    // Compares kind and message, so two failures of the same kind with different texts are
    // unequal.
    friend bool operator==(const CommandError &, const CommandError &) = default;
};
