#pragma once

#include "capture/AppInfo.h"
#include "capture/CaptureWidgetAttachment.h"
#include "capture/CommandError.h"
#include "capture/SimulatorCommands.h"
#include "capture/SimulatorInfo.h"
#include "platform/Cancellable.h"
#include "platform/Observation.h"
#include "platform/Subject.h"

#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class Scheduler;
class VXArtboard;
class VXCanvasViewModel;
struct VXTemplate;

// The capture panel's content: its state and the road by which one press of the capture
// button turns the simulator's screen into an image in an artboard of the active
// document. The panel's widgets read and drive it. Main thread only.
class ModifiedCaptureWidgetContentView : public std::enable_shared_from_this<ModifiedCaptureWidgetContentView>
{
public:
    // Where the next capture goes: a new artboard, or an existing one.
    struct TargetChoice {
        std::optional<QUuid> artboard;
        [[nodiscard]] static TargetChoice makeNew() { return {}; }
        [[nodiscard]] static TargetChoice existing(const QUuid &id) { return { id }; }
        [[nodiscard]] bool isNew() const { return !artboard; }
        // "new", or the UUID's upper-case text.
        [[nodiscard]] QString id() const;
        friend bool operator==(const TargetChoice &, const TargetChoice &) = default;
    };

    struct StatusBarPreset {
        QString id;
        QString label;
        SimulatorCommands::StatusBarDataNetwork network;
        SimulatorCommands::StatusBarBatteryState batteryState;
        int batteryLevel;
    };
    struct LocationPreset {
        QString id;
        QString label;
        double latitude;
        double longitude;
    };
    [[nodiscard]] static const std::vector<StatusBarPreset> &statusBarPresets();
    [[nodiscard]] static const std::vector<LocationPreset> &locationPresets();
    // "Extra Small" ... "Extra Extra Extra Large", index 3 "Large (Default)".
    [[nodiscard]] static QString contentSizeLabel(int index);

    // One simctl command for the attached simulator, given the Xcode and the UDID.
    using OverrideOperation
        = std::function<CommandResult<QString>(const SimulatorCommands &, const QString &xcode, const QString &udid)>;
    [[nodiscard]] static OverrideOperation statusBarPresetOperation(const StatusBarPreset &preset);
    [[nodiscard]] static OverrideOperation clearStatusBarOperation();
    [[nodiscard]] static OverrideOperation setLocationOperation(const LocationPreset &preset);
    [[nodiscard]] static OverrideOperation clearLocationOperation();
    [[nodiscard]] static OverrideOperation appearanceOperation(SimulatorCommands::UIAppearance appearance);
    [[nodiscard]] static OverrideOperation contentSizeOperation(int index);
    [[nodiscard]] static OverrideOperation resetOverridesOperation();
    // "37.7749,-122.4194"
    [[nodiscard]] static QString coordinatesText(double latitude, double longitude);

    // Runs the operation in the background; a failure leaves "<label> failed: <first line>".
    void runOverride(const QString &label, OverrideOperation operation);
    void chooseAppearance(SimulatorCommands::UIAppearance appearance);
    void commitContentSize(int index);
    // "none" clears; a preset id applies it.
    void chooseStatusBarPreset(const QString &id);
    void chooseLocationPreset(const QString &id);
    void resetSimulatorOverrides();
    void applyReadBackState(const SimulatorCommands::UIState &state);
    [[nodiscard]] QString statusBarLabel() const;
    [[nodiscard]] QString locationLabel() const;

    struct Environment {
        std::shared_ptr<Scheduler> scheduler;
        std::shared_ptr<SimulatorCommands> commands;
        // The document the capture lands in; none: the registry's active one.
        std::function<std::shared_ptr<VXCanvasViewModel>()> activeViewModel = {};
        // Runs the screenshot off the main thread; none: the global thread pool.
        std::function<void(std::function<void()>)> runInBackground = {};
        // Sent before the active document changes; none: the registry's signal.
        Subject<bool> *activeViewModelWillChange = nullptr;
    };

    [[nodiscard]] static std::shared_ptr<ModifiedCaptureWidgetContentView> make(
        CaptureWidgetAttachment attachment, Environment environment);

    // --- State ---
    CaptureWidgetAttachment attachment;
    std::vector<AppInfo> installedApps;
    std::optional<AppInfo> selectedApp;
    std::optional<QString> selectedLocalization;
    bool isLoadingApps = false;
    bool hasAutoLoadedApps = false;
    bool userHasManuallyChangedTarget = false;
    TargetChoice targetChoice;
    bool showCaptureSuccess = false;
    bool captureButtonDisabled = false;
    bool isCapturing = false;
    std::optional<QString> captureErrorMessage;
    std::optional<QString> xcodeURLCached;
    std::optional<QString> developerURLCached;
    bool suppressAutoTargetSyncForNextSelection = false;
    std::optional<QString> overrideErrorMessage;
    std::optional<SimulatorCommands::UIAppearance> selectedAppearance;
    int contentSizeIndex = 3;
    QString selectedStatusBarPresetID = QStringLiteral("none");
    QString selectedLocationPresetID = QStringLiteral("none");
    std::optional<QString> simulatorOSLabel;

    // Receives the capture requests of the button and the panel's Space key.
    void observeCaptureRequests();
    // Resolves the Xcode and Developer-folder grants once; each keeps its access until it
    // is replaced or the content goes away. Then the app list is loaded, once, and the
    // simulator's state read back.
    void resolveSettings();
    ~ModifiedCaptureWidgetContentView();

    // Sent after any state change the panel shows.
    [[nodiscard]] ObservationRegistrar &observation() { return m_observation; }
    void changed();

    [[nodiscard]] std::shared_ptr<VXCanvasViewModel> activeViewModel() const;
    [[nodiscard]] bool canCapture() const;

    // The capture button: the analytics event, then the capture request notification.
    void requestCapture();
    // The request notification's receiver.
    void handleCaptureRequest();
    void startCapture();
    void handleCaptureResult(const CommandResult<QString> &result, const std::shared_ptr<VXCanvasViewModel> &viewModel);

    // Puts a taken screenshot into the target; `templates` give a new artboard its starter layout.
    void placeCapture(const QString &path, const std::vector<VXTemplate> &templates,
        const std::shared_ptr<VXCanvasViewModel> &viewModel);
    std::optional<QUuid> createArtboardForCapture(
        const QUrl &screenshot, const std::vector<VXTemplate> &templates, VXCanvasViewModel &viewModel);
    void updateArtboardForCapture(const QUuid &artboardID, const QUrl &screenshot, VXCanvasViewModel &viewModel);
    // True when the artboard was found (the success flash then runs).
    bool focusCapturedArtboard(const QUuid &artboardID, VXCanvasViewModel &viewModel);
    void flashCaptureSuccess();
    void applyTargetToCanvas();

    [[nodiscard]] static std::optional<QString> simulatorFamily(const QString &name);
    // The canvas selection becomes the one artboard, as the canvas's own selecting makes it.
    static void selectOnly(VXCanvasViewModel &viewModel, const QUuid &artboardID);
    [[nodiscard]] std::shared_ptr<VXArtboard> captureTarget(const std::shared_ptr<VXArtboard> &base,
        const std::optional<QString> &languageCode, VXCanvasViewModel &viewModel) const;
    bool applyStarterTemplate(const QUuid &artboardID, const QString &sizePresetID,
        const std::vector<VXTemplate> &templates, VXCanvasViewModel &viewModel);
    [[nodiscard]] std::optional<QUuid> bestMatchingDevice(
        const QUuid &artboardID, const QString &assetName, double aspectRatio, VXCanvasViewModel &viewModel) const;
    std::optional<QUuid> addCaptureDevice(
        const QUuid &artboardID, const QString &assetName, VXCanvasViewModel &viewModel);
    void replaceDevices(const QUuid &artboardID, const QString &assetName, VXCanvasViewModel &viewModel);
    // "German (de)", the bare code when the locale cannot name it, "Default" without one.
    [[nodiscard]] static QString languageLabel(const std::optional<QString> &localization);

    // --- What the panel shows ---
    // The panel's colour roles for its status texts and dot.
    enum class Tint { accent, blue, green, orange, grey };
    // False exactly when the panel is attached and has a document to capture into.
    [[nodiscard]] bool showsConnectionStatus() const;
    [[nodiscard]] QString connectionStatusText() const;
    [[nodiscard]] Tint connectionStatusColor() const;
    [[nodiscard]] Tint headerStatusColor() const;
    // One entry of the header's simulator menu.
    struct HeaderDevice {
        QString id;
        QString name;
        friend bool operator==(const HeaderDevice &, const HeaderDevice &) = default;
    };
    // The attachments in the order given; a name that two attachments share gains the
    // found simulator's OS ("iPhone 16 (iOS 18.0)").
    [[nodiscard]] static std::vector<HeaderDevice> headerDevices(
        const std::vector<CaptureWidgetAttachment> &sortedAttachments, const std::vector<SimulatorInfo> &found);
    // The warning of the artboard row when the target's device family is not the simulator's.
    [[nodiscard]] std::optional<QString> deviceMismatchMessage() const;
    enum class CapturePhase { ready, capturing, added, unavailable };
    [[nodiscard]] CapturePhase capturePhase() const;
    [[nodiscard]] QString captureAccessibilityLabel() const;
    [[nodiscard]] QString captureTipText() const;
    // The "Capture Failed" alert's message.
    [[nodiscard]] QString captureErrorText() const;
    // The panel's content height for a content of ideal height `height`: 160 to 640.
    [[nodiscard]] static int fittedContentHeight(double height);
    static constexpr int panelContentWidth = 280;

    // The app list read from the attached simulator; a failure keeps the old list.
    void applyInstalledAppsResult(const CommandResult<std::pair<std::vector<AppInfo>, QString>> &result);
    // The app picker's choice: the app, no language, and its languages when not known.
    void chooseApp(const AppInfo &app);
    // Reads the app's languages, icon and bundle from the simulator in the background.
    void loadLocalizations(const AppInfo &app);
    // The language picker's choice: none only records the default; a language relaunches
    // the selected app in it (its result is not shown).
    void chooseLocalization(const std::optional<QString> &code);

    // --- Keeping in step with the simulator and the canvas ---
    // Each time the panel shows: the handlers (navigation notices, the 2 s connection
    // check, the canvas selection) once, then the grants, the app list and the target.
    void handleAppear();
    // The window search moved on.
    void setAttachment(const CaptureWidgetAttachment &updated);
    void autoLoadAppsIfNeeded();
    void loadInstalledApps();
    void refreshSimulatorState();
    void handleConnectionChange();
    // One artboard selected on the canvas becomes the target, unless it is for another
    // device (then a new artboard) or the user picked the target by hand just before.
    void syncTargetWithCanvasSelection();
    // The panel's arrow keys chose an artboard.
    void handleNavigation(const QUuid &artboardID);
    QSet<QUuid> lastCanvasSelection;
    // Renewed whenever being attached or having a document changes: the panel then builds
    // its widgets afresh.
    QUuid refreshID = QUuid::createUuid();
    // Turns true 3 s after the panel became connected to a simulator and a document.
    bool showPostConnectHint = false;
    std::optional<QString> lastConnectedDeviceLabel;
    void updatePostConnectHint();
    // The active document may change under a signal that fires before it does: look again
    // 0.1 s later.
    void scheduleConnectionCheck();

private:
    ModifiedCaptureWidgetContentView(CaptureWidgetAttachment attachment, Environment environment);

    Environment m_env;
    ObservationRegistrar m_observation;
    void setTarget(TargetChoice choice);
    void observeSelectionOf(const std::shared_ptr<VXCanvasViewModel> &viewModel);
    void scheduleConnectionTick();

    Cancellable m_successReset;
    Cancellable m_requestObserver;
    Cancellable m_navigationObserver;
    Cancellable m_connectionTick;
    Cancellable m_postConnectHintWorkItem;
    Cancellable m_viewModelChangeObserver;
    // Each change signal's check runs; none replaces another.
    std::list<Cancellable> m_pendingConnectionChecks;
    Cancellable m_selectionObservation;
    std::weak_ptr<VXCanvasViewModel> m_observedViewModel;
    bool m_handlersInstalled = false;
    std::optional<bool> m_lastAttachmentState;
    std::optional<bool> m_lastViewModelState;
};
