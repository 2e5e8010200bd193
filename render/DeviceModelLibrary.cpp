/*
 * Turns a device name into an entity tree by finding a builder function and running it. Builders
 * registered at run time live in one table guarded by registryLock and win over a built-in one of
 * the same name. Both load overloads end in the same lookup; the URL form only takes the name from
 * the file path.
 */
#include "render/DeviceModelLibrary.h"

#include "platform/scene3d/Scene3DEntity.h"
#include "render/GenericDeviceBuilder.h"

#include <QFileInfo>
#include <QHash>
#include <QUrl>

#include <mutex>

namespace {

std::mutex registryLock;

// Hands out the bare table, so a caller must hold registryLock for as long as it uses the
// reference.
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

std::optional<DeviceModelLibrary::Builder> DeviceModelLibrary::builder(const QString &resourceName)
{
    {
        // The builder is copied out under the lock, so a later unregisterModel cannot remove it
        // while it is about to run.
        const std::lock_guard guard(registryLock);
        const auto it = registered().constFind(resourceName);
        if (it != registered().constEnd())
            return it.value();
    }
    static const QHash<QString, std::shared_ptr<Scene3DEntity> (*)()> builtIn{
        {QStringLiteral("iPhone15ProMax"), &makeIPhone15ProMax},
        {QStringLiteral("iPhone17ProMax"), &makeIPhone17ProMax},
        {QStringLiteral("iPhone18ProMax"), &makeIPhone18ProMax},
        {QStringLiteral("Pixel10Pro"), &makePixel10Pro},
        {QStringLiteral("iPadPro129"), &makeIPadPro129},
        {QStringLiteral("iPadPro11-2024"), &makeIPadPro11},
        {QStringLiteral("MacbookPro16"), &makeMacbookPro16},
        {QStringLiteral("AppleWatchUltra"), &makeAppleWatchUltra},
        {QStringLiteral("AppleWatchSeries11"), &makeAppleWatchSeries11},
        {QStringLiteral("Generic"), &makeGeneric},
    };
    // An unknown name yields a null function pointer, which fails this test.
    if (const auto make = builtIn.value(resourceName))
        return Builder(make);
    return std::nullopt;
}

QStringList DeviceModelLibrary::resourceNames()
{
    // Repeats the names in the built-in table of builder: a model added only there would load but
    // not be listed.
    QStringList names{QStringLiteral("iPhone15ProMax"),    QStringLiteral("iPhone17ProMax"),
                      QStringLiteral("iPhone18ProMax"),    QStringLiteral("Pixel10Pro"),
                      QStringLiteral("iPadPro129"),        QStringLiteral("iPadPro11-2024"),
                      QStringLiteral("MacbookPro16"),      QStringLiteral("AppleWatchUltra"),
                      QStringLiteral("AppleWatchSeries11"), QStringLiteral("Generic")};
    {
        const std::lock_guard guard(registryLock);
        names.append(registered().keys());
    }
    // A registered model may share a built-in name.
    names.removeDuplicates();
    std::sort(names.begin(), names.end());
    return names;
}

DeviceModelLoadResult DeviceModelLibrary::load(const QString &resourceName)
{
    const auto make = builder(resourceName);
    if (!make)
        return DeviceModelLoadError::resourceNotFound;
    // Runs with the lock released, so a builder may itself call load or registerModel; locking a
    // std::mutex twice on one thread is not allowed.
    auto entity = (*make)();
    if (!entity)
        return DeviceModelLoadError::resourceNotFound;
    return entity;
}

DeviceModelLoadResult DeviceModelLibrary::load(const QUrl &url)
{
    if (!url.isLocalFile())
        return DeviceModelLoadError::fileUnreadable;
    // Only the last suffix is dropped, so "iPadPro11-2024.usdz" gives "iPadPro11-2024". The file
    // itself is never opened.
    const QString name = QFileInfo(url.toLocalFile()).completeBaseName();
    if (name.isEmpty())
        return DeviceModelLoadError::fileUnreadable;
    const auto result = load(name);
    if (std::holds_alternative<DeviceModelLoadError>(result))
        return DeviceModelLoadError::fileUnreadable;
    return result;
}

void DeviceModelLibrary::registerModel(const QString &resourceName, Builder builder)
{
    const std::lock_guard guard(registryLock);
    // Replaces an earlier builder of that name. The builder must not be empty, since load calls it
    // without testing it.
    registered().insert(resourceName, std::move(builder));
}

void DeviceModelLibrary::unregisterModel(const QString &resourceName)
{
    const std::lock_guard guard(registryLock);
    registered().remove(resourceName);
}

std::shared_ptr<Scene3DEntity> DeviceModelLibrary::makeGeneric()
{
    return GenericDeviceBuilder::makeGenericDeviceEntity(VXModelTransforms::overlayPlaneConfig(QStringLiteral("Generic")));
}
