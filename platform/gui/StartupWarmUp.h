#pragma once

#include <thread>

// Start-up work that the main thread would otherwise wait for on its way to the first
// window, done on a second core meanwhile: the font database (fontconfig's configuration
// and the list of installed fonts) and the connection to the session bus. Both are
// process-wide and guarded by their libraries, so the main thread finds them ready or
// waits for the rest. Made once the application object exists; joins when destroyed.
class StartupWarmUp
{
public:
    StartupWarmUp();
    ~StartupWarmUp();
    StartupWarmUp(const StartupWarmUp &) = delete;
    StartupWarmUp &operator=(const StartupWarmUp &) = delete;

private:
    std::thread m_thread;
};
