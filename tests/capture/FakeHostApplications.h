/*
 * Answers queries from public fields that a test fills in, records activate() calls without
 * changing the front application, and keeps activation handlers in a list. activateFromOutside()
 * sets the front application before it calls the handlers, so a handler that asks for the front
 * application already gets the new one.
 */
#pragma once

#include "platform/HostApplications.h"

// Scripted applications and windows for the capture tests.
class FakeHostApplications : public HostApplications
{
public:
    std::vector<Application> running;
    std::optional<Application> front;
    std::optional<std::vector<Window>> windows = std::vector<Window> {};
    bool screenCapture = false;
    std::vector<qint64> activated;

    std::vector<Application> runningApplications() const override { return running; }
    std::optional<Application> frontmostApplication() const override { return front; }
    std::optional<std::vector<Window>> onScreenWindows() const override { return windows; }
    bool screenCaptureAllowed() const override { return screenCapture; }
    bool activate(qint64 pid) override
    {
        activated.push_back(pid);
        return true;
    }

    Cancellable observeActivations(ActivationHandler handler) override
    {
        activationHandlers.push_back(std::move(handler));
        // Cancelling empties the slot instead of erasing it, so the indexes held by other
        // cancellables stay right. The closure holds this, so the fake must outlive it.
        return Cancellable([this, index = activationHandlers.size() - 1] { activationHandlers[index] = nullptr; });
    }
    // As the desktop does when the user switches to the application.
    void activateFromOutside(const Application &application)
    {
        front = application;
        // Loops over a copy, because a handler may subscribe again and so reallocate the list
        // during the loop.
        for (const auto &handler : std::vector(activationHandlers))
            if (handler)
                handler(application);
    }
    std::vector<ActivationHandler> activationHandlers;

    static Application simulatorApp(qint64 pid = 42)
    {
        return { QString("com.apple.iphonesimulator"), QString("Simulator"), QString("/Applications/Simulator.app"),
            pid };
    }
    static Window window(qint64 pid, QRectF frame = { 100, 100, 400, 800 }, qint64 layer = 0)
    {
        return { layer, pid, QString("Simulator"), std::nullopt, frame, 1 };
    }
};
