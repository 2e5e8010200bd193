/*
 * Draws one size as a clickable row: an optional radio mark, a wrapped title with a status line
 * and chip below it, and the dimensions at the top right. layoutHeight adds up the blocks that
 * paintEvent later draws from top to bottom, using the same texts, fonts and width formula, so a
 * change to one needs the matching change in the other. An empty m_selection makes the row a
 * static display, without radio mark or hover fill. The setters store state and schedule a
 * repaint; a click alone does not change the selection here.
 */
#include "canvas/ui/ArtboardSizeRow.h"

#include "canvas/chooser/ArtboardHeroLayout.h"
#include "ui/InkButtonStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int sizeRowPaddingX = 10;
constexpr int sizeRowPaddingY = 8;
// The circle is 13 wide and its 1-wide pen adds half on each side, which makes 14.
constexpr int sizeRowRadio = 14;

// Scales the palette colour's own alpha instead of replacing it: opacity 0.5 on a text colour with
// alpha 0.8 gives 0.4.
QColor sizeRowPrimary(const QWidget &widget, double opacity)
{
    QColor color = widget.palette().color(QPalette::WindowText);
    color.setAlphaF(float(opacity * color.alphaF()));
    return color;
}

// The factor applies to the point size, so the widget's font must be set in points; a font set in
// pixels reports -1 here.
QFont sizeRowFont(const QWidget &widget, double factor, QFont::Weight weight)
{
    QFont font = widget.font();
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setWeight(weight);
    return font;
}

} // namespace

ArtboardSizeRow::ArtboardSizeRow(const ArtboardChooserSize &size, const ArtboardSizePreset &preset,
    std::optional<bool> selection, bool isInProject, QWidget *parent)
    : QAbstractButton(parent)
    , m_size(size)
    , m_preset(preset)
    , m_selection(selection)
    , m_inProject(isInProject)
{
    setObjectName(QStringLiteral("studio.artboardChooser.size.") + size.id());
    // This tests whether a selection exists, not its value: a row holding false still takes focus,
    // and only an empty optional refuses it.
    setFocusPolicy(selection ? Qt::StrongFocus : Qt::NoFocus);
    setEnabled(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(m_size.title + QStringLiteral(", ") + dimensionsText());
}

void ArtboardSizeRow::setPreset(const ArtboardSizePreset &preset, bool isInProject)
{
    m_preset = preset;
    m_inProject = isInProject;
    setAccessibleName(m_size.title + QStringLiteral(", ") + dimensionsText());
    // New dimensions can be wider and squeeze the title onto another line, and the project mark
    // can add a status line, so the layout must ask for the height again.
    updateGeometry();
    update();
}

void ArtboardSizeRow::setRowSelected(bool selected)
{
    // A static row ignores the call, so it cannot turn into a selectable one after construction.
    if (!m_selection || *m_selection == selected)
        return;
    m_selection = selected;
    update();
}

// Chooses the chip's text and ground colours: a muted tint of the primary colour while the size is
// not added, green once it is. setAlphaF replaces the alpha here, so the result does not depend on
// how translucent the primary colour was.
ArtboardSizeRow::ChipColors ArtboardSizeRow::requiredChipColors(bool isAdded, bool dark, const QColor &primary)
{
    if (!isAdded) {
        QColor text = primary;
        text.setAlphaF(0.85f);
        QColor ground = primary;
        ground.setAlphaF(0.08f);
        return { text, ground };
    }
    const QColor green = dark ? QColor::fromRgbF(0.70f, 0.80f, 0.58f) : QColor::fromRgbF(0.23f, 0.40f, 0.13f);
    QColor ground = green;
    ground.setAlphaF(dark ? 0.16f : 0.14f);
    return { green, ground };
}

// Joins the parts that exist with a dot. With neither a detail nor the project mark the text is
// empty, and both layoutHeight and paintEvent then leave out the line and its gap.
QString ArtboardSizeRow::statusText() const
{
    QStringList parts;
    if (m_size.detail)
        parts << *m_size.detail;
    if (m_inProject)
        parts << QStringLiteral("\u2713 ") + tr("In this project");
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString ArtboardSizeRow::dimensionsText() const
{
    return ArtboardHeroLayout::ungrouped(m_preset.width) + QStringLiteral(" \u00D7 ")
        + ArtboardHeroLayout::ungrouped(m_preset.height);
}

// Measures the row for a given width. At 364 with a radio mark and dimensions 80 wide, dims is 86
// and leading is 10 + 24 = 34, so the title wraps within 364 - 34 - 86 - 10 - 10 = 224.
int ArtboardSizeRow::layoutHeight(int width) const
{
    const QFontMetrics title(sizeRowFont(*this, 1.0, QFont::Medium));
    const QFontMetrics caption(sizeRowFont(*this, 0.85, QFont::Normal));
    const int dims = caption.horizontalAdvance(dimensionsText()) + 6;
    const int leading = sizeRowPaddingX + (m_selection ? sizeRowRadio + 10 : 0);
    // The floor of 40 keeps the wrapping width positive in a very narrow row.
    const int textWidth = std::max(40, width - leading - dims - 10 - sizeRowPaddingX);
    // The 1000 is only a generous height limit for the measurement; the wrapped text decides the
    // height that is returned.
    int h = title.boundingRect(QRect(0, 0, textWidth, 1000), Qt::TextWordWrap, m_size.title).height();
    if (!statusText().isEmpty())
        h += 3 + caption.height();
    // The chip needs a gap of 3 and its text height plus 6; the remaining 3 is spare room beneath
    // it.
    if (m_size.isRequired())
        h += 3 + 3 + caption.height() + 6;
    return h + 2 * sizeRowPaddingY;
}

QSize ArtboardSizeRow::sizeHint() const
{
    return { 364, layoutHeight(364) };
}

int ArtboardSizeRow::heightForWidth(int width) const
{
    return layoutHeight(width);
}

void ArtboardSizeRow::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ArtboardSizeRow::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ArtboardSizeRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset of half a unit keeps the whole 1-wide outline inside the widget, where it would
    // otherwise be cut at the edges.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(bounds, 8, 8);
    const bool focused = hasFocus();
    if (!m_selection) {
        painter.fillPath(shape, sizeRowPrimary(*this, 0.04));
    } else {
        // The first match wins: pressed, then selected, then hovered. A selected row therefore
        // keeps its 0.07 fill under the pointer.
        const double fill = isDown() ? 0.12 : *m_selection ? 0.07 : m_hovered ? 0.04 : 0.0;
        if (fill > 0)
            painter.fillPath(shape, sizeRowPrimary(*this, fill));
        // Keyboard focus draws the same outline as selection, so a focused row that is not
        // selected can still be found.
        if (*m_selection || focused)
            painter.strokePath(shape, QPen(sizeRowPrimary(*this, 0.18), 1));
    }

    const QFont titleFont = sizeRowFont(*this, 1.0, QFont::Medium);
    const QFont captionFont = sizeRowFont(*this, 0.85, QFont::Normal);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics captionMetrics(captionFont);
    int x = sizeRowPaddingX;
    const int top = sizeRowPaddingY;
    if (m_selection) {
        // Centred 4.5 pt above the first baseline.
        const double cy = top + titleMetrics.ascent() - 4.5;
        // With x = 10 the circle runs from 10.5 to 23.5 and the dot below from 13.5 to 20.5, so
        // both are centred on 17.
        const QRectF circle(x + 0.5, cy - 6.5, 13, 13);
        painter.setPen(QPen(sizeRowPrimary(*this, *m_selection ? 0.6 : 0.3), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle);
        if (*m_selection) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(sizeRowPrimary(*this, 1));
            painter.drawEllipse(QRectF(x + 3.5, cy - 3.5, 7, 7));
        }
        x += sizeRowRadio + 10;
    }
    const QString dims = dimensionsText();
    const int dimsWidth = captionMetrics.horizontalAdvance(dims) + 6;
    // Must stay equal to the width in layoutHeight. If they differ, the title can wrap into more
    // lines than the row has height for.
    const int textWidth = std::max(40, width() - x - dimsWidth - 10 - sizeRowPaddingX);
    painter.setFont(titleFont);
    painter.setPen(sizeRowPrimary(*this, 1));
    const QRect titleRect = titleMetrics.boundingRect(QRect(x, top, textWidth, 1000), Qt::TextWordWrap, m_size.title);
    painter.drawText(QRect(x, top, textWidth, titleRect.height()), Qt::TextWordWrap | Qt::AlignLeft, m_size.title);
    int y = top + titleRect.height();
    painter.setFont(captionFont);
    const QString status = statusText();
    if (!status.isEmpty()) {
        y += 3;
        painter.setPen(sizeRowPrimary(*this, 0.55));
        // The status is not wrapped, since layoutHeight reserves exactly one caption line for it.
        painter.drawText(QRect(x, y, textWidth, captionMetrics.height()), Qt::AlignLeft, status);
        y += captionMetrics.height();
    }
    if (m_size.isRequired()) {
        y += 3;
        const bool dark = InkButtonStyle::isDark(palette());
        const auto colors = requiredChipColors(m_inProject, dark, palette().color(QPalette::WindowText));
        QFont chipFont = captionFont;
        chipFont.setWeight(QFont::DemiBold);
        const QString chip
            = (m_inProject ? QStringLiteral("\u2713 ") : QString()) + tr("Required by App Store Connect");
        // The chip's heavier font has its own widths, so the caption's metrics would make the
        // ground too narrow.
        const QFontMetrics chipMetrics(chipFont);
        // The additions leave 7 on each side of the text and 3 above and below it.
        const QRectF chipRect(x, y, chipMetrics.horizontalAdvance(chip) + 14, chipMetrics.height() + 6);
        QPainterPath chipShape;
        chipShape.addRoundedRect(chipRect, 5, 5);
        painter.fillPath(chipShape, colors.ground);
        painter.setFont(chipFont);
        painter.setPen(colors.text);
        painter.drawText(chipRect, Qt::AlignCenter, chip);
    }
    // The chip may have changed the font and the pen, so both are set again. The dimensions align
    // right, which leaves their 6 spare units on the title's side.
    painter.setFont(captionFont);
    painter.setPen(sizeRowPrimary(*this, 0.55));
    painter.drawText(QRect(width() - sizeRowPaddingX - dimsWidth, top, dimsWidth, captionMetrics.height() + 2),
        Qt::AlignRight | Qt::AlignVCenter, dims);
}
