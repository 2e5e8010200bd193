#pragma once

#include <QFont>
#include <future>
#include <optional>
#include <thread>

// Start-up work that the main thread would otherwise wait for on its way to the first
// window, done on a second core meanwhile: fontconfig's configuration while the
// application object is made, then the list of installed fonts and the connection to
// the session bus. All of it is process-wide and guarded by its library, so the main
// thread finds it ready or waits for the rest.
class StartupWarmUp
{
public:
    StartupWarmUp();
    ~StartupWarmUp();
    StartupWarmUp(const StartupWarmUp &) = delete;
    StartupWarmUp &operator=(const StartupWarmUp &) = delete;

    // Once the application object exists: the rest of the work.
    void applicationReady();
    // Waits for the work to end; before the application object goes.
    void finish();

private:
    // The interface font, or none when the application never became ready.
    std::promise<std::optional<QFont>> m_ready;
    bool m_readySent = false;
    std::thread m_thread;
};
