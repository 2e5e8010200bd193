#pragma once

#include "platform/Cancellable.h"

#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Other applications and their windows, as the capture panel needs them to find the
// iOS Simulator. The desktop does not tell us about other applications' windows, so the
// built-in provider reports only this application and never a Simulator; tests install
// a scripted one.
class HostApplications
{
public:
    struct Application {
        std::optional<QString> bundleID;
        std::optional<QString> localizedName;
        std::optional<QString> bundlePath;
        qint64 processID = 0;
        friend bool operator==(const Application &, const Application &) = default;
    };
    // One entry of the on-screen window list.
    struct Window {
        std::optional<qint64> layer;
        std::optional<qint64> ownerProcessID;
        std::optional<QString> ownerName;
        std::optional<QString> title;
        QRectF frame;
        qint64 windowNumber = 0;
        friend bool operator==(const Window &, const Window &) = default;
    };

    virtual ~HostApplications() = default;

    [[nodiscard]] virtual std::vector<Application> runningApplications() const = 0;
    [[nodiscard]] virtual std::optional<Application> frontmostApplication() const = 0;
    // The on-screen windows front to back, desktop elements left out; none when the list
    // cannot be read.
    [[nodiscard]] virtual std::optional<std::vector<Window>> onScreenWindows() const = 0;
    // Whether the process may already read other windows' titles (never asks the user).
    [[nodiscard]] virtual bool screenCaptureAllowed() const = 0;
    // Brings the application to the front; false when it cannot.
    virtual bool activate(qint64 processID) = 0;
    // Tells of each application that becomes the active one, on the main thread. The
    // desktop does not tell of other applications here, so the built-in provider never
    // calls it.
    using ActivationHandler = std::function<void(const Application &)>;
    [[nodiscard]] virtual Cancellable observeActivations(ActivationHandler handler);

    // The running application with that process identifier.
    [[nodiscard]] std::optional<Application> application(qint64 processID) const;

    [[nodiscard]] static std::shared_ptr<HostApplications> shared();
    // Replaces the shared provider (tests); none puts the built-in one back.
    static void install(std::shared_ptr<HostApplications> provider);

protected:
    HostApplications() = default;
};
