/*
 * Builds the descriptions that let assistive technologies read and operate what the canvas draws:
 * a button for each artboard title and one heading for the group. Presses and moves go out through
 * the caller's callbacks, which are copied into each element and may be empty.
 */
#include "canvas/CanvasAccessibilityElement.h"

#include <QCoreApplication>
#include <QFontMetricsF>

namespace {

// The strings belong to no QObject, so the translation context is named here.
QString tr(const char *text)
{
    return QCoreApplication::translate("CanvasAccessibilityElement", text);
}

} // namespace

std::vector<CanvasAccessibilityElement> CanvasAccessibilityElement::titleElements(
    const std::vector<CanvasArtboardTitleTarget> &targets, const std::function<void(const QUuid &, int)> &onMove,
    const std::function<void(const QUuid &)> &onSelect)
{
    std::vector<CanvasAccessibilityElement> elements;
    for (const auto &target : targets) {
        CanvasAccessibilityElement element;
        element.identifier
            = QStringLiteral("canvas.artboardTitle.") + target.id.toString(QUuid::WithoutBraces).toUpper();
        element.label = target.name;
        // The index counts from zero but is read out from one: index 0 gives "1".
        element.value = QString::number(target.index + 1);
        element.help = target.canRename ? tr("Drag to reorder. Double-click to rename.") : tr("Drag to reorder.");
        element.frame = target.screenRect;
        // The closures hold their own copy of the ID because they can outlive the targets.
        const QUuid id = target.id;
        element.press = [onSelect, id] {
            if (onSelect)
                onSelect(id);
        };
        if (target.canReorder) {
            // A move is offered only towards an existing neighbour. Of three titles, the first
            // gets "Move Later", the last "Move Earlier" and the middle one both.
            if (target.index >= 1)
                element.actions.push_back({ tr("Move Earlier"), [onMove, id] {
                                               if (onMove)
                                                   onMove(id, -1);
                                           } });
            if (target.index + 1 < target.count)
                element.actions.push_back({ tr("Move Later"), [onMove, id] {
                                               if (onMove)
                                                   onMove(id, 1);
                                           } });
        }
        elements.push_back(std::move(element));
    }
    return elements;
}

CanvasAccessibilityElement CanvasAccessibilityElement::groupHeaderElement(
    const QString &title, const QString &resolutionLabel, const QFont &font)
{
    CanvasAccessibilityElement element;
    element.identifier = QStringLiteral("canvas.groupHeader");
    element.isHeading = true;
    element.label = resolutionLabel.isEmpty() ? title : title + QLatin1Char(' ') + resolutionLabel;
    // Only family and style come from the given font; size and weight are set here because the
    // frame's width is measured with them.
    QFont titleFont = font;
    titleFont.setPointSizeF(13);
    titleFont.setWeight(QFont::DemiBold);
    const QFontMetricsF titleMetrics(titleFont);
    double width = titleMetrics.horizontalAdvance(title);
    if (!resolutionLabel.isEmpty()) {
        QFont labelFont = font;
        labelFont.setPointSizeF(11);
        labelFont.setWeight(QFont::Medium);
        // The 8 is the space between the two texts: a title 90 wide and a label 40 wide give 138.
        width += 8 + QFontMetricsF(labelFont).horizontalAdvance(resolutionLabel);
    }
    // Where the canvas writes the header: 16 from the left, 18 from the top.
    element.frame = QRectF(16, 18, width, titleMetrics.height());
    return element;
}
