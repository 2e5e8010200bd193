#pragma once

#include "platform/SimdTypes.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class VXArtboard;
struct VXArtboardBackgroundStyle;
class VXCanvasViewModel;
class VXModelInstance;

// The document's list of artboards: inserting, creating, renaming, duplicating, deleting
// and forgetting them, and the design a copy takes over.
class ArtboardWrites
{
public:
    explicit ArtboardWrites(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // The door for new base artboards other than new screenshots: builds one with the document's defaults, lets
    // the caller shape it, appends it and announces it. Neither selects, numbers nor lays out.
    std::shared_ptr<VXArtboard> insertArtboard(const QString &name, const VXArtboardBackgroundStyle &background,
        Float3 position, const std::function<void(VXArtboard &)> &configure,
        const std::optional<QUuid> &id = std::nullopt);

    // The agent tools' configuration step: no text, no device; a size preset with its
    // pixels and purpose, else a custom size when both sides are given.
    static void configureAgentArtboard(VXArtboard &artboard, const std::optional<QString> &sizePresetID,
        std::optional<qint64> widthPx, std::optional<qint64> heightPx);
    // A new base artboard with the document's defaults, not yet in the document; a new
    // identifier unless one is given (an artboard coming back under its old one).
    [[nodiscard]] static std::shared_ptr<VXArtboard> makeNewArtboard(const QString &name,
        const VXArtboardBackgroundStyle &background, Float3 position, const std::optional<QUuid> &id = std::nullopt);

    // A base artboard and its variants take the trimmed name; a variant is refused.
    void renameArtboard(const QUuid &artboardID, const QString &name);
    // One base artboard; a variant is refused with the read-only alert.
    void deleteArtboard(const QUuid &artboardID, bool showToast);
    // Base artboards with all their variants, as one change; a list naming a variant
    // deletes nothing.
    void deleteArtboards(const QList<QUuid> &artboardIDs);
    // A copy of any artboard becomes the last base artboard of its group, selected, with a
    // variant in each language of the document, each queued for translation.
    void duplicateArtboard(const QUuid &artboardID);
    // Takes one artboard (a base one with its variants) out of the document.
    void removeArtboard(const QUuid &artboardID);
    // An artboard left the document: stop awaiting it, unregister its board, drop its
    // image and its propagation.
    void forgetArtboard(const QUuid &artboardID);

    // The artboard itself when it is a base one, else its base; none when missing.
    [[nodiscard]] std::shared_ptr<VXArtboard> baseArtboard(const QUuid &artboardID) const;
    // The configuration step of a duplicate: blocks and devices under new identities,
    // camera, shadow, generated background, size and purpose.
    void copyDesign(const VXArtboard &source, VXArtboard &copy) const;
    [[nodiscard]] std::shared_ptr<VXModelInstance> copyDevice(const VXModelInstance &source) const;

    void propagateName(const QString &name, const QUuid &baseID);
    // Turns a preset artboard into a custom-size one and renumbers both groups.
    void clearSizePreset(const QUuid &artboardID);

    // Seconds after a duplicate before the canvas flies to the copy.
    static constexpr std::chrono::milliseconds duplicateFocusDelay { 150 };

private:
    // The epilogue of an edit: the engine's board follows the artboard, then it is announced.
    void syncAndPublish(const VXArtboard &artboard);
    // As syncAndPublish() after an edit of the name alone.
    void publishName(const VXArtboard &artboard);

    VXCanvasViewModel &m_viewModel;
};
