#pragma once

#include "platform/Cancellable.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

// What the window services learn about applications coming to the front. The desktop
// tells us only about our own application: others are reported as unknown (none), and
// the activation of another application is never announced here.
class ApplicationActivation
{
public:
    struct Application {
        std::optional<QString> bundleID;
        std::optional<QString> name;
        friend bool operator==(const Application &, const Application &) = default;
    };
    struct Handlers {
        std::function<void()> didBecomeActive;
        std::function<void()> didResignActive;
        // Another application came to the front.
        std::function<void(const Application &)> didActivateApplication;
        // The user pressed, moved, dragged, scrolled or typed in this application.
        std::function<void()> userInput;
    };

    virtual ~ApplicationActivation() = default;

    [[nodiscard]] virtual bool isApplicationActive() const = 0;
    // The application in front; none when the desktop does not tell.
    [[nodiscard]] virtual std::optional<Application> frontmostApplication() const = 0;
    // This application's own identifier.
    [[nodiscard]] virtual std::optional<QString> ownBundleIdentifier() const = 0;
    // Calls the handlers on the main thread until the answer is cancelled.
    [[nodiscard]] virtual Cancellable observe(Handlers handlers) = 0;

    // "app.glimmet", as the application identifies itself.
    static inline const QString bundleIdentifier = QStringLiteral("app.glimmet");

protected:
    ApplicationActivation() = default;
};
