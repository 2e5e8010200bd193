#pragma once

#include <QString>
#include <QUuid>
#include <QVariantMap>
#include <optional>

// The content of one studio toast, as read from a "GMStudioToastRequested" notification.
struct StudioToastPayload {
    QUuid id;
    QString title;
    std::optional<QString> message;
    std::optional<QString> symbol;
    bool showsUndoHint = false;
    std::optional<QString> completionSymbol;

    // Optional values are read leniently: a value of another type counts as absent (a
    // fresh identifier, false). No "title" text: none.
    [[nodiscard]] static std::optional<StudioToastPayload> fromUserInfo(const QVariantMap &userInfo);
    // How long the toast stays: longer while its success icon plays, and never shorter than
    // its words take to read.
    [[nodiscard]] double displaySeconds() const;
    // The second line: the undo hint, else the message, else nothing.
    [[nodiscard]] std::optional<QString> secondLine() const;
    // "Press Ctrl+Z to undo", with the platform's own name for the undo keys.
    [[nodiscard]] static QString undoHintText();

    friend bool operator==(const StudioToastPayload &, const StudioToastPayload &) = default;
};
