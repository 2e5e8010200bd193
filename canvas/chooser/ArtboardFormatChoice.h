#pragma once

#include "canvas/chooser/ArtboardChooserFamily.h"
#include "model/catalogs/ArtboardSizePreset.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// The rules of one family's format page over the catalog presets the chooser knows and
// the sheet's selected preset id: which sizes are listed in which order, which preset a
// row stands for, and where a click, the orientation picker or an arrow key moves the
// selection. It stores nothing but its inputs.
class ArtboardFormatChoice
{
public:
    ArtboardFormatChoice(const ArtboardChooserFamily &family, const QHash<QString, ArtboardSizePreset> &presets,
        QString selectedPresetID)
        : m_family(family)
        , m_presets(presets)
        , m_selectedPresetID(std::move(selectedPresetID))
    {
    }

    // Strictly wider than tall; a square preset is portrait.
    [[nodiscard]] static bool isLandscape(const ArtboardSizePreset &preset);

    [[nodiscard]] std::optional<ArtboardSizePreset> selectedPreset() const;
    [[nodiscard]] const ArtboardChooserSize *selectedSize() const;
    [[nodiscard]] QList<const ArtboardChooserSize *> requiredSizes() const;
    [[nodiscard]] QList<const ArtboardChooserSize *> optionalSizes() const;
    // Required first, as the list shows them.
    [[nodiscard]] QList<const ArtboardChooserSize *> orderedSizes() const;
    [[nodiscard]] bool showsOptionalCaption() const;
    [[nodiscard]] bool hasOrientationChoice() const;
    [[nodiscard]] qint64 heroLongestSide() const;
    [[nodiscard]] bool wantsLandscape() const;

    // The size's catalog preset of the orientation, else its first catalog preset.
    [[nodiscard]] std::optional<ArtboardSizePreset> preset(const ArtboardChooserSize &size, bool landscape) const;
    // The id a click on the size selects (keeping the orientation); none changes nothing.
    [[nodiscard]] std::optional<QString> select(const ArtboardChooserSize &size) const;
    // The id the picker or an arrow key selects; none: nothing changes, the key passes on.
    [[nodiscard]] std::optional<QString> selectOrientation(bool landscape) const;
    struct Move {
        std::optional<QString> selectedPresetID;
        QString focusedSizeID;
    };
    // Up (-1) and Down (+1), clamped; none when the key passes on.
    [[nodiscard]] std::optional<Move> moveSelection(int step) const;
    // Left and Right: none when the key passes on.
    [[nodiscard]] std::optional<QString> arrowLeft() const;
    [[nodiscard]] std::optional<QString> arrowRight() const;

private:
    const ArtboardChooserFamily &m_family;
    const QHash<QString, ArtboardSizePreset> &m_presets;
    QString m_selectedPresetID;
};
