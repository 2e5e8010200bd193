#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

struct ArtboardSizePreset;
class VXArtboard;

// What an App Store asset is for. Artboards store it as an optional raw string; the
// lookups here sort artboards into screenshot groups and navigator families from
// their size preset id and that string, against the size-preset catalog.
class AssetPurpose
{
public:
    enum Value { screenshot, header, searchResults, universal };

    constexpr AssetPurpose(Value value)
        : m_value(value)
    {
    }
    [[nodiscard]] constexpr Value value() const { return m_value; }
    friend constexpr bool operator==(AssetPurpose, AssetPurpose) = default;

    [[nodiscard]] static const QList<AssetPurpose> &allCases();
    [[nodiscard]] QString rawValue() const;
    // Exact, case-sensitive match of a raw value.
    [[nodiscard]] static std::optional<AssetPurpose> fromRawValue(const QString &raw);
    // "Header", "Search Results" or "Shared Header & Search Results"; none for a screenshot.
    [[nodiscard]] std::optional<QString> creativeTitle() const;

    // Tables derived once from the size-preset catalog on first use.
    [[nodiscard]] static const QList<ArtboardSizePreset> &appStorePresets();
    [[nodiscard]] static const QSet<QString> &appStorePresetIDs();
    // Group id and its member ids, in order.
    [[nodiscard]] static const QList<std::pair<QString, QStringList>> &pairedGroupMembers();
    [[nodiscard]] static const QHash<QString, QString> &pairedGroupIDs();
    [[nodiscard]] static const QHash<QString, float> &pairedGroupScales();
    [[nodiscard]] static const QSet<QString> &closedDuoDisplayTypes();

    // The purpose a size preset implies on its own.
    [[nodiscard]] static std::optional<AssetPurpose> inferred(const std::optional<QString> &presetID);
    [[nodiscard]] static std::optional<AssetPurpose> effective(
        const std::optional<QString> &presetID, const std::optional<QString> &storedPurpose);
    // "custom", a preset or paired group id, or "<stated purpose>::<preset id>".
    [[nodiscard]] static QString groupKey(
        const std::optional<QString> &presetID, const std::optional<QString> &purpose);
    [[nodiscard]] static std::optional<QString> pairedGroupID(
        const std::optional<QString> &presetID, const std::optional<QString> &purpose);
    // Brings the members of a paired group to the height of its tallest member.
    [[nodiscard]] static float pairedGroupScale(
        const std::optional<QString> &presetID, const std::optional<QString> &purpose);
    [[nodiscard]] static QString pairedGroupTitle(const QString &groupKey);
    // The navigator section ("iphone", "header", "custom", ...).
    [[nodiscard]] static QString familyKey(const std::optional<QString> &presetID, std::optional<AssetPurpose> purpose);
    [[nodiscard]] static QString familyTitle(const QString &familyKey);
    // What tells a group from the others in the same family section, if anything.
    [[nodiscard]] static std::optional<QString> sectionTitle(const QString &groupKey, const QString &familyKey);

    // How the sizes of one group's artboards relate.
    struct UniformSize {
        qint64 width = 0;
        qint64 height = 0;
        friend bool operator==(const UniformSize &, const UniformSize &) = default;
    };
    struct OpenAndClosed {
        friend bool operator==(const OpenAndClosed &, const OpenAndClosed &) = default;
    };
    struct PortraitAndLandscape {
        friend bool operator==(const PortraitAndLandscape &, const PortraitAndLandscape &) = default;
    };
    struct MixedSizes {
        friend bool operator==(const MixedSizes &, const MixedSizes &) = default;
    };
    using GroupSizeMix = std::variant<UniformSize, OpenAndClosed, PortraitAndLandscape, MixedSizes>;

    // The distinct group keys of the artboards: catalog order, then "custom", then the
    // purpose-and-id keys sorted.
    [[nodiscard]] static QStringList groupArtboards(const std::vector<std::shared_ptr<VXArtboard>> &artboards);
    [[nodiscard]] static std::optional<GroupSizeMix> groupOrientationMix(
        const std::vector<std::shared_ptr<VXArtboard>> &artboards);

private:
    Value m_value;
};

inline size_t qHash(AssetPurpose purpose, size_t seed = 0) noexcept
{
    return ::qHash(int(purpose.value()), seed);
}

// The subtitle of a group whose sizes are not uniform.
[[nodiscard]] std::optional<QString> pairedGroupSubtitle(const std::optional<AssetPurpose::GroupSizeMix> &mix);
