/*
 * Defines the studio's menu commands as a fixed table, tells which can run, and runs them against
 * the focused window's published values. Nothing about the focus is stored: isEnabled and perform
 * each take it as an argument, and perform checks again what it needs rather than relying on an
 * earlier isEnabled. File commands and Preview call published functions, zooming posts a request
 * for the view model, and deleting goes through a chain of possible targets.
 */
#include "app/studio/StudioCommands.h"

#include "app/shell/GlimEditCommands.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/undo/SelectionOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/view/CanvasZoomRequest.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// The class is not a QObject and has no tr() of its own, so the translation context is named here;
// it must stay the same as in the translation files.
QString studioTr(const char *text)
{
    return QCoreApplication::translate("StudioCommands", text);
}

std::vector<StudioCommands::Item> makeStudioItems()
{
    using C = StudioCommands::Command;
    using M = StudioCommands::Menu;
    using S = VXShortcutCatalog;
    return {
        { C::newArtboard, M::file, studioTr("New Artboard"), QStringLiteral("rectangle.badge.plus"), S::newArtboard,
            QStringLiteral("menu.newArtboard") },
        { C::saveImages, M::file, studioTr("Save Images\u2026"), QStringLiteral("photo.on.rectangle"), S::saveImages,
            QStringLiteral("menu.saveImages") },
        { C::deleteSelection, M::edit, studioTr("Delete"), QStringLiteral("trash"), S::deleteSelection,
            QStringLiteral("menu.delete") },
        { C::deselect, M::edit, studioTr("Deselect Artboard"), QStringLiteral("cursorarrow.slash"), S::deselect,
            QStringLiteral("menu.deselect") },
        { C::preview, M::view, studioTr("Preview"), QStringLiteral("eye"), S::preview, QStringLiteral("menu.preview") },
        { C::zoomIn, M::view, studioTr("Zoom In"), QStringLiteral("plus.magnifyingglass"), S::zoomIn,
            QStringLiteral("menu.zoomIn") },
        { C::zoomOut, M::view, studioTr("Zoom Out"), QStringLiteral("minus.magnifyingglass"), S::zoomOut,
            QStringLiteral("menu.zoomOut") },
        { C::actualSize, M::view, studioTr("Actual Size"), QStringLiteral("magnifyingglass"), S::actualSize,
            QStringLiteral("menu.actualSize") },
        { C::zoomToFit, M::view, studioTr("Zoom to Fit"), QStringLiteral("arrow.up.left.and.arrow.down.right"),
            S::zoomToFit, QStringLiteral("menu.zoomToFit") },
    };
}

bool hasSelection(const StudioCommands::Focus &focus)
{
    return focus.viewModel && !focus.viewModel->selection().isEmpty();
}

} // namespace

const std::vector<StudioCommands::Item> &StudioCommands::items()
{
    // Built on the first call and kept, so the titles stay in the language installed at that
    // moment.
    static const std::vector<Item> items = makeStudioItems();
    return items;
}

bool StudioCommands::isEnabled(Command command, const Focus &focus)
{
    switch (command) {
    case Command::newArtboard:
        // A published action counts as available when its std::function holds a target.
        return bool(focus.presentation.newArtboard);
    case Command::saveImages:
        return bool(focus.presentation.saveImages);
    case Command::preview:
        return bool(focus.presentation.preview);
    case Command::deleteSelection:
    case Command::deselect:
        return hasSelection(focus);
    case Command::zoomIn:
    case Command::zoomOut:
    case Command::actualSize:
    case Command::zoomToFit:
        return bool(focus.viewModel);
    }
    // The switch has no default, so a compiler can warn about a command left out; only a value
    // outside the enum gets here.
    return false;
}

void StudioCommands::perform(Command command, const Focus &focus, QWidget *firstResponder)
{
    const auto run = [](const std::function<void()> &action) {
        if (action)
            action();
    };
    const auto zoom = [&focus](CanvasZoomRequest::Kind kind) {
        if (focus.viewModel)
            CanvasZoomRequest::post(kind, *focus.viewModel);
    };
    switch (command) {
    case Command::newArtboard:
        return run(focus.presentation.newArtboard);
    case Command::saveImages:
        return run(focus.presentation.saveImages);
    case Command::preview:
        return run(focus.presentation.preview);
    case Command::deleteSelection:
        return performDelete(focus, firstResponder);
    case Command::deselect:
        // Clearing the selection needs the view model alone, not the undo coordinator.
        if (focus.viewModel)
            SelectionOperations(*focus.viewModel).clearSelection();
        return;
    case Command::zoomIn:
        return zoom(CanvasZoomRequest::Kind::zoomIn);
    case Command::zoomOut:
        return zoom(CanvasZoomRequest::Kind::zoomOut);
    case Command::actualSize:
        return zoom(CanvasZoomRequest::Kind::reset);
    case Command::zoomToFit:
        return zoom(CanvasZoomRequest::Kind::fit);
    }
}

// Tries the targets in order: the focused text widget, then an active device, then the selected
// artboards, stopping at the first that applies. The text widgets come before the check for a
// document, so they work with an empty focus too. A null firstResponder fails each cast and falls
// through.
void StudioCommands::performDelete(const Focus &focus, QWidget *firstResponder)
{
    // Delete inside a text field edits the text.
    if (auto *line = qobject_cast<QLineEdit *>(firstResponder)) {
        // Removes the selected text if there is some, otherwise the character before the cursor.
        line->backspace();
        return;
    }
    if (auto *text = qobject_cast<QTextEdit *>(firstResponder)) {
        // textCursor() returns a copy, but the copy edits the widget's own document, so it need
        // not be set back.
        text->textCursor().deletePreviousChar();
        return;
    }
    // QPlainTextEdit does not derive from QTextEdit, so the cast above misses it.
    if (auto *plain = qobject_cast<QPlainTextEdit *>(firstResponder)) {
        plain->textCursor().deletePreviousChar();
        return;
    }
    if (!focus.viewModel || !focus.undo)
        return;
    // An active device on the selected artboard takes the Delete key first.
    if (GlimEditCommands::performOnClipboard(*focus.viewModel, DeviceCommand::deleteDevice))
        return;
    // The selection may hold no artboard even when it is not empty; the check keeps an empty list
    // from reaching the coordinator.
    const QList<QUuid> selected = SelectionReads(*focus.viewModel).selectedArtboardIDs();
    if (!selected.isEmpty())
        focus.undo->deleteArtboards(selected, studioTr("Delete Screenshot"));
}
