#pragma once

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

// The selection writes below the undo layer: selecting and the screenshot group on screen,
// which the selection verbs, the other writes and the undo steps that re-apply them call.
// What is selected is read through SelectionReads.
class SelectionWrites
{
public:
    explicit SelectionWrites(VXCanvasViewModel &viewModel)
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
    // Clears the active text block when no selected artboard has it.
    void syncActiveTextBlock();

    // Stores the group of the selected artboards as the preferred one when they share one.
    void syncPreferredGroupFromSelection();

private:
    VXCanvasViewModel &m_viewModel;
};
