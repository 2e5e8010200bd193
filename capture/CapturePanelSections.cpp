// What the capture panel's sections show, computed from the content's state on every
// change: the connection line, the header's menu and dot, the device-mismatch warning,
// the capture button's phase, and the app list as it arrives.
#include "canvas/VXCanvasViewModel.h"
#include "capture/ModifiedCaptureWidgetContentView.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/catalogs/VXArtboard+Purpose.h"
#include "model/core/VXArtboard.h"
#include "platform/Scheduler.h"

#include <QCoreApplication>
#include <QHash>
#include <QThreadPool>
#include <cmath>

namespace {

// Looks the text up under the context "CapturePanel"; translations have to be filed under that
// name to be found.
QString capturePanelTr(const char *text)
{
    return QCoreApplication::translate("CapturePanel", text);
}

} // namespace

bool ModifiedCaptureWidgetContentView::showsConnectionStatus() const
{
    return !(attachment.isAttached && activeViewModel());
}

// A missing document outranks whatever the attachment reports. After that the first matching
// fragment decides, with case respected, and a message that matches none is shown as it came. The
// fragments are English, so rewording or translating statusMessage at its source would bypass
// these cases.
QString ModifiedCaptureWidgetContentView::connectionStatusText() const
{
    if (!activeViewModel())
        return capturePanelTr("Select a Glimmet window target…");
    const QString &status = attachment.statusMessage;
    if (status.contains(QLatin1String("Searching")))
        return capturePanelTr("Activate a Glimmet window to connect...");
    if (status.contains(QLatin1String("Connection lost")))
        return capturePanelTr("Connection lost - retrying...");
    if (status.contains(QLatin1String("Unable to find")))
        return capturePanelTr("Unable to find simulator");
    if (status.contains(QLatin1String("Auto-attachment disabled")))
        return capturePanelTr("Auto-attachment disabled");
    return status;
}

ModifiedCaptureWidgetContentView::Tint ModifiedCaptureWidgetContentView::connectionStatusColor() const
{
    return activeViewModel() ? Tint::blue : Tint::accent;
}

// Grey means no simulator, orange a simulator without a document, green both.
ModifiedCaptureWidgetContentView::Tint ModifiedCaptureWidgetContentView::headerStatusColor() const
{
    if (!attachment.isAttached)
        return Tint::grey;
    return activeViewModel() ? Tint::green : Tint::orange;
}

// Keeps the order of the attachments and adds the runtime to a name only where another attachment
// has the same one. Two devices called "iPhone 16" each get their runtime in brackets; a lone
// "iPad" stays plain.
std::vector<ModifiedCaptureWidgetContentView::HeaderDevice> ModifiedCaptureWidgetContentView::headerDevices(
    const std::vector<CaptureWidgetAttachment> &sortedAttachments, const std::vector<SimulatorInfo> &found)
{
    QHash<QString, QString> runtimes;
    // If an id is listed twice, the later runtime replaces the earlier one.
    for (const SimulatorInfo &simulator : found)
        runtimes.insert(simulator.id, simulator.runtimeIdentifier);
    std::vector<HeaderDevice> devices;
    devices.reserve(sortedAttachments.size());
    for (size_t i = 0; i < sortedAttachments.size(); ++i) {
        const CaptureWidgetAttachment &a = sortedAttachments[i];
        HeaderDevice device { a.simulatorUDID, a.simulatorName };
        bool shared = false;
        // Compares with all other entries and stops at the first equal name; `j != i` keeps an
        // entry from matching itself.
        for (size_t j = 0; j < sortedAttachments.size() && !shared; ++j)
            shared = j != i && sortedAttachments[j].simulatorName == a.simulatorName;
        // A device that the search didn't list, or whose runtime has no display name, keeps its
        // plain name even if it is shared.
        if (shared && runtimes.contains(a.simulatorUDID)) {
            if (const auto runtime = SimulatorCommands::runtimeDisplayName(runtimes.value(a.simulatorUDID)))
                device.name = a.simulatorName + QStringLiteral(" (") + *runtime + QLatin1Char(')');
        }
        devices.push_back(std::move(device));
    }
    return devices;
}

// Gives a warning only if both families are known and differ; nullopt means there is nothing to
// warn about.
std::optional<QString> ModifiedCaptureWidgetContentView::deviceMismatchMessage() const
{
    const auto viewModel = activeViewModel();
    // The test for a new target must come first, because the artboard id is dereferenced below.
    if (!viewModel || targetChoice.isNew())
        return std::nullopt;
    const auto board = viewModel->artboard(*targetChoice.artboard);
    if (!board)
        return std::nullopt;
    const auto simulator = simulatorFamily(attachment.simulatorName);
    if (!simulator || familyKey(*board) == *simulator)
        return std::nullopt;
    // Names the paired size group if the artboard belongs to one, otherwise the artboard's own
    // purpose.
    const auto group = AssetPurpose::pairedGroupID(board->sizePresetID(), board->assetPurpose());
    const QString sizeLabel = group ? AssetPurpose::pairedGroupTitle(*group) : creativePurposeLabel(*board);
    // Both values go into a single arg() call, so a "%2" inside a device name isn't taken for a
    // placeholder.
    return capturePanelTr("%1 doesn't match this artboard (%2). Screenshots may appear cropped or stretched.")
        .arg(attachment.simulatorName, sizeLabel);
}

// The order matters: a running capture hides an earlier success, and a success hides whether
// another capture is possible. captureAccessibilityLabel() tests in the same order, so that label
// and button agree.
ModifiedCaptureWidgetContentView::CapturePhase ModifiedCaptureWidgetContentView::capturePhase() const
{
    if (isCapturing)
        return CapturePhase::capturing;
    if (showCaptureSuccess)
        return CapturePhase::added;
    return canCapture() ? CapturePhase::ready : CapturePhase::unavailable;
}

QString ModifiedCaptureWidgetContentView::captureAccessibilityLabel() const
{
    if (isCapturing)
        return QStringLiteral("Capturing screenshot");
    if (showCaptureSuccess)
        return QStringLiteral("Screenshot captured successfully");
    return QStringLiteral("Capture screenshot");
}

QString ModifiedCaptureWidgetContentView::captureTipText() const
{
    return capturePanelTr("Capture target: %1, attached=%2")
        .arg(attachment.simulatorName, attachment.isAttached ? QStringLiteral("true") : QStringLiteral("false"));
}

QString ModifiedCaptureWidgetContentView::captureErrorText() const
{
    return captureErrorMessage.value_or(capturePanelTr("Glimmet couldn't capture the screenshot."));
}

// Rounds up so that a fraction of a pixel isn't cut off, then keeps the result within 160 to 640:
// 200.3 gives 201, 90 gives 160 and 900 gives 640.
int ModifiedCaptureWidgetContentView::fittedContentHeight(double height)
{
    return std::min(640, std::max(160, static_cast<int>(std::ceil(height))));
}

// Receives what loadInstalledApps() fetched, back on the scheduler. An error leaves the earlier
// list and choice in place and just ends the loading state.
void ModifiedCaptureWidgetContentView::applyInstalledAppsResult(
    const CommandResult<std::pair<std::vector<AppInfo>, QString>> &result)
{
    isLoadingApps = false;
    if (const auto *apps = std::get_if<std::pair<std::vector<AppInfo>, QString>>(&result)) {
        installedApps = apps->first;
        // A chosen app stays chosen, even when it is gone from the new list.
        if (!selectedApp && !installedApps.empty()) {
            // This is a copy of the list's entry, not a reference to it. Details that arrive later
            // have to be written to both, which loadLocalizations() does.
            selectedApp = installedApps.front();
            if (!selectedApp->localizations)
                loadLocalizations(*selectedApp);
        }
    }
    changed();
}

void ModifiedCaptureWidgetContentView::chooseApp(const AppInfo &app)
{
    selectedApp = app;
    // The language was picked for the previous app and may not exist in this one.
    selectedLocalization.reset();
    changed();
    if (!app.localizations)
        loadLocalizations(app);
}

// Fetches an app's languages, icon and bundle path in the background and files them under its id.
// An app that isn't in installedApps is ignored, as there would be no entry to fill.
void ModifiedCaptureWidgetContentView::loadLocalizations(const AppInfo &app)
{
    if (!xcodeURLCached || !developerURLCached || !m_env.commands)
        return;
    const auto element
        = std::find_if(installedApps.begin(), installedApps.end(), [&](const AppInfo &a) { return a.id == app.id; });
    if (element == installedApps.end())
        return;
    element->isLoadingLocalizations = true;
    element->localizationError.reset();
    changed();
    std::weak_ptr<ModifiedCaptureWidgetContentView> weak = weak_from_this();
    auto commands = m_env.commands;
    auto scheduler = m_env.scheduler;
    // Takes the bundle id along rather than the iterator, since a new app list may replace the
    // vector while the work runs.
    auto work = [weak, commands, scheduler, udid = attachment.simulatorUDID, bundleID = app.id, xcode = *xcodeURLCached,
                    developer = *developerURLCached] {
        auto result = std::make_shared<CommandResult<SimulatorCommands::AppBundleDetails>>(
            commands->loadAppBundleDetails(udid, bundleID, xcode, developer));
        scheduler->runSoon([weak, result, bundleID] {
            const auto self = weak.lock();
            if (!self)
                return;
            auto &apps = self->installedApps;
            // Searched again for that reason; if the app has left the list, its details are
            // dropped.
            const auto it = std::find_if(apps.begin(), apps.end(), [&](const AppInfo &a) { return a.id == bundleID; });
            if (it == apps.end())
                return;
            it->isLoadingLocalizations = false;
            if (const auto *error = std::get_if<CommandError>(result.get())) {
                // The localizations stay unset after a first failure, so choosing the app again
                // makes another attempt.
                it->localizationError = error->message;
            } else {
                const auto &details = std::get<SimulatorCommands::AppBundleDetails>(*result);
                it->localizations = details.localizations;
                it->hostBundlePath = details.hostBundlePath;
                it->iconPNGData = details.iconPNGData;
                it->simulatorLanguage = details.simulatorLanguage;
                // Refreshes the chosen copy too, unless the user has moved on to another app in
                // the meantime.
                if (self->selectedApp && self->selectedApp->id == bundleID)
                    self->selectedApp = *it;
            }
            self->changed();
        });
    };
    if (m_env.runInBackground)
        m_env.runInBackground(std::move(work));
    else
        QThreadPool::globalInstance()->start(std::move(work));
}

// Records the language and launches the chosen app in it. An empty code just clears the choice and
// launches nothing.
void ModifiedCaptureWidgetContentView::chooseLocalization(const std::optional<QString> &code)
{
    selectedLocalization = code;
    changed();
    if (!code || !selectedApp || !xcodeURLCached || !m_env.commands)
        return;
    // Nothing in the panel waits for the launch, so the work holds no pointer to the content and
    // sends no result back.
    auto work
        = [commands = m_env.commands, bundleID = selectedApp->id, udid = attachment.simulatorUDID, language = *code,
              xcode = *xcodeURLCached] { (void)commands->launchApp(bundleID, udid, language, xcode); };
    if (m_env.runInBackground)
        m_env.runInBackground(std::move(work));
    else
        QThreadPool::globalInstance()->start(std::move(work));
}
