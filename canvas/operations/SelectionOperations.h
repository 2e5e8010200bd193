#pragma once

#include "canvas/EditingCapabilities.h"

#include <QList>
#include <QSet>
#include <QUuid>
#include <chrono>

class VXCanvasViewModel;

// What the selection may edit, and bringing an artboard into view. Selecting, what is
// selected and the group on screen are writes below the undo layer (SelectionWrites).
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

private:
    VXCanvasViewModel &m_viewModel;
};
