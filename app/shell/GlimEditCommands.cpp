/*
 * Routes the Edit menu's commands to the first taker: the focused widget if it has a matching
 * slot, then the view model's active device, then the selected artboards. Cut, Copy and Paste try
 * all three in that order and stop at the first that accepts. Select All tries only the widget,
 * and Duplicate only the canvas.
 */
#include "app/shell/GlimEditCommands.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/undo/DeviceOperations.h"
#include "canvas/undo/UndoCoordinator.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMetaObject>
#include <QMimeData>
#include <QWidget>

GlimEditCommands::CanvasActions &GlimEditCommands::canvasActions()
{
    // One table for the whole process: a change made through the returned reference applies to
    // every later command.
    static CanvasActions actions;
    return actions;
}

bool GlimEditCommands::performOnClipboard(VXCanvasViewModel &viewModel, DeviceCommand command)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // A separate object, because the clipboard's own data is const and stays the clipboard's.
    // Paste fills it with a copy of each format; the other commands start empty and collect what
    // the device writes.
    auto pasteboard = std::make_unique<QMimeData>();
    if (command == DeviceCommand::paste) {
        if (const QMimeData *current = clipboard->mimeData()) {
            for (const QString &format : current->formats())
                pasteboard->setData(format, current->data(format));
        }
    }
    const bool handled = DeviceOperations(viewModel).performDeviceCommand(command, *pasteboard);
    // Published only when something was written, so a command that produced no data leaves the
    // clipboard as it was. release() hands ownership to the clipboard.
    if (command != DeviceCommand::paste && !pasteboard->formats().isEmpty())
        clipboard->setMimeData(pasteboard.release());
    return handled;
}

void GlimEditCommands::copyArtboardsToClipboard(UndoCoordinator &coordinator, VXCanvasViewModel &)
{
    auto pasteboard = std::make_unique<QMimeData>();
    coordinator.copySelectedArtboards(*pasteboard);
    // An empty selection writes nothing and the clipboard keeps what it held.
    if (!pasteboard->formats().isEmpty())
        QGuiApplication::clipboard()->setMimeData(pasteboard.release());
}

void GlimEditCommands::pasteArtboardsFromClipboard(UndoCoordinator &coordinator, VXCanvasViewModel &)
{
    if (const QMimeData *current = QGuiApplication::clipboard()->mimeData())
        coordinator.pasteArtboards(*current);
}

GlimEditCommands::GlimEditCommands(std::shared_ptr<VXCanvasViewModel> viewModel, QWidget *focus)
    : m_viewModel(std::move(viewModel))
    , m_focus(focus)
{
}

QWidget *GlimEditCommands::textTarget(QWidget *focus, const char *method)
{
    if (!focus)
        return nullptr;
    // The meta-object lists only signals, slots and invokable methods, so an ordinary member
    // function of the same name is not found.
    const QByteArray signature = QMetaObject::normalizedSignature(method);
    return focus->metaObject()->indexOfMethod(signature.constData()) >= 0 ? focus : nullptr;
}

bool GlimEditCommands::sendToResponder(const char *method)
{
    QWidget *target = textTarget(m_focus, method);
    if (!target)
        return false;
    QByteArray name(method);
    // invokeMethod() wants the bare name: "copy()" becomes "copy". A method passed in must
    // therefore end in "()".
    name.chop(2);
    QMetaObject::invokeMethod(target, name.constData());
    // True means that a slot was found, not that it changed anything. Copy in a text field with
    // nothing selected therefore does not fall through to the artboards.
    return true;
}

bool GlimEditCommands::performOnDevice(DeviceCommand command)
{
    const auto &perform = canvasActions().performDeviceCommand;
    return m_viewModel && perform && perform(*m_viewModel, command);
}

void GlimEditCommands::perform(const char *method, DeviceCommand command,
    const std::function<void(UndoCoordinator &, VXCanvasViewModel &)> &fallback)
{
    // The short circuit keeps the order: the device command has effects of its own and must not
    // run once a widget has taken the command.
    if (sendToResponder(method) || !m_viewModel || performOnDevice(command))
        return;
    if (fallback)
        fallback(*m_viewModel->undoCoordinator(), *m_viewModel);
}

void GlimEditCommands::copy()
{
    perform("copy()", DeviceCommand::copy, canvasActions().copySelectedArtboards);
}

void GlimEditCommands::paste()
{
    perform("paste()", DeviceCommand::paste, canvasActions().pasteArtboards);
}

void GlimEditCommands::cut()
{
    if (sendToResponder("cut()") || !m_viewModel || performOnDevice(DeviceCommand::cut))
        return;
    const auto coordinator = m_viewModel->undoCoordinator();
    // Copying comes before deleting, while the selected artboards still exist.
    if (const auto &copy = canvasActions().copySelectedArtboards)
        copy(*coordinator, *m_viewModel);
    coordinator->deleteArtboards(
        SelectionReads(*m_viewModel).selectedArtboardIDs(), QStringLiteral("Delete Screenshot"));
}

void GlimEditCommands::selectAll()
{
    sendToResponder("selectAll()");
}

void GlimEditCommands::duplicate()
{
    if (!m_viewModel || performOnDevice(DeviceCommand::duplicate))
        return;
    m_viewModel->undoCoordinator()->duplicateArtboards(SelectionReads(*m_viewModel).selectedArtboardIDs());
}

bool GlimEditCommands::isDuplicateEnabled() const
{
    return !(m_viewModel && m_viewModel->selection().isEmpty());
}
