#pragma once

#include "platform/UserNotification.h"

// Where user notifications are shown: the desktop's notification service in the
// application, a recorder in tests. Adding never blocks and reports nothing.
class UserNotificationSink
{
public:
    virtual ~UserNotificationSink() = default;
    virtual void add(const UserNotification &notification) = 0;
};
