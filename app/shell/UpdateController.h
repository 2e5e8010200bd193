#pragma once

#include <QString>
#include <functional>

// The software-update service of the application. A Linux build has no updater of its
// own (new versions come from where it was installed), so a check never goes over the
// network: asking for one reports that updates are not available here, and the
// automatic background check is off.
class UpdateController
{
public:
    // Shows a message to the user: a title and a sentence.
    using Reporter = std::function<void(const QString &title, const QString &message)>;

    // The process's controller, created on first use (main thread).
    [[nodiscard]] static UpdateController &shared();

    [[nodiscard]] static QString unavailableTitle();
    [[nodiscard]] static QString unavailableMessage();

    // The "Check for Updates…" command stays available, so a user who asks learns why
    // nothing is checked.
    [[nodiscard]] bool canCheckForUpdates() const { return true; }
    [[nodiscard]] bool automaticallyChecksForUpdates() const { return false; }

    // The user's check: reports that updates are not available on this build.
    void checkForUpdates();
    // The quiet check after launch: there is nothing to ask, so it does nothing.
    void checkForUpdatesInBackground() { }

    // Where checkForUpdates() reports; by default an information dialog.
    void setReporter(Reporter reporter);

private:
    UpdateController();

    Reporter m_reporter;
};
