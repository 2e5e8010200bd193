#pragma once

#include "canvas/EditingCapabilities.h"

#include <QList>
#include <QSet>
#include <QUuid>
#include <chrono>

class VXCanvasViewModel;

// What the selection may edit, bringing an artboard into view, and selecting for callers
// outside canvas/. Selecting and the group on screen are writes below the undo layer
// (SelectionWrites); what is selected is read through SelectionReads.
class SelectionOperations
{
public:
    explicit SelectionOperations(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    static constexpr std::chrono::milliseconds editSourceDelay { 100 };
    // In artboard order (sequence index, then name), so that "the first selected
    // artboard" is the same one on every run; identifiers without an artboard are left out.
    [[nodiscard]] QList<QUuid> selectedArtboardIDsInArtboardOrder() const;
    [[nodiscard]] EditingCapabilities isLocalizationVariant(const QUuid &artboardID) const;
    [[nodiscard]] EditingCapabilities selectionVariantState() const;

    // Shows the source language and selects and focuses the variant's base artboard.
    void editSource(const QUuid &variantID);
    // No undo step: selecting is no edit.
    void clearSelection();
    // Each shown in the active language layer; with focusLast the canvas flies to the last.
    void selectArtboards(const QList<QUuid> &ids, bool focusLast);

private:
    VXCanvasViewModel &m_viewModel;
};
