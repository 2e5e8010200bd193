#pragma once

#include "capture/AppInfo.h"
#include "capture/CommandError.h"
#include "capture/SimctlInvoker.h"
#include "capture/SimulatorInfo.h"
#include "capture/SimulatorScreen.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

template <typename T> using CommandResult = std::variant<T, CommandError>;

// The simulator operations. Each returns its value or a CommandError and never throws;
// each blocks until simctl ends, so callers run it off the main thread.
class SimulatorCommands
{
public:
    // Where simctl is found besides the selected Xcode, and the folders captures go to.
    struct Environment {
        SimctlInvoker invoker;
        // The screenshots folder; empty: FileLocations::capturedScreenshots().
        QString screenshotsFolder = {};
    };

    SimulatorCommands();
    explicit SimulatorCommands(Environment environment);

    [[nodiscard]] const Environment &environment() const { return m_env; }

    // The output of one simple command run under the Xcode's scope, or "<label> timed
    // out." / "<label> failed (Code: <code>).\nDetails: <details>".
    [[nodiscard]] CommandResult<QString> runSimctlCommand(
        const QStringList &arguments, const QString &xcodePath, const QString &label, double timeout) const;

    // The details text of a failed run.
    [[nodiscard]] static QString failureDetails(const QString &stderrText, const QString &stdoutText);

    // Screenshots --------------------------------------------------------------------

    // Captures the device's screen (the largest lit one when it has several) into the
    // screenshots folder; the final file's path.
    [[nodiscard]] CommandResult<QString> takeScreenshot(const QString &udid, const QString &xcodePath,
        const std::optional<QString> &developerFolder, const std::optional<QString> &localization) const;
    // Made on demand; none when it cannot be made.
    [[nodiscard]] std::optional<QString> screenshotsDirectory() const;
    // Inside the device's own data when a Developer folder is granted, else in the
    // private working folder.
    [[nodiscard]] std::optional<QString> stagingDirectory(
        const QString &udid, const std::optional<QString> &developerFolder) const;
    [[nodiscard]] std::vector<SimulatorScreen> listScreens(const QString &udid, const QString &xcodePath) const;
    [[nodiscard]] CommandResult<SimulatorScreen> captureScreens(const std::vector<SimulatorScreen> &screens,
        const QString &udid, const QString &xcodePath, const QString &stagedPath) const;
    // Letters, digits, "-" and "_" of a localization code; every other character becomes "_".
    [[nodiscard]] static QString fileNameLocalization(const QString &localization);

    // Queries ------------------------------------------------------------------------

    [[nodiscard]] CommandResult<std::pair<std::vector<SimulatorInfo>, QString>> listBootedSimulators(
        const QString &xcodePath, const QString &developerFolder) const;
    [[nodiscard]] CommandResult<std::pair<std::vector<AppInfo>, QString>> listInstalledApps(
        const SimulatorInfo &simulator, const QString &xcodePath) const;

    struct AppBundleDetails {
        std::optional<QStringList> localizations;
        std::optional<QString> hostBundlePath;
        std::optional<QByteArray> iconPNGData;
        std::optional<QString> simulatorLanguage;
        friend bool operator==(const AppBundleDetails &, const AppBundleDetails &) = default;
    };
    [[nodiscard]] CommandResult<AppBundleDetails> loadAppBundleDetails(
        const QString &udid, const QString &bundleID, const QString &xcodePath, const QString &developerFolder) const;
    [[nodiscard]] static std::optional<QByteArray> loadAppIcon(const QString &bundlePath);
    // Relaunches the app in the language; the status text.
    [[nodiscard]] CommandResult<QString> launchApp(
        const QString &bundleID, const QString &udid, const QString &localization, const QString &xcodePath) const;
    // The "-AppleLocale" of a language code.
    [[nodiscard]] static QString launchLocale(const QString &localization);

    // Appearance, text size and status bar -------------------------------------------

    enum class UIAppearance { light, dark };
    enum class UIContentSize {
        extraSmall,
        small,
        medium,
        large,
        extraLarge,
        extraExtraLarge,
        extraExtraExtraLarge,
    };
    enum class StatusBarBatteryState { charging, charged, discharging };
    enum class StatusBarDataNetwork { wifi, threeG, fourG, lte, fiveG };

    [[nodiscard]] static QString rawValue(UIAppearance value);
    [[nodiscard]] static QString rawValue(UIContentSize value);
    [[nodiscard]] static QString rawValue(StatusBarBatteryState value);
    [[nodiscard]] static QString rawValue(StatusBarDataNetwork value);
    [[nodiscard]] static std::optional<UIAppearance> appearanceFromRaw(const QString &raw);
    [[nodiscard]] static std::optional<UIContentSize> contentSizeFromRaw(const QString &raw);
    [[nodiscard]] static std::optional<StatusBarBatteryState> batteryStateFromRaw(const QString &raw);
    [[nodiscard]] static std::optional<StatusBarDataNetwork> dataNetworkFromRaw(const QString &raw);

    struct UIState {
        std::optional<UIAppearance> appearance;
        std::optional<UIContentSize> contentSize;
        std::optional<bool> statusBarOverridesActive;
        std::optional<QString> runtimeName;
        friend bool operator==(const UIState &, const UIState &) = default;
    };

    [[nodiscard]] CommandResult<QString> setAppearance(
        UIAppearance appearance, const QString &udid, const QString &xcodePath) const;
    [[nodiscard]] CommandResult<QString> setContentSize(
        UIContentSize size, const QString &udid, const QString &xcodePath) const;
    [[nodiscard]] UIState readUIState(const QString &udid, const QString &xcodePath) const;
    [[nodiscard]] static bool hasStatusBarOverrides(const QString &output);
    // "iOS 17.5" of "com.apple.CoreSimulator.SimRuntime.iOS-17-5".
    [[nodiscard]] static std::optional<QString> runtimeDisplayName(const QString &runtimeIdentifier);

private:
    Environment m_env;
};
