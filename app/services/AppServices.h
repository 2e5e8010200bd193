#pragma once

#include "appstore/AppStoreServices.h"
#include "canvas/CanvasServices.h"
#include "capture/CaptureServices.h"
#include "platform/PlatformServices.h"
#include "render/RenderServices.h"

#include <functional>
#include <memory>

namespace MCPDesignTools {
struct AppStoreConnectAccess;
}
struct ASCAPIClient;
class ASCLibraryClient;
class UserDefaults;
class AgentDocumentController;
class AppASCSettings;
class ASCSecretStore;
class AppTranslationSettings;
class CloudTranslationSession;
class AppNotifications;
class DocumentController;
class MCPService;

// Every area's services, installed together at start-up: the one place that wires the
// areas to the implementations above them.
struct AppServices {
    PlatformServices platform;
    RenderServices render;
    CanvasServices canvas;
    AppStoreServices appStore;
    CaptureServices capture;

    // What the application runs with. An area whose implementation is not part of the
    // application yet keeps its default.
    [[nodiscard]] static AppServices application();
    // Makes `services` every area's current services, in one call.
    static void install(const AppServices &services = application());
    // Every area back to what it does with nothing installed.
    static void reset();
    // Shows the agent server the application's documents and starts it when the user
    // turned it on; the answer keeps the document windows registered while it lives.
    [[nodiscard]] static std::shared_ptr<AgentDocumentController> startAgentServer(DocumentController &documents);
    // The process's translation settings and its one HTTP session of cloud translation.
    [[nodiscard]] static std::shared_ptr<AppTranslationSettings> translationSettings();
    [[nodiscard]] static std::shared_ptr<CloudTranslationSession> cloudTranslationSession();
    // The App Store Connect accounts and the keychain store of their secrets.
    [[nodiscard]] static AppASCSettings &ascSettings();
    // The agent tools' view of the App Store Connect accounts `settings` gives; every call
    // builds its own clients with `makeClient` and `makeLibraryClient`. `settings` is
    // asked only when a tool needs the accounts, so starting the agent server reads no
    // keychain.
    [[nodiscard]] static MCPDesignTools::AppStoreConnectAccess appStoreConnectAccess(
        std::function<AppASCSettings &()> settings, UserDefaults &defaults, std::function<ASCAPIClient()> makeClient,
        std::function<std::shared_ptr<ASCLibraryClient>(std::function<QString()> jwt)> makeLibraryClient);
    [[nodiscard]] static ASCSecretStore &ascSecretStore();
    // At start-up: tells the user of screenshot publishes a crash or forced quit stopped
    // half-way and restores the earlier screenshots where the user asks for it.
    static void recoverInterruptedPublishes();
    // Stores the analytics opt-in and tells the process's analytics client at once.
    static void setAnalyticsEnabled(bool enabled);
    // The agent server's summary of a burst of edits becomes a notification for the user.
    static void notifyAgentEdits(MCPService &service, AppNotifications &notifications);
};
