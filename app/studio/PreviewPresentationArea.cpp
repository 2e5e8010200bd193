/*
 * Works out the screen rectangle of a window's content and lets VXPreviewSheet turn its size into
 * the sheet's size.
 */
#include "app/studio/PreviewPresentationArea.h"

#include "canvas/ui/export/VXPreviewSheet.h"

#include <QScreen>
#include <QWidget>

namespace PreviewPresentationArea {

QSizeF presentationSize(const std::optional<QRect> &content, const std::optional<QRect> &visibleScreen)
{
    if (!content)
        return QSizeF(600, 680);
    // A window wholly off the visible area leaves an empty rectangle, and its empty size is what
    // gets passed on.
    const QRect area = visibleScreen ? content->intersected(*visibleScreen) : *content;
    return VXPreviewSheet::presentationSize(area.size());
}

QSizeF forWindow(const QWidget *window)
{
    if (!window)
        return presentationSize(std::nullopt, std::nullopt);
    const QWidget *top = window->window();
    // Global coordinates, to match those of the screen's available geometry below.
    const QRect content(top->mapToGlobal(QPoint(0, 0)), top->size());
    std::optional<QRect> visible;
    if (const QScreen *screen = top->screen())
        visible = screen->availableGeometry();
    return presentationSize(content, visible);
}

} // namespace PreviewPresentationArea
