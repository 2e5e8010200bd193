/*
 * Builds notices without buttons: each text is moved into a closure that hands it back when asked,
 * and each call draws a fresh identifier, so two alerts with equal texts still differ.
 */
#include "canvas/alerts/AnyUserAlert.h"

#include "model/core/VXUserAlert.h"

AnyUserAlert AnyUserAlert::make(const VXUserAlert &error)
{
    return make(error.errorDescription(), error.failureReason());
}

AnyUserAlert AnyUserAlert::make(QString title, QString message)
{
    return AnyUserAlert {
        QUuid::createUuid(),
        [title = std::move(title)]() -> std::optional<QString> { return title; },
        [message = std::move(message)]() -> std::optional<QString> { return message; },
        std::nullopt,
    };
}
