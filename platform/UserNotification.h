#pragma once

#include <QString>

// One local notification for the user: an identifier of our own (a kind's prefix and a
// new UUID), a title and a body, with the desktop's default sound.
struct UserNotification {
    QString identifier;
    QString title;
    QString body;

    friend bool operator==(const UserNotification &, const UserNotification &) = default;
};
