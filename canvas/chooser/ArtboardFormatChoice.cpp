/*
 * Answers questions about one family's format page from the selected preset id. The id is looked
 * up both in the family's sizes and in the preset hash, and either lookup may fail on its own.
 * Moves return the id to select and change nothing here, so the caller applies it and builds a new
 * object for the next question. The family and the hash are held by reference and must outlive
 * this object and the size pointers it returns.
 */
#include "canvas/chooser/ArtboardFormatChoice.h"

#include <algorithm>

bool ArtboardFormatChoice::isLandscape(const ArtboardSizePreset &preset)
{
    return preset.height < preset.width;
}

std::optional<ArtboardSizePreset> ArtboardFormatChoice::selectedPreset() const
{
    const auto found = m_presets.constFind(m_selectedPresetID);
    if (found == m_presets.constEnd())
        return std::nullopt;
    return *found;
}

const ArtboardChooserSize *ArtboardFormatChoice::selectedSize() const
{
    // The first size that lists the id wins; an id of another family gives null.
    for (const auto &size : m_family.sizes) {
        if (size.presetIDs.contains(m_selectedPresetID))
            return &size;
    }
    return nullptr;
}

QList<const ArtboardChooserSize *> ArtboardFormatChoice::requiredSizes() const
{
    QList<const ArtboardChooserSize *> sizes;
    for (const auto &size : m_family.sizes) {
        if (size.isRequired())
            sizes.append(&size);
    }
    return sizes;
}

QList<const ArtboardChooserSize *> ArtboardFormatChoice::optionalSizes() const
{
    QList<const ArtboardChooserSize *> sizes;
    for (const auto &size : m_family.sizes) {
        if (!size.isRequired())
            sizes.append(&size);
    }
    return sizes;
}

QList<const ArtboardChooserSize *> ArtboardFormatChoice::orderedSizes() const
{
    return requiredSizes() + optionalSizes();
}

bool ArtboardFormatChoice::showsOptionalCaption() const
{
    return !requiredSizes().isEmpty() && !optionalSizes().isEmpty();
}

bool ArtboardFormatChoice::hasOrientationChoice() const
{
    const ArtboardChooserSize *size = selectedSize();
    if (!size)
        return false;
    bool landscape = false;
    bool portrait = false;
    for (const auto &id : size->presetIDs) {
        const auto found = m_presets.constFind(id);
        // Ids without a catalog preset are skipped, so a size with one known orientation offers no
        // choice.
        if (found == m_presets.constEnd())
            continue;
        (isLandscape(*found) ? landscape : portrait) = true;
    }
    return landscape && portrait;
}

qint64 ArtboardFormatChoice::heroLongestSide() const
{
    qint64 longest = 0;
    bool any = false;
    for (const auto &id : m_family.allPresetIDs()) {
        const auto found = m_presets.constFind(id);
        if (found == m_presets.constEnd())
            continue;
        any = true;
        longest = std::max({ longest, found->width, found->height });
    }
    // The fallback of 1 keeps the result usable as a divisor.
    return any ? longest : 1;
}

bool ArtboardFormatChoice::wantsLandscape() const
{
    const auto selected = selectedPreset();
    // An unknown selection counts as portrait.
    return selected && isLandscape(*selected);
}

std::optional<ArtboardSizePreset> ArtboardFormatChoice::preset(const ArtboardChooserSize &size, bool landscape) const
{
    std::optional<ArtboardSizePreset> first;
    for (const auto &id : size.presetIDs) {
        const auto found = m_presets.constFind(id);
        if (found == m_presets.constEnd())
            continue;
        if (isLandscape(*found) == landscape)
            return *found;
        // Remembered in case no preset matches: asking a portrait-only size for landscape returns
        // its first known portrait preset.
        if (!first)
            first = *found;
    }
    return first;
}

std::optional<QString> ArtboardFormatChoice::select(const ArtboardChooserSize &size) const
{
    const auto chosen = preset(size, wantsLandscape());
    if (!chosen)
        return std::nullopt;
    return chosen->id;
}

std::optional<QString> ArtboardFormatChoice::selectOrientation(bool landscape) const
{
    const ArtboardChooserSize *size = selectedSize();
    if (!size)
        return std::nullopt;
    const auto chosen = preset(*size, landscape);
    if (!chosen)
        return std::nullopt;
    return chosen->id;
}

std::optional<ArtboardFormatChoice::Move> ArtboardFormatChoice::moveSelection(int step) const
{
    const auto ordered = orderedSizes();
    const ArtboardChooserSize *selected = selectedSize();
    // With a single size there is nowhere to go, so the key passes on.
    if (ordered.size() < 2 || !selected)
        return std::nullopt;
    const auto at = std::find_if(
        ordered.begin(), ordered.end(), [&](const ArtboardChooserSize *size) { return size->id() == selected->id(); });
    if (at == ordered.end())
        return std::nullopt;
    // At the last of three sizes, Down gives 2 + 1, clamped to 2: the result names the same size
    // again instead of none, so the key does not pass on.
    const qsizetype j = std::clamp<qsizetype>((at - ordered.begin()) + step, 0, ordered.size() - 1);
    // The focus id is set even when the size has no catalog preset and select() returns none.
    return Move { select(*ordered[j]), ordered[j]->id() };
}

std::optional<QString> ArtboardFormatChoice::arrowLeft() const
{
    const auto selected = selectedPreset();
    if (!hasOrientationChoice() || !selected || !isLandscape(*selected))
        return std::nullopt;
    return selectOrientation(false);
}

std::optional<QString> ArtboardFormatChoice::arrowRight() const
{
    const auto selected = selectedPreset();
    // A selected id that has no catalog preset is treated as portrait here, so Right can still
    // move to landscape, while arrowLeft() returns none for it.
    if (!hasOrientationChoice() || (selected && isLandscape(*selected)))
        return std::nullopt;
    return selectOrientation(true);
}
