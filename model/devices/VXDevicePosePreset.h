#pragma once

#include "model/devices/VXDevicePoseCatalog.h"
#include "platform/SimdTypes.h"

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

// One named pose of a device asset.
struct VXDevicePosePreset {
    enum class Kind {
        front,
        portrait,
        landscape,
        quarterTurn,
        left,
        right,
        elevated,
        tilted,
        closed,
        seated,
        tent,
        book
    };

    // After the legacy aliases.
    QString assetName;
    VXDevicePoseCatalog::Family family = VXDevicePoseCatalog::Family::phone;
    Kind kind = Kind::front;
    Float3 rotationDegrees;
    // Only the foldable's poses have one: 0 closed, 180 flat.
    std::optional<float> hingeAngleDegrees;

    friend bool operator==(const VXDevicePosePreset &, const VXDevicePosePreset &) = default;

    // "<family>.<kind>", shared by the assets of one family.
    [[nodiscard]] QString id() const;
    // Whether a device with this rotation (radians) and hinge angle (degrees) shows the pose.
    [[nodiscard]] bool matches(Float3 rotationEuler, std::optional<float> hingeAngleDeg) const;

    [[nodiscard]] static QString toString(Kind kind);
    [[nodiscard]] static std::optional<Kind> kindFromString(QStringView text);
    [[nodiscard]] static const std::array<Kind, 12> &allKinds();
    [[nodiscard]] static QString title(Kind kind);
    [[nodiscard]] static QString helpText(Kind kind);
};

[[nodiscard]] size_t qHash(VXDevicePosePreset::Kind kind, size_t seed = 0);
