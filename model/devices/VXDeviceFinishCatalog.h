#pragma once

#include "platform/Color.h"

#include <QString>
#include <optional>
#include <vector>

// The colour finishes a realistic device can wear, per asset. Only
// "iPhone18ProMax" has any; the table is built once, on first use.
class VXDeviceFinishCatalog
{
public:
    struct Finish {
        QString id;
        QString label;
        Color swatch;
        // Absent for the finish that keeps the model's own material.
        std::optional<QString> resourcePrefix;

        friend bool operator==(const Finish &, const Finish &) = default;
    };

    struct FinishSet {
        std::vector<Finish> finishes;
        // The model's meshes that take the finish's textures.
        std::vector<QString> meshNames;
        QString roughnessTextureName;

        friend bool operator==(const FinishSet &, const FinishSet &) = default;
    };

    [[nodiscard]] static std::optional<FinishSet> finishes(const QString &assetName);
    [[nodiscard]] static std::optional<Finish> finish(const std::optional<QString> &id, const QString &assetName);
    [[nodiscard]] static const FinishSet &iPhone18ProMaxFinishes();
};
