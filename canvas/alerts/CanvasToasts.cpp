/*
 * Turns canvas steps into toast requests and posts them at once. Undo and redo share one helper
 * and differ only in verb and symbol, while the deletion toast fills its own request, with a
 * counted title and the undo hint.
 */
#include "canvas/alerts/CanvasToasts.h"

#include "canvas/alerts/StudioToastRequest.h"

namespace {
// "Undid Add Screenshot"; a blank name gives "Undid Change".
QString actionTitle(const QString &verb, const QString &actionName)
{
    // Trimmed before the test, so a name made only of spaces counts as blank too.
    const QString name = actionName.trimmed();
    return verb + QLatin1Char(' ') + (name.isEmpty() ? QStringLiteral("Change") : name);
}

void postActionToast(const QString &verb, const QString &actionName, const QString &symbol)
{
    StudioToastRequest request;
    request.title = actionTitle(verb, actionName);
    request.symbol = symbol;
    request.post();
}
} // namespace

void CanvasToasts::postDeletedArtboardsToast(int count)
{
    StudioToastRequest request;
    request.title = QStringLiteral("Deleted %1 Artboard").arg(count);
    // Every count but one takes the plural: 1 gives "Deleted 1 Artboard", 3 gives "Deleted 3
    // Artboards".
    if (count != 1)
        request.title += QLatin1Char('s');
    request.showsUndoHint = true;
    request.post();
}

void CanvasToasts::postUndoToast(const QString &actionName)
{
    postActionToast(QStringLiteral("Undid"), actionName, QStringLiteral("arrow.uturn.backward.circle"));
}

void CanvasToasts::postRedoToast(const QString &actionName)
{
    postActionToast(QStringLiteral("Redid"), actionName, QStringLiteral("arrow.uturn.forward.circle"));
}
