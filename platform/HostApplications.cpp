/*
 * Supplies the process-wide provider of information on applications, and a built-in one that knows
 * only this process. The provider sits in a slot behind a mutex: `shared()` fills it when empty
 * and `install()` overwrites it.
 */
#include "platform/HostApplications.h"

#include "platform/ApplicationActivation.h"

#include <QCoreApplication>
#include <mutex>

namespace {

// The desktop only reports this application.
class DesktopHostApplications final : public HostApplications
{
public:
    std::vector<Application> runningApplications() const override { return { self() }; }
    std::optional<Application> frontmostApplication() const override { return std::nullopt; }
    // An empty list, not nullopt: nullopt would mean that the list could not be read.
    std::optional<std::vector<Window>> onScreenWindows() const override { return std::vector<Window> {}; }
    bool screenCaptureAllowed() const override { return false; }
    bool activate(qint64) override { return false; }

private:
    static Application self()
    {
        Application app;
        app.bundleID = ApplicationActivation::bundleIdentifier;
        app.localizedName = QCoreApplication::applicationName();
        app.bundlePath = QCoreApplication::applicationFilePath();
        app.processID = QCoreApplication::applicationPid();
        return app;
    }
};

struct HostApplicationsSlot {
    std::mutex mutex;
    std::shared_ptr<HostApplications> provider;
};
// A function-local static is built at first use, and so is ready even for a caller running during
// static initialisation.
HostApplicationsSlot &hostApplicationsSlot()
{
    static HostApplicationsSlot slot;
    return slot;
}

} // namespace

std::optional<HostApplications::Application> HostApplications::application(qint64 processID) const
{
    // Built on the virtual `runningApplications()`, so an installed provider's list is searched
    // without an override of this method.
    for (const Application &app : runningApplications()) {
        if (app.processID == processID)
            return app;
    }
    return std::nullopt;
}

std::shared_ptr<HostApplications> HostApplications::shared()
{
    auto &slot = hostApplicationsSlot();
    std::lock_guard lock(slot.mutex);
    if (!slot.provider)
        slot.provider = std::make_shared<DesktopHostApplications>();
    // The caller shares ownership, so a provider it holds stays alive after `install()` replaces
    // it.
    return slot.provider;
}

void HostApplications::install(std::shared_ptr<HostApplications> provider)
{
    auto &slot = hostApplicationsSlot();
    std::lock_guard lock(slot.mutex);
    // A null pointer empties the slot, and the next `shared()` call makes a new built-in provider.
    slot.provider = std::move(provider);
}

Cancellable HostApplications::observeActivations(ActivationHandler handler)
{
    Q_UNUSED(handler);
    return {};
}
