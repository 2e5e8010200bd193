#pragma once

#include "canvas/EditingCapabilities.h"
#include "canvas/VXSelection.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <chrono>
#include <memory>
#include <optional>

class VXArtboard;
class VXCanvasViewModel;

// The selection and the screenshot group on screen: selecting, what is selected, what
// the selection may edit, and bringing an artboard into view.
class SelectionOperations
{
public:
    explicit SelectionOperations(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // Keeps only the requested artboards of one screenshot group: the group they share,
    // else the current one. Stores the set only when it differs, then drops an active
    // text block that no selected artboard has.
    void setSelection(const QSet<VXSelection> &requested);
    // Selects the artboards, each shown in the active language layer. With focusLast the
    // canvas flies to the last one a moment later, if it is still selected; without, the
    // artboards' arrival must not move the camera.
    void selectArtboards(const QList<QUuid> &ids, bool focusLast);
    static constexpr std::chrono::milliseconds selectionFocusDelay { 350 };
    static constexpr std::chrono::milliseconds editSourceDelay { 100 };
    // Clears the active text block when no selected artboard has it.
    void syncActiveTextBlock();
    // The one selected artboard; none for zero or several.
    [[nodiscard]] std::shared_ptr<VXArtboard> selectedArtboard() const;
    // In the set's order, not canvas order.
    [[nodiscard]] QList<QUuid> selectedArtboardIDs() const;
    // In artboard order (sequence index, then name), so that "the first selected
    // artboard" is the same one on every run; identifiers without an artboard are left out.
    [[nodiscard]] QList<QUuid> selectedArtboardIDsInArtboardOrder() const;
    [[nodiscard]] EditingCapabilities isLocalizationVariant(const QUuid &artboardID) const;
    [[nodiscard]] EditingCapabilities selectionVariantState() const;

    // The group on screen: the preferred one while it has artboards, else the first
    // selected artboard's, else the first artboard's; none without artboards.
    [[nodiscard]] std::optional<QString> currentScreenshotGroupID() const;
    // Stores the group of the selected artboards as the preferred one when they share one.
    void syncPreferredGroupFromSelection();
    [[nodiscard]] static QString groupKey(const VXArtboard &artboard);

    // Shows the source language and selects and focuses the variant's base artboard.
    void editSource(const QUuid &variantID);

private:
    VXCanvasViewModel &m_viewModel;
};
