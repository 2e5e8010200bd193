/*
 * Hashes simulator and app records, and turns the JSON device listing into a SimctlList. Decoding
 * checks the text from the outside in: the document, its root object, the "devices" object, the
 * array under each runtime and then each device. The first problem ends the whole decode, so a
 * caller gets a complete list or none. Picking out the booted devices works on the decoded entries
 * and leaves them unchanged.
 */
#include "capture/AppInfo.h"
#include "capture/SimctlList.h"
#include "capture/SimulatorInfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A presence marker, then the value.
template <typename T> size_t hashOptionalInto(size_t seed, const std::optional<T> &value)
{
    // The marker keeps an optional without a value apart from one that holds an empty value.
    seed = qHashMulti(seed, value.has_value());
    return value ? qHashMulti(seed, *value) : seed;
}

} // namespace

// QHash needs equal values to hash equally, so a field that equality ignores must not be mixed in
// here.
size_t qHash(const SimulatorInfo &info, size_t seed)
{
    return qHashMulti(seed, info.id, info.name, info.runtimeIdentifier, info.devicePlistPath, info.isPlistAccessible);
}

size_t qHash(const AppInfo &app, size_t seed)
{
    seed = qHashMulti(seed, app.id);
    seed = hashOptionalInto(seed, app.bundleName);
    seed = hashOptionalInto(seed, app.version);
    seed = qHashMulti(seed, app.pathOnSimulator);
    seed = hashOptionalInto(seed, app.hostBundlePath);
    seed = qHashMulti(seed, app.localizations.has_value());
    if (app.localizations) {
        // The count goes in before the elements, so the end of the list is part of the hash and a
        // present but empty list still differs from an absent one.
        seed = qHashMulti(seed, app.localizations->size());
        for (const QString &l : *app.localizations)
            seed = qHashMulti(seed, l);
    }
    seed = hashOptionalInto(seed, app.iconPNGData);
    seed = hashOptionalInto(seed, app.simulatorLanguage);
    seed = qHashMulti(seed, app.isLoadingLocalizations);
    seed = hashOptionalInto(seed, app.localizationError);
    seed = hashOptionalInto(seed, app.lastLaunchStatus);
    return seed;
}

std::optional<SimctlList> SimctlList::decode(const QByteArray &json, QString *error)
{
    // Every failure leaves through here. The caller may pass no error string, and on success the
    // string is not touched.
    auto fail = [&](const QString &message) -> std::optional<SimctlList> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(QStringLiteral("The data couldn’t be read because it isn’t in the correct format. (")
            + parseError.errorString() + QLatin1Char(')'));
    // Valid JSON can still have the wrong shape: "[]" parses without an error and is turned away
    // here.
    if (!doc.isObject())
        return fail(QStringLiteral("The data couldn’t be read because it isn’t in the correct format."));
    const QJsonObject root = doc.object();
    const QJsonValue devices = root.value(QStringLiteral("devices"));
    // Only an absent key counts as missing. A "devices" that is null gets past this test and fails
    // the next one as a wrong format.
    if (devices.isUndefined())
        return fail(QStringLiteral("The data couldn’t be read because it is missing. (key \"devices\")"));
    if (!devices.isObject())
        return fail(QStringLiteral("The data couldn’t be read because it isn’t in the correct format. (\"devices\")"));
    SimctlList list;
    const QJsonObject byRuntime = devices.toObject();
    // QJsonObject iterates in key order, so the runtimes come out sorted by identifier and not in
    // the order of the text.
    for (auto it = byRuntime.begin(); it != byRuntime.end(); ++it) {
        if (!it.value().isArray())
            return fail(QStringLiteral("The data couldn’t be read because it isn’t in the correct format. (\"")
                + it.key() + QStringLiteral("\")"));
        std::vector<SimctlDevice> entries;
        for (const QJsonValue &v : it.value().toArray()) {
            if (!v.isObject())
                return fail(QStringLiteral("The data couldn’t be read because it isn’t in the correct format."));
            const QJsonObject o = v.toObject();
            // This loop tests presence only, so that the message can name the missing key. A key
            // whose value is null passes it and is caught by the type checks below.
            for (const char *key : { "udid", "isAvailable", "state", "name" }) {
                if (!o.contains(QLatin1String(key)))
                    return fail(QStringLiteral("The data couldn’t be read because it is missing. (key \"")
                        + QLatin1String(key) + QStringLiteral("\")"));
            }
            const QJsonValue availabilityError = o.value(QStringLiteral("availabilityError"));
            if (!o.value(QStringLiteral("udid")).isString() || !o.value(QStringLiteral("isAvailable")).isBool()
                || !o.value(QStringLiteral("state")).isString() || !o.value(QStringLiteral("name")).isString()
                || !(availabilityError.isUndefined() || availabilityError.isNull() || availabilityError.isString()))
                return fail(QStringLiteral("The data couldn’t be read because it isn’t in the correct format."));
            SimctlDevice device;
            device.udid = o.value(QStringLiteral("udid")).toString();
            device.isAvailable = o.value(QStringLiteral("isAvailable")).toBool();
            // An absent and a null availabilityError both leave the field as it was constructed.
            if (availabilityError.isString())
                device.availabilityError = availabilityError.toString();
            device.state = o.value(QStringLiteral("state")).toString();
            device.name = o.value(QStringLiteral("name")).toString();
            entries.push_back(std::move(device));
        }
        list.devices.emplace_back(it.key(), std::move(entries));
    }
    return list;
}

// Returns copies, each paired with its runtime key, so the result stays valid after the list is
// gone. Runtimes without a booted device add nothing.
std::vector<std::pair<QString, SimctlDevice>> SimctlList::bootedDevices() const
{
    std::vector<std::pair<QString, SimctlDevice>> booted;
    for (const auto &[runtime, entries] : devices) {
        for (const SimctlDevice &device : entries) {
            // The comparison is exact and case-sensitive, and isAvailable plays no part in it.
            if (device.state == QLatin1String("Booted"))
                booted.emplace_back(runtime, device);
        }
    }
    return booted;
}
