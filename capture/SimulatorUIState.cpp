/*
 * Sets and reads a simulator's interface settings through simctl, and translates between enum
 * values and the words simctl uses. The rawValue overloads hold the spellings, and the reverse
 * lookups search through them, so each word is written in one place. Setting a value runs one
 * command and hands its result back. Reading runs four commands in turn and fills a UIState from
 * whichever succeed, with helpers that interpret the status bar text and the runtime identifier.
 */
#include "capture/SimctlList.h"
#include "capture/SimulatorCommands.h"

#include <QRegularExpression>

namespace {

// Finds the case whose rawValue equals the text exactly, so callers trim command output first.
// Only the listed cases can be found: a new enumerator needs an entry in its caller's array as
// well as in rawValue.
template <typename E, size_t N> std::optional<E> uiStateFromRaw(const QString &raw, const std::array<E, N> &cases)
{
    for (E e : cases) {
        if (SimulatorCommands::rawValue(e) == raw)
            return e;
    }
    return std::nullopt;
}

// Passed to each command separately. It is not a budget for a whole read, which runs four commands
// one after another.
constexpr double uiStateTimeout = 3;

} // namespace

// Any value other than dark is written as "light".
QString SimulatorCommands::rawValue(UIAppearance value)
{
    return value == UIAppearance::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

QString SimulatorCommands::rawValue(UIContentSize value)
{
    // There is no default label, so a compiler that checks enum switches can point out a missing
    // case.
    switch (value) {
    case UIContentSize::extraSmall:
        return QStringLiteral("extra-small");
    case UIContentSize::small:
        return QStringLiteral("small");
    case UIContentSize::medium:
        return QStringLiteral("medium");
    case UIContentSize::large:
        return QStringLiteral("large");
    case UIContentSize::extraLarge:
        return QStringLiteral("extra-large");
    case UIContentSize::extraExtraLarge:
        return QStringLiteral("extra-extra-large");
    case UIContentSize::extraExtraExtraLarge:
        return QStringLiteral("extra-extra-extra-large");
    }
    // Reached only by a value outside the cases above, which yields an empty string.
    return {};
}

QString SimulatorCommands::rawValue(StatusBarBatteryState value)
{
    switch (value) {
    case StatusBarBatteryState::charging:
        return QStringLiteral("charging");
    case StatusBarBatteryState::charged:
        return QStringLiteral("charged");
    case StatusBarBatteryState::discharging:
        return QStringLiteral("discharging");
    }
    return {};
}

QString SimulatorCommands::rawValue(StatusBarDataNetwork value)
{
    switch (value) {
    // The words differ from the enumerator names, as in threeG and "3g", so they cannot be derived
    // from each other.
    case StatusBarDataNetwork::wifi:
        return QStringLiteral("wifi");
    case StatusBarDataNetwork::threeG:
        return QStringLiteral("3g");
    case StatusBarDataNetwork::fourG:
        return QStringLiteral("4g");
    case StatusBarDataNetwork::lte:
        return QStringLiteral("lte");
    case StatusBarDataNetwork::fiveG:
        return QStringLiteral("5g");
    }
    return {};
}

std::optional<SimulatorCommands::UIAppearance> SimulatorCommands::appearanceFromRaw(const QString &raw)
{
    return uiStateFromRaw(raw, std::array { UIAppearance::light, UIAppearance::dark });
}

// Matches the whole word, so "extra-large" cannot be taken for "extra-extra-large" whatever the
// order of the array.
std::optional<SimulatorCommands::UIContentSize> SimulatorCommands::contentSizeFromRaw(const QString &raw)
{
    return uiStateFromRaw(raw,
        std::array { UIContentSize::extraSmall, UIContentSize::small, UIContentSize::medium, UIContentSize::large,
            UIContentSize::extraLarge, UIContentSize::extraExtraLarge, UIContentSize::extraExtraExtraLarge });
}

std::optional<SimulatorCommands::StatusBarBatteryState> SimulatorCommands::batteryStateFromRaw(const QString &raw)
{
    return uiStateFromRaw(raw,
        std::array {
            StatusBarBatteryState::charging, StatusBarBatteryState::charged, StatusBarBatteryState::discharging });
}

std::optional<SimulatorCommands::StatusBarDataNetwork> SimulatorCommands::dataNetworkFromRaw(const QString &raw)
{
    return uiStateFromRaw(raw,
        std::array { StatusBarDataNetwork::wifi, StatusBarDataNetwork::threeG, StatusBarDataNetwork::fourG,
            StatusBarDataNetwork::lte, StatusBarDataNetwork::fiveG });
}

// Uses the same subcommand as the read in readUIState, with the new value as an extra last
// argument.
CommandResult<QString> SimulatorCommands::setAppearance(
    UIAppearance appearance, const QString &udid, const QString &xcodePath) const
{
    return runSimctlCommand({ QStringLiteral("ui"), udid, QStringLiteral("appearance"), rawValue(appearance) },
        xcodePath, QStringLiteral("Setting UI appearance"), uiStateTimeout);
}

CommandResult<QString> SimulatorCommands::setContentSize(
    UIContentSize size, const QString &udid, const QString &xcodePath) const
{
    return runSimctlCommand({ QStringLiteral("ui"), udid, QStringLiteral("content_size"), rawValue(size) }, xcodePath,
        QStringLiteral("Setting UI content size"), uiStateTimeout);
}

// Each part is read independently: a command that fails leaves its own field as constructed and
// does not stop the others. The caller therefore gets a partial state and no error.
SimulatorCommands::UIState SimulatorCommands::readUIState(const QString &udid, const QString &xcodePath) const
{
    UIState state;
    // Reduces a command result to its text, or to none for any other outcome; the reason for a
    // failure is dropped here.
    auto output = [&](const QStringList &args, const QString &label) -> std::optional<QString> {
        const CommandResult<QString> r = runSimctlCommand(args, xcodePath, label, uiStateTimeout);
        if (const auto *text = std::get_if<QString>(&r))
            return *text;
        return std::nullopt;
    };
    // The output is trimmed because the lookup wants the exact word, and a line break after "dark"
    // would make it fail. An unknown word gives none, just as a failed command does.
    if (auto out
        = output({ QStringLiteral("ui"), udid, QStringLiteral("appearance") }, QStringLiteral("Reading UI appearance")))
        state.appearance = appearanceFromRaw(out->trimmed());
    if (auto out = output(
            { QStringLiteral("ui"), udid, QStringLiteral("content_size") }, QStringLiteral("Reading UI content size")))
        state.contentSize = contentSizeFromRaw(out->trimmed());
    if (auto out = output({ QStringLiteral("status_bar"), udid, QStringLiteral("list") },
            QStringLiteral("Reading status bar overrides")))
        state.statusBarOverridesActive = hasStatusBarOverrides(*out);
    // This lists all devices, and the runtime is found by looking for the udid, because in the
    // listing the runtime is the key above the device and not a field of it.
    if (auto out = output({ QStringLiteral("list"), QStringLiteral("devices"), QStringLiteral("-j") },
            QStringLiteral("Listing simulators"))) {
        // No error string is passed, so a listing that cannot be decoded just leaves the runtime
        // name unset.
        if (const auto list = SimctlList::decode(out->toUtf8())) {
            for (const auto &[runtime, devices] : list->devices) {
                for (const SimctlDevice &d : devices) {
                    // The first match that yields a name wins. If the identifier cannot be turned
                    // into a name, the search goes on.
                    if (d.udid == udid && !state.runtimeName)
                        state.runtimeName = runtimeDisplayName(runtime);
                }
            }
        }
    }
    return state;
}

// Answers by elimination: blank lines, the heading and rulers made only of "=" are passed over,
// and the first line left proves an override. Empty output gives false.
bool SimulatorCommands::hasStatusBarOverrides(const QString &output)
{
    for (const QString &raw : output.split(QLatin1Char('\n'))) {
        QString line = raw;
        while (!line.isEmpty() && (line.front() == QLatin1Char(' ') || line.front() == QLatin1Char('\t')))
            line.remove(0, 1);
        // The carriage return is stripped too, since the split is at "\n" only and "\r" would
        // otherwise count as content.
        while (!line.isEmpty()
            && (line.back() == QLatin1Char(' ') || line.back() == QLatin1Char('\t')
                || line.back() == QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1String("Current Status Bar Overrides")))
            continue;
        // A ruler such as "====" has no other character and is skipped, while a line such as
        // "Time: 9:41" returns true.
        if (std::any_of(line.begin(), line.end(), [](QChar c) { return c != QLatin1Char('='); }))
            return true;
    }
    return false;
}

// Turns "com.apple.CoreSimulator.SimRuntime.iOS-17-2" into "iOS 17.2": the last dotted part is
// "iOS-17-2", its first piece is the platform, and the others are joined with dots.
std::optional<QString> SimulatorCommands::runtimeDisplayName(const QString &identifier)
{
    const QStringList dotted = identifier.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (dotted.isEmpty())
        return std::nullopt;
    const QStringList parts = dotted.last().split(QLatin1Char('-'), Qt::SkipEmptyParts);
    // A platform without a version, such as "iOS", gives none.
    if (parts.size() < 2)
        return std::nullopt;
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    for (qsizetype i = 1; i < parts.size(); ++i) {
        // One piece that is not a number rejects the whole identifier, so "iOS-17-beta" gives none
        // and not a shortened version.
        if (!integer.match(parts[i]).hasMatch())
            return std::nullopt;
    }
    return parts.first() + QLatin1Char(' ') + parts.mid(1).join(QLatin1Char('.'));
}
