/*
 * Keeps a registry from model name to builder function and answers each load by running the
 * builder, so nothing built is kept here. Members that touch the registry first make sure the
 * built-in devices are in it, then hold the lock just long enough to read or change it. Loading by
 * URL reduces the file name to a model name and goes through the same lookup.
 */
#include "render/devices/DeviceModelLibrary.h"

#include "platform/scene3d/Scene3DEntity.h"
#include "render/devices/DuoDeviceModel.h"
#include "render/devices/GenericDeviceBuilder.h"

#include <QFileInfo>
#include <QHash>
#include <QUrl>
#include <algorithm>
#include <mutex>
#include <utility>

namespace {

std::mutex registryLock;

// Hold registryLock for as long as the returned reference is in use. Being local to the function,
// the table is constructed on the first call, whatever the start-up order.
QHash<QString, DeviceModelLibrary::Builder> &registered()
{
    static QHash<QString, DeviceModelLibrary::Builder> builders;
    return builders;
}

} // namespace

QString deviceModelLoadErrorDescription(DeviceModelLoadError error)
{
    switch (error) {
    case DeviceModelLoadError::resourceNotFound:
        return QStringLiteral("The device model could not be found.");
    case DeviceModelLoadError::fileUnreadable:
        return QStringLiteral("The device model file could not be read.");
    }
    return {};
}

void DeviceModelLibrary::registerBuiltInDevices()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const std::pair<QString, std::shared_ptr<Scene3DEntity> (*)()> builtIn[] = {
            { QStringLiteral("iPhone15ProMax"), &makeIPhone15ProMax },
            { QStringLiteral("iPhone17ProMax"), &makeIPhone17ProMax },
            { QStringLiteral("iPhone18ProMax"), &makeIPhone18ProMax },
            { QStringLiteral("Pixel10Pro"), &makePixel10Pro },
            { QStringLiteral("iPadPro129"), &makeIPadPro129 },
            { QStringLiteral("iPadPro11-2024"), &makeIPadPro11 },
            { QStringLiteral("MacbookPro16"), &makeMacbookPro16 },
            { QStringLiteral("AppleWatchUltra"), &makeAppleWatchUltra },
            { QStringLiteral("AppleWatchSeries11"), &makeAppleWatchSeries11 },
            { QStringLiteral("Generic"), &makeGeneric },
            // No model file ships for the foldable either: its rigged model is built in code.
            { QStringLiteral("iPhoneDuo"), &DuoDeviceModel::make },
        };
        // Inserts directly, because registerModel would enter call_once again on the same flag and
        // never return. As the lock is taken here, callers must not already hold it.
        const std::lock_guard guard(registryLock);
        for (const auto &[name, make] : builtIn)
            registered().insert(name, make);
    });
}

QStringList DeviceModelLibrary::resourceNames()
{
    registerBuiltInDevices();
    QStringList names;
    {
        const std::lock_guard guard(registryLock);
        names = registered().keys();
    }
    std::sort(names.begin(), names.end());
    return names;
}

DeviceModelLoadResult DeviceModelLibrary::load(const QString &resourceName)
{
    registerBuiltInDevices();
    Builder make;
    {
        const std::lock_guard guard(registryLock);
        // An unknown name yields an empty function, which the test below turns into
        // resourceNotFound. A registered but empty builder ends the same way.
        make = registered().value(resourceName);
    }
    // Built outside the lock: a builder may itself use the library.
    if (!make)
        return DeviceModelLoadError::resourceNotFound;
    auto entity = make();
    if (!entity)
        return DeviceModelLoadError::resourceNotFound;
    return entity;
}

DeviceModelLoadResult DeviceModelLibrary::load(const QUrl &url)
{
    if (!url.isLocalFile())
        return DeviceModelLoadError::fileUnreadable;
    // Strips the folder and only the last suffix: "iPhoneDuo.v2.usdz" gives "iPhoneDuo.v2", which
    // is not a built-in name.
    const QString name = QFileInfo(url.toLocalFile()).completeBaseName();
    if (name.isEmpty())
        return DeviceModelLoadError::fileUnreadable;
    const auto result = load(name);
    // An unknown name and a builder that returned null are both reported in terms of the file.
    if (std::holds_alternative<DeviceModelLoadError>(result))
        return DeviceModelLoadError::fileUnreadable;
    return result;
}

void DeviceModelLibrary::registerModel(const QString &resourceName, Builder builder)
{
    // The built-in models go in first; otherwise their later registration would overwrite a
    // replacement made here.
    registerBuiltInDevices();
    const std::lock_guard guard(registryLock);
    registered().insert(resourceName, std::move(builder));
}

void DeviceModelLibrary::unregisterModel(const QString &resourceName)
{
    // A built-in model removed after this stays removed, because the one-time registration has
    // already run.
    registerBuiltInDevices();
    const std::lock_guard guard(registryLock);
    registered().remove(resourceName);
}

std::shared_ptr<Scene3DEntity> DeviceModelLibrary::makeGeneric()
{
    return GenericDeviceBuilder::makeGenericDeviceEntity(
        VXModelTransforms::overlayPlaneConfig(QStringLiteral("Generic")));
}
