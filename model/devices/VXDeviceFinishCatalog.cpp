/*
 * Finds the colour finishes of a device asset. The asset name is first resolved from any legacy
 * form, then compared with the one model that has finishes, and a single finish is then searched
 * for by identifier within that model's set. The set is built once and shared, while finishes()
 * hands out a copy.
 */
#include "model/devices/VXDeviceFinishCatalog.h"

#include "model/devices/VXModelTransforms.h"

#include <QCoreApplication>

const VXDeviceFinishCatalog::FinishSet &VXDeviceFinishCatalog::iPhone18ProMaxFinishes()
{
    static const FinishSet set = [] {
        // Labels are translated once, while the set is being built, so a translator has to be
        // installed before the first call to affect them.
        const auto label = [](const char *text) { return QCoreApplication::translate("VXDeviceFinishCatalog", text); };
        FinishSet s;
        s.finishes = {
            { QStringLiteral("iphone18pro.burgundy.v1"), label("Burgundy"), Color::rgba(0.32, 0.09, 0.14),
                QStringLiteral("iPhone18ProMax-Burgundy") },
            { QStringLiteral("iphone18pro.glacier.v1"), label("Glacier"), Color::rgba(0.81, 0.88, 0.97),
                QStringLiteral("iPhone18ProMax-Glacier") },
            { QStringLiteral("iphone18pro.silver.v1"), label("Silver"), Color::rgba(0.91, 0.91, 0.91),
                QStringLiteral("iPhone18ProMax-Silver") },
            // Keeps the model's own material; the controls' choice when a device names none.
            { QStringLiteral("iphone18pro.black.v1"), label("Black"), Color::rgba(0.23, 0.23, 0.23), std::nullopt },
        };
        s.meshNames = { QStringLiteral("BodyMesh"), QStringLiteral("Case_Black"), QStringLiteral("ButtonsMesh") };
        s.roughnessTextureName = QStringLiteral("iPhone18ProMax-Finish-Roughness");
        return s;
    }();
    return set;
}

std::optional<VXDeviceFinishCatalog::FinishSet> VXDeviceFinishCatalog::finishes(const QString &assetName)
{
    if (VXModelTransforms::resolveLegacyAssetName(assetName) == QLatin1String("iPhone18ProMax"))
        return iPhone18ProMaxFinishes();
    return std::nullopt;
}

std::optional<VXDeviceFinishCatalog::Finish> VXDeviceFinishCatalog::finish(
    const std::optional<QString> &id, const QString &assetName)
{
    // No identifier gives no finish, which differs from black: that one is found, but carries no
    // resource prefix.
    if (!id)
        return std::nullopt;
    const auto set = finishes(assetName);
    if (!set)
        return std::nullopt;
    for (const Finish &f : set->finishes) {
        // The identifier must match in full, including its ".v1" ending.
        if (f.id == *id)
            return f;
    }
    return std::nullopt;
}
