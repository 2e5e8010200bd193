/*
 * Changes a simulator's status bar, location, appearance and text size from the capture panel. The
 * choose, commit and reset methods store the selection first, then pass an operation to
 * runOverride, which runs it in the background and returns through the scheduler only to report a
 * failure. Operations are function objects that hold copies of their values and take the commands,
 * Xcode path and device as arguments, so they do not touch the panel and one can call another. A
 * failure leaves the selection as chosen; applyReadBackState is what aligns the panel with the
 * state read from the simulator.
 */
#include "capture/ModifiedCaptureWidgetContentView.h"
#include "platform/Scheduler.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace {

using Network = SimulatorCommands::StatusBarDataNetwork;
using Battery = SimulatorCommands::StatusBarBatteryState;
constexpr double overrideTimeout = 3.0;

// Picks the first line that is not blank, trimmed: "\n  Invalid device\nUsage" gives "Invalid
// device". Text with no such line gives "Unknown error".
QString overrideFirstLine(const QString &text)
{
    for (const QString &chunk : text.split(QLatin1Char('\n'))) {
        if (!chunk.trimmed().isEmpty())
            return chunk.trimmed();
    }
    return QStringLiteral("Unknown error");
}

} // namespace

const std::vector<ModifiedCaptureWidgetContentView::StatusBarPreset> &
ModifiedCaptureWidgetContentView::statusBarPresets()
{
    // The ids are what the panel stores as its selection. "none" and "custom" have meanings of
    // their own there, so no preset may use them. The label repeats the values beside it and has
    // to be changed with them.
    static const std::vector<StatusBarPreset> presets {
        { QStringLiteral("marketing"), QStringLiteral("9:41, Wi-Fi, 100%"), Network::wifi, Battery::charged, 100 },
        { QStringLiteral("low_battery"), QStringLiteral("9:41, LTE, 20%"), Network::lte, Battery::discharging, 20 },
        { QStringLiteral("charging"), QStringLiteral("9:41, Wi-Fi, 80%, Charging"), Network::wifi, Battery::charging,
            80 },
    };
    return presets;
}

const std::vector<ModifiedCaptureWidgetContentView::LocationPreset> &ModifiedCaptureWidgetContentView::locationPresets()
{
    static const std::vector<LocationPreset> presets {
        { QStringLiteral("apple_park"), QStringLiteral("Apple Park"), 37.3349, -122.009 },
        { QStringLiteral("sf"), QStringLiteral("San Francisco"), 37.7749, -122.4194 },
        { QStringLiteral("new_york"), QStringLiteral("New York"), 40.7128, -74.006 },
        { QStringLiteral("london"), QStringLiteral("London"), 51.5072, -0.1276 },
        { QStringLiteral("tokyo"), QStringLiteral("Tokyo"), 35.6764, 139.65 },
    };
    return presets;
}

QString ModifiedCaptureWidgetContentView::contentSizeLabel(int index)
{
    // The position is also the numeric value cast to UIContentSize in contentSizeOperation, so
    // labels and enum must keep the same order. Index 3 is the default; 9 is clamped to 6.
    static const char *const labels[] = { "Extra Small", "Small", "Medium", "Large (Default)", "Extra Large",
        "Extra Extra Large", "Extra Extra Extra Large" };
    return QCoreApplication::translate("CaptureOverrides", labels[std::clamp(index, 0, 6)]);
}

QString ModifiedCaptureWidgetContentView::coordinatesText(double latitude, double longitude)
{
    // QString::number writes a decimal point whatever the locale, so the comma can only be the
    // separator: Apple Park gives "37.3349,-122.009". A latitude of 95 becomes 90.
    return QString::number(std::clamp(latitude, -90.0, 90.0), 'g', QLocale::FloatingPointShortest) + QLatin1Char(',')
        + QString::number(std::clamp(longitude, -180.0, 180.0), 'g', QLocale::FloatingPointShortest);
}

ModifiedCaptureWidgetContentView::OverrideOperation ModifiedCaptureWidgetContentView::statusBarPresetOperation(
    const StatusBarPreset &preset)
{
    // Captures the preset by value, since the operation runs later and on another thread.
    return [preset](const SimulatorCommands &commands, const QString &xcode, const QString &udid) {
        QStringList args { QStringLiteral("status_bar"), udid, QStringLiteral("override"), QStringLiteral("--time"),
            QStringLiteral("9:41"), QStringLiteral("--dataNetwork"), SimulatorCommands::rawValue(preset.network) };
        // Each network kind takes its own set of flags: the "low_battery" preset uses LTE and so
        // gets cellular bars and an operator name, while the two Wi-Fi presets get Wi-Fi bars.
        if (preset.network == Network::wifi)
            args << QStringLiteral("--wifiMode") << QStringLiteral("active") << QStringLiteral("--wifiBars")
                 << QStringLiteral("3");
        else
            args << QStringLiteral("--cellularMode") << QStringLiteral("active") << QStringLiteral("--cellularBars")
                 << QStringLiteral("4") << QStringLiteral("--operatorName") << QStringLiteral("Carrier");
        // Keeps the level within 0 to 100: -5 becomes 0 and 150 becomes 100.
        const int level = preset.batteryLevel < 1 ? 0 : std::min(preset.batteryLevel, 100);
        args << QStringLiteral("--batteryState") << SimulatorCommands::rawValue(preset.batteryState)
             << QStringLiteral("--batteryLevel") << QString::number(level);
        return commands.runSimctlCommand(args, xcode, QStringLiteral("Applying status bar overrides"), overrideTimeout);
    };
}

ModifiedCaptureWidgetContentView::OverrideOperation ModifiedCaptureWidgetContentView::clearStatusBarOperation()
{
    return [](const SimulatorCommands &commands, const QString &xcode, const QString &udid) {
        return commands.runSimctlCommand({ QStringLiteral("status_bar"), udid, QStringLiteral("clear") }, xcode,
            QStringLiteral("Clearing status bar overrides"), overrideTimeout);
    };
}

ModifiedCaptureWidgetContentView::OverrideOperation ModifiedCaptureWidgetContentView::setLocationOperation(
    const LocationPreset &preset)
{
    return [preset](const SimulatorCommands &commands, const QString &xcode, const QString &udid) {
        return commands.runSimctlCommand({ QStringLiteral("location"), udid, QStringLiteral("set"),
                                             coordinatesText(preset.latitude, preset.longitude) },
            xcode, QStringLiteral("Setting simulator location"), overrideTimeout);
    };
}

ModifiedCaptureWidgetContentView::OverrideOperation ModifiedCaptureWidgetContentView::clearLocationOperation()
{
    return [](const SimulatorCommands &commands, const QString &xcode, const QString &udid) {
        return commands.runSimctlCommand({ QStringLiteral("location"), udid, QStringLiteral("clear") }, xcode,
            QStringLiteral("Clearing simulator location"), overrideTimeout);
    };
}

ModifiedCaptureWidgetContentView::OverrideOperation ModifiedCaptureWidgetContentView::appearanceOperation(
    SimulatorCommands::UIAppearance appearance)
{
    return [appearance](const SimulatorCommands &commands, const QString &xcode, const QString &udid) {
        return commands.setAppearance(appearance, udid, xcode);
    };
}

ModifiedCaptureWidgetContentView::OverrideOperation ModifiedCaptureWidgetContentView::contentSizeOperation(int index)
{
    // Clamped before the cast, so the enum value lies within the seven labelled sizes whoever
    // calls this.
    const auto size = SimulatorCommands::UIContentSize(std::clamp(index, 0, 6));
    return [size](const SimulatorCommands &commands, const QString &xcode, const QString &udid) {
        return commands.setContentSize(size, udid, xcode);
    };
}

ModifiedCaptureWidgetContentView::OverrideOperation ModifiedCaptureWidgetContentView::resetOverridesOperation()
{
    // The return type is spelled out because the two returns, an error and a string, have
    // different types.
    return [](const SimulatorCommands &commands, const QString &xcode, const QString &udid) -> CommandResult<QString> {
        std::optional<CommandError> first;
        // A failed step does not stop the later ones, so as much as possible is reset. Only the
        // first error is kept: if text size and location both fail, the text size error is
        // reported.
        auto step = [&](const CommandResult<QString> &r) {
            if (const auto *e = std::get_if<CommandError>(&r); e && !first)
                first = *e;
        };
        step(clearStatusBarOperation()(commands, xcode, udid));
        // Light and large are the values resetSimulatorOverrides puts into the panel, where large
        // is index 3; change them together.
        step(commands.runSimctlCommand(
            { QStringLiteral("ui"), udid, QStringLiteral("appearance"), QStringLiteral("light") }, xcode,
            QStringLiteral("Setting UI appearance"), overrideTimeout));
        step(commands.runSimctlCommand(
            { QStringLiteral("ui"), udid, QStringLiteral("content_size"), QStringLiteral("large") }, xcode,
            QStringLiteral("Setting UI content size"), overrideTimeout));
        step(clearLocationOperation()(commands, xcode, udid));
        if (first)
            return *first;
        return QString();
    };
}

// Must be called after the selection is stored: the changed() below announces the new selection
// together with the cleared error, and the choosing methods do not call it themselves. Without a
// cached Xcode path it returns with no message.
void ModifiedCaptureWidgetContentView::runOverride(const QString &label, OverrideOperation operation)
{
    if (!xcodeURLCached)
        return;
    // An identifier made only of spaces counts as no simulator.
    const QString udid = attachment.simulatorUDID.trimmed();
    if (udid.isEmpty()) {
        overrideErrorMessage = QCoreApplication::translate("CaptureOverrides", "No active simulator attached.");
        changed();
        return;
    }
    overrideErrorMessage.reset();
    changed();
    // Weakly: a panel closed meanwhile has nobody to tell, and the scheduler it holds must
    // not hold it back.
    std::weak_ptr<ModifiedCaptureWidgetContentView> weak = weak_from_this();
    // Copied out of the panel, like the path and device, because the panel may be gone by the time
    // the work runs.
    auto commands = m_env.commands;
    auto scheduler = m_env.scheduler;
    auto work = [weak, commands, scheduler, operation = std::move(operation), xcode = *xcodeURLCached, udid, label] {
        // Runs on the background thread and blocks until the command returns; the panel is not
        // touched until the scheduler's callback has locked the weak pointer.
        auto result = std::make_shared<CommandResult<QString>>(operation(*commands, xcode, udid));
        scheduler->runSoon([weak, result, label] {
            const auto self = weak.lock();
            if (!self)
                return;
            // Success changes nothing on the panel. A failure reads like "UI appearance failed:
            // Invalid device".
            if (const auto *error = std::get_if<CommandError>(result.get())) {
                self->overrideErrorMessage = label + QStringLiteral(" failed: ") + overrideFirstLine(error->message);
                self->changed();
            }
        });
    };
    if (m_env.runInBackground)
        m_env.runInBackground(std::move(work));
    else
        QThreadPool::globalInstance()->start(std::move(work));
}

void ModifiedCaptureWidgetContentView::chooseAppearance(SimulatorCommands::UIAppearance appearance)
{
    selectedAppearance = appearance;
    runOverride(QStringLiteral("UI appearance"), appearanceOperation(appearance));
}

void ModifiedCaptureWidgetContentView::commitContentSize(int index)
{
    // Clamped here as well, so the stored index agrees with the size that is sent.
    contentSizeIndex = std::clamp(index, 0, 6);
    runOverride(QStringLiteral("UI content size"), contentSizeOperation(contentSizeIndex));
}

void ModifiedCaptureWidgetContentView::chooseStatusBarPreset(const QString &id)
{
    for (const StatusBarPreset &p : statusBarPresets()) {
        if (p.id == id) {
            selectedStatusBarPresetID = id;
            runOverride(QStringLiteral("Status bar preset"), statusBarPresetOperation(p));
            return;
        }
    }
    // Reached by "none" and by every id not in the list, "custom" included: all of them clear the
    // override.
    selectedStatusBarPresetID = QStringLiteral("none");
    runOverride(QStringLiteral("Status bar overrides"), clearStatusBarOperation());
}

void ModifiedCaptureWidgetContentView::chooseLocationPreset(const QString &id)
{
    for (const LocationPreset &p : locationPresets()) {
        if (p.id == id) {
            selectedLocationPresetID = id;
            runOverride(QStringLiteral("Simulator location"), setLocationOperation(p));
            return;
        }
    }
    // As for the status bar, an id without a preset clears the simulated location.
    selectedLocationPresetID = QStringLiteral("none");
    runOverride(QStringLiteral("Simulator location"), clearLocationOperation());
}

void ModifiedCaptureWidgetContentView::resetSimulatorOverrides()
{
    // Sets the selections to the state the reset operation asks for, before it has run.
    selectedAppearance = SimulatorCommands::UIAppearance::light;
    contentSizeIndex = 3;
    selectedStatusBarPresetID = QStringLiteral("none");
    selectedLocationPresetID = QStringLiteral("none");
    runOverride(QStringLiteral("Reset"), resetOverridesOperation());
}

// Merges what could be read into the selections; an absent value leaves its selection alone. No
// command is sent, so reading the state back cannot trigger an override.
void ModifiedCaptureWidgetContentView::applyReadBackState(const SimulatorCommands::UIState &state)
{
    if (state.appearance)
        selectedAppearance = state.appearance;
    if (state.contentSize)
        contentSizeIndex = int(*state.contentSize);
    // The state tells whether overrides are active, not which preset made them. If active,
    // "charging" stays selected but "none" becomes "custom"; if inactive, any selection becomes
    // "none".
    if (state.statusBarOverridesActive) {
        if (!*state.statusBarOverridesActive)
            selectedStatusBarPresetID = QStringLiteral("none");
        else if (selectedStatusBarPresetID == QLatin1String("none"))
            selectedStatusBarPresetID = QStringLiteral("custom");
    }
    if (state.runtimeName)
        simulatorOSLabel = state.runtimeName;
    changed();
}

QString ModifiedCaptureWidgetContentView::statusBarLabel() const
{
    for (const StatusBarPreset &p : statusBarPresets()) {
        if (p.id == selectedStatusBarPresetID)
            return p.label;
    }
    // Not in the preset list: it stands for overrides found on the simulator while no preset was
    // selected.
    if (selectedStatusBarPresetID == QLatin1String("custom"))
        return QCoreApplication::translate("CaptureOverrides", "Custom");
    return QCoreApplication::translate("CaptureOverrides", "None");
}

QString ModifiedCaptureWidgetContentView::locationLabel() const
{
    for (const LocationPreset &p : locationPresets()) {
        if (p.id == selectedLocationPresetID)
            return p.label;
    }
    // There is no "custom" here, because applyReadBackState takes no location; an id without a
    // preset shows as "None".
    return QCoreApplication::translate("CaptureOverrides", "None");
}
