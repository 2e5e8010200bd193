#pragma once

#include "canvas/writes/ArtboardSync.h"
#include "model/core/VXArtboardBackgroundStyle.h"
#include "platform/SimdTypes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class VXArtboard;
class VXCanvasViewModel;
class VXModelInstance;
struct VXTextBlock;

// The view-model verbs the undo steps re-apply, in one place. Most forward to the canvas
// editing operations; what the view model does not offer yet (an artboard or variant
// coming back under its old identifier, removing a language's variants, placing
// artboards) lives here in its least form.
class UndoViewModelBridge
{
public:
    explicit UndoViewModelBridge(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // A new base artboard (under `id` when given, else a new identifier), configured
    // once, appended, registered with the engine and announced.
    std::shared_ptr<VXArtboard> addArtboard(const QString &name, const VXArtboardBackgroundStyle &background,
        Float3 position, const std::function<void(VXArtboard &)> &configure, const std::optional<QUuid> &id = {});
    // Creates the base's variant of the language unless it has one.
    void ensureLanguageVariant(const QUuid &baseID, const QString &languageCode, const std::optional<QUuid> &id = {});
    // Removes every variant of the language.
    void removeVariants(const QString &languageCode);
    // Removes a base artboard with its variants, with the one-artboard toast; a variant is refused.
    void deleteArtboard(const QUuid &artboardID);
    // Trims the name; a variant is refused with the read-only alert.
    void renameArtboard(const QUuid &artboardID, const QString &name);
    // Sequence indices 1 to n for the group's bases, in their order; variants follow.
    void renumberGroup(const QString &groupKey);
    // The document's artboards as it lists them, which is the order a save writes.
    [[nodiscard]] QList<QUuid> listOrder() const;
    // The artboards named in `order` take the places they hold in the list in that order;
    // the others stay where they are.
    void restoreListOrder(const QList<QUuid> &order);
    void selectArtboards(const QList<QUuid> &artboardIDs, bool focusLast);

    // Devices: each writes, syncs and announces the artboard; a missing artboard or
    // device changes nothing.
    void addDevice(const QString &assetName, const QUuid &artboardID);
    void removeDevice(const QUuid &modelID, const QUuid &artboardID);
    // Writes one device through `change`; false when the device is missing.
    bool updateDevice(
        const QUuid &artboardID, const QUuid &modelID, const std::function<void(VXModelInstance &)> &change);
    void selectDevice(const QUuid &artboardID, const QUuid &modelID);

    // Writes an artboard's text blocks through `change`, then syncs its blocks and
    // announces it; false when the artboard is missing or `change` answers false.
    bool updateTextBlocks(const QUuid &artboardID, const std::function<bool(std::vector<VXTextBlock> &)> &change);

    using Announce = ArtboardSync::Announce;
    // An artboard written by the caller reaches its render board and the change stream
    // through ArtboardSync.
    void syncAndAnnounce(const VXArtboard &artboard, std::optional<Announce> announce = Announce::bases) const;

private:
    VXCanvasViewModel &m_viewModel;
};
