#pragma once

#include "platform/SimdTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <utility>
#include <vector>

// One canvas size of "ArtboardSizePresets.json": an App Store display size, a
// creative artwork size or a store size, with the device an artboard of it shows and
// every other fact that depends on the size, so a new size is one catalog entry.
struct ArtboardSizePreset {
    // Where an App Store iPhone display type stands: the required medium size, or one of
    // the optional larger ones.
    enum class IPhoneDisplayType { requiredMedium, larger };
    // The look the agent gives a new artboard of this size: a portrait iPhone with a title,
    // another device size, or the foldable, which keeps its placeholder picture.
    enum class AgentStyle { portraitIPhone, device, foldable };
    // A starter text line: size in points, top padding in percent of the height.
    struct StarterLine {
        double size = 0;
        double top = 0;
        friend bool operator==(const StarterLine &, const StarterLine &) = default;
    };
    struct StarterText {
        StarterLine title;
        std::optional<StarterLine> subtitle;
        friend bool operator==(const StarterText &, const StarterText &) = default;
    };

    QString id;
    QString label;
    qint64 width = 0;
    qint64 height = 0;
    std::optional<qint64> index;
    std::optional<QString> preferred3DModel;
    std::optional<Float3> preferred3DModelOffset;
    // Euler radians, copied into a device's rotation unchanged.
    std::optional<Float3> preferred3DModelRotation;
    std::optional<float> preferred3DModelScale;
    std::optional<float> preferred3DModelHingeAngleDeg;

    // The facts below are stated by every catalog entry (a null where none applies), so no
    // size is left out of a table by omission; a test holds the catalog to it.
    // App Store Connect's name of the display type; none: the label.
    std::optional<QString> ascDisplayTypeName;
    // The asset library's display class.
    std::optional<QString> ascDisplayClass;
    std::optional<IPhoneDisplayType> ascIPhoneDisplayType;
    // The title and subtitle of a new screenshot of this size; none: scaled from the
    // medium iPhone of the same orientation.
    std::optional<StarterText> starterText;
    // None: the agent leaves a new artboard of this size white and empty.
    std::optional<AgentStyle> agentStyle;
    // Whether an artboard of this size trades a former default device for the preferred one.
    bool upgradesLegacyDevice = false;
    // The size (width, height) this display type had before; rows of artboards of it still
    // stand at its spacing, or, with formerSizeMovesTo, its artboards move to that preset.
    std::optional<std::pair<qint64, qint64>> formerSize;
    std::optional<QString> formerSizeMovesTo;
    // What the size chooser's hero says of the physical display: its diagonal as shown
    // ("6.3″", "49mm") and its pixels per point.
    std::optional<QString> displayDiagonal;
    std::optional<qint64> displayScale;

    // Floats compare by value, so a NaN field is never equal.
    friend bool operator==(const ArtboardSizePreset &, const ArtboardSizePreset &) = default;

    // Where a new device of this size sits.
    struct PreferredPlacement {
        Float3 rotation;
        Float3 offset;
        Float3 scale { 1, 1, 1 };
        // Only for the foldable "iPhoneDuo".
        std::optional<float> hingeAngle;
        friend bool operator==(const PreferredPlacement &, const PreferredPlacement &) = default;
    };

    // The sorted catalog, loaded once per process; empty when the resource is missing or malformed.
    [[nodiscard]] static const QList<ArtboardSizePreset> &all();
    // The catalog's preset with this identifier; none for a custom size or an unknown one.
    [[nodiscard]] static std::optional<ArtboardSizePreset> withID(const std::optional<QString> &id);

    [[nodiscard]] static PreferredPlacement preferredModelPlacement(const ArtboardSizePreset &preset);
    // Whether a device still sits at the preferred offset and rotation (scale and hinge ignored).
    [[nodiscard]] static bool matchesPreferredPlacement(
        const PreferredPlacement &placement, Float3 offset, Float3 rotation);
    // Rotation by orientation, hinge within 0.1°, scale and offset within 0.0001.
    [[nodiscard]] static bool matchesPreferredPlacementAndHinge(const PreferredPlacement &placement, Float3 rotation,
        Float3 offset, Float3 scale, std::optional<float> hingeAngle);

    // The catalog steps behind all(), open for tests and tools.
    // The presets of a JSON array, in file order; absent when any element is malformed.
    [[nodiscard]] static std::optional<QList<ArtboardSizePreset>> decodeCatalog(const QByteArray &data);
    // Stable sort by index (absent last), then by label.
    [[nodiscard]] static QList<ArtboardSizePreset> sortedCatalog(QList<ArtboardSizePreset> presets);
    // Reads, decodes and sorts a catalog file; empty on any failure.
    [[nodiscard]] static QList<ArtboardSizePreset> loadCatalog(const QString &path);
    // The keys of the facts that every catalog entry states.
    [[nodiscard]] static const std::vector<const char *> &factKeys();
};

// Throws JsonDecodingError when a required key is missing or a value has the wrong type.
void from_json(const nlohmann::json &json, ArtboardSizePreset &preset);
// Absent optional fields are left out.
void to_json(nlohmann::json &json, const ArtboardSizePreset &preset);

// True when x, y and z each differ by at most 0.0001; a NaN component never matches.
[[nodiscard]] bool isApproximatelyEqual(Float3 a, Float3 b);
