#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <variant>

class QUrl;
class Scene3DEntity;

// Why a device model could not be had.
enum class DeviceModelLoadError {
    // No model of that name ships with the application.
    resourceNotFound,
    // The model file named by a URL is not one the application can read.
    fileUnreadable,
};

QString deviceModelLoadErrorDescription(DeviceModelLoadError error);

using DeviceModelLoadResult = std::variant<std::shared_ptr<Scene3DEntity>, DeviceModelLoadError>;

// The device models that ship with the application. No model files of real devices are
// shipped: each model is built in code at the size its screen plane in the device tables
// asks for, so that a screenshot laid on that plane covers the screen exactly. A load by
// resource name or by file URL builds a fresh tree; callers cache (DeviceModelCache).
// Main thread, like the rest of scene building.
class DeviceModelLibrary
{
public:
    using Builder = std::function<std::shared_ptr<Scene3DEntity>()>;

    // The models by resource name, sorted; "Generic" included.
    [[nodiscard]] static QStringList resourceNames();
    // A model by resource name. Names are taken as they stand: aliases are the caller's.
    [[nodiscard]] static DeviceModelLoadResult load(const QString &resourceName);
    // A model file: the model whose resource name is the file's base name ("iPhoneDuo.usdz"
    // names "iPhoneDuo"). The file itself is never read.
    [[nodiscard]] static DeviceModelLoadResult load(const QUrl &url);

    // Puts the models built in code, the foldable among them, in the registry. Only the
    // first call does anything; every other member makes it before it looks, so no link
    // order or start-up path can leave a built-in model out.
    static void registerBuiltInDevices();
    // Adds or replaces a model by resource name.
    static void registerModel(const QString &resourceName, Builder builder);
    // Removes a model by resource name, a built-in one too.
    static void unregisterModel(const QString &resourceName);

    // The name the library gives a device's screen entity, where screen planes and callouts hang.
    static inline const QString screenEntityName = QStringLiteral("Screen");
    // The visible screen surface under the screen plane.
    static inline const QString screenAreaName = QStringLiteral("ScreenArea");

private:
    // The families of built-in models, one file each.
    static std::shared_ptr<Scene3DEntity> makeIPhone15ProMax();
    static std::shared_ptr<Scene3DEntity> makeIPhone17ProMax();
    static std::shared_ptr<Scene3DEntity> makeIPhone18ProMax();
    static std::shared_ptr<Scene3DEntity> makePixel10Pro();
    static std::shared_ptr<Scene3DEntity> makeIPadPro129();
    static std::shared_ptr<Scene3DEntity> makeIPadPro11();
    static std::shared_ptr<Scene3DEntity> makeMacbookPro16();
    static std::shared_ptr<Scene3DEntity> makeAppleWatchUltra();
    static std::shared_ptr<Scene3DEntity> makeAppleWatchSeries11();
    static std::shared_ptr<Scene3DEntity> makeGeneric();
};
