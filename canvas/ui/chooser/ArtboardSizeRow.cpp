/*
 * Paints and measures one row of a size list by hand, with no child widgets. layoutHeight() and
 * paintEvent() work out the same columns from the same fonts and paddings, so a change to one has
 * to be made in the other or text is cut off. setPreset() swaps the numbers and starts
 * m_dimensionsAnimation, whose ticks write m_dimensionsProgress and request a repaint;
 * paintEvent() hands that progress to the two RollingNumberText members. Selection is pushed in
 * through setRowSelected(): a click changes nothing here until the owner answers it.
 */
#include "canvas/ui/chooser/ArtboardSizeRow.h"

#include "canvas/chooser/ArtboardChooserMotion.h"
#include "canvas/chooser/ArtboardHeroLayout.h"
#include "ui/InkButtonStyle.h"
#include "ui/UiServices.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <cmath>

namespace {

constexpr int sizeRowPaddingX = 10;
constexpr int sizeRowPaddingY = 8;
// The radio column: a 13-wide circle with half a pixel for its pen on either side. The text starts
// a further 10 to the right.
constexpr int sizeRowRadio = 14;

// Scales the text colour's own alpha instead of replacing it: 0.55 on a palette colour of alpha
// 0.8 gives 0.44.
QColor sizeRowPrimary(const QWidget &widget, double opacity)
{
    QColor color = widget.palette().color(QPalette::WindowText);
    color.setAlphaF(float(opacity * color.alphaF()));
    return color;
}

QFont sizeRowFont(const QWidget &widget, double factor, QFont::Weight weight)
{
    QFont font = widget.font();
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setWeight(weight);
    return font;
}

// Width, "×" and height with equal-width digits, 3 pt apart.
int sizeRowDimensionsWidth(const QFont &font, const QString &width, const QString &height)
{
    // Rounded up, so a fractional width such as 72.3 reserves 73 and the numbers do not run into
    // the title.
    const QFontMetricsF metrics(font);
    return int(std::ceil(RollingNumberText::width(metrics, width) + 3
        + metrics.horizontalAdvance(QStringLiteral("\u00D7")) + 3 + RollingNumberText::width(metrics, height)));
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
    // An empty optional marks a static row; a false one is selectable but not chosen, so the test
    // is on presence, not on value.
    setFocusPolicy(selection ? Qt::StrongFocus : Qt::NoFocus);
    setEnabled(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(m_size.title + QStringLiteral(", ") + dimensionsText());
    // From and to start equal, with the progress at 1, so the first paint shows settled numbers.
    m_widthText = { ArtboardHeroLayout::ungrouped(preset.width), ArtboardHeroLayout::ungrouped(preset.width), true };
    m_heightText = { ArtboardHeroLayout::ungrouped(preset.height), ArtboardHeroLayout::ungrouped(preset.height), true };
    m_dimensionsAnimation = new QVariantAnimation(this);
    m_dimensionsAnimation->setStartValue(0.0);
    m_dimensionsAnimation->setEndValue(1.0);
    connect(m_dimensionsAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_dimensionsProgress = value.toDouble();
        update();
    });
}

void ArtboardSizeRow::setPreset(const ArtboardSizePreset &preset, bool isInProject)
{
    // The old numbers are saved before m_preset is overwritten; the comparison below and the roll
    // direction need them. The same width and height with another project flag skips the
    // animation.
    const qint64 oldWidth = m_preset.width;
    const qint64 oldHeight = m_preset.height;
    m_preset = preset;
    m_inProject = isInProject;
    if (preset.width != oldWidth || preset.height != oldHeight) {
        // Each number rolls towards its new value, from what is drawn now.
        const bool reduce = UiServices::isMotionReduced();
        const double drawn = m_dimensionsProgress;
        // A roll cut short restarts from the number nearer to being shown: at progress 0.3 of 1320
        // to 1290 that is 1320, at 0.7 it is 1290. The last value tells whether the number grew
        // compared with the previous preset, not with the one drawn.
        m_widthText = { drawn < 0.5 ? m_widthText.from : m_widthText.to, ArtboardHeroLayout::ungrouped(preset.width),
            preset.width > oldWidth };
        m_heightText = { drawn < 0.5 ? m_heightText.from : m_heightText.to,
            ArtboardHeroLayout::ungrouped(preset.height), preset.height > oldHeight };
        m_dimensionsCrossFade = reduce;
        const auto &motion = ArtboardChooserMotion::selection(reduce);
        m_dimensionsAnimation->stop();
        m_dimensionsAnimation->setEasingCurve(motion.curve);
        m_dimensionsAnimation->setDuration(int(motion.duration.count()));
        // stop() leaves the progress where it was; without this reset a repaint could show the new
        // number before its roll began.
        m_dimensionsProgress = 0;
        m_dimensionsAnimation->start();
    }
    setAccessibleName(m_size.title + QStringLiteral(", ") + dimensionsText());
    // The project flag can add or remove a status line, and other numbers change the title's wrap
    // width, so the layout has to ask for the height again.
    updateGeometry();
    update();
}

void ArtboardSizeRow::setRowSelected(bool selected)
{
    // A static row ignores the call, so the owner can make it for every row. An unchanged value
    // costs no repaint.
    if (!m_selection || *m_selection == selected)
        return;
    m_selection = selected;
    update();
}

// Depends on nothing but its arguments. primary matters just for the neutral chip, where the fixed
// alphas replace its own; the green pair ignores it.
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

QString ArtboardSizeRow::statusText() const
{
    // Joining a list puts the dot between two parts and nowhere else. With neither part the result
    // is empty, and both layout and painting then drop the whole line.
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

// Mirrors the vertical steps of paintEvent() for a given width. Example: 364 wide, selectable,
// with dimensions of 74: leading is 34 and dims 80, so the title wraps in 364 - 34 - 80 - 10 - 10
// = 230. The target numbers are measured, not the drawn ones, so the height holds still during a
// roll.
int ArtboardSizeRow::layoutHeight(int width) const
{
    const QFontMetrics title(sizeRowFont(*this, 1.0, QFont::Medium));
    const QFontMetrics caption(sizeRowFont(*this, 0.85, QFont::Normal));
    const int dims
        = sizeRowDimensionsWidth(sizeRowFont(*this, 0.85, QFont::Normal), m_widthText.to, m_heightText.to) + 6;
    const int leading = sizeRowPaddingX + (m_selection ? sizeRowRadio + 10 : 0);
    // At least 40, so a very narrow row still has a positive width to wrap in.
    const int textWidth = std::max(40, width - leading - dims - 10 - sizeRowPaddingX);
    int h = title.boundingRect(QRect(0, 0, textWidth, 1000), Qt::TextWordWrap, m_size.title).height();
    if (!statusText().isEmpty())
        h += 3 + caption.height();
    // The chip takes 3 above it, its text height plus 6 inside, and 3 spare below.
    if (m_size.isRequired())
        h += 3 + 3 + caption.height() + 6;
    return h + 2 * sizeRowPaddingY;
}

QSize ArtboardSizeRow::sizeHint() const
{
    // 364 equals the sheet's width of 400 less 18 of padding on both sides; for other widths the
    // layout asks heightForWidth().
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
    // Inset by half a pixel, so a 1-wide stroke falls on whole pixels and inside the widget.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(bounds, 8, 8);
    const bool focused = hasFocus();
    if (!m_selection) {
        painter.fillPath(shape, sizeRowPrimary(*this, 0.04));
    } else {
        // The first match wins: pressed over selected over hovered. Keyboard focus adds no fill,
        // just the outline below, which a selected row has anyway.
        const double fill = isDown() ? 0.12 : *m_selection ? 0.07 : m_hovered ? 0.04 : 0.0;
        if (fill > 0)
            painter.fillPath(shape, sizeRowPrimary(*this, fill));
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
        // Circle and dot share the centre x + 7, from 0.5 + 13 / 2 and 3.5 + 7 / 2. With an ascent
        // of 13, cy is 16.5 and the circle spans 10 to 23.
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
    const int dimsWidth = sizeRowDimensionsWidth(captionFont, m_widthText.to, m_heightText.to) + 6;
    const int textWidth = std::max(40, width() - x - dimsWidth - 10 - sizeRowPaddingX);
    painter.setFont(titleFont);
    painter.setPen(sizeRowPrimary(*this, 1));
    // Measured in a box 1000 tall, so the title can wrap over several lines; the resulting height
    // then decides where the status line goes.
    const QRect titleRect = titleMetrics.boundingRect(QRect(x, top, textWidth, 1000), Qt::TextWordWrap, m_size.title);
    painter.drawText(QRect(x, top, textWidth, titleRect.height()), Qt::TextWordWrap | Qt::AlignLeft, m_size.title);
    int y = top + titleRect.height();
    painter.setFont(captionFont);
    const QString status = statusText();
    if (!status.isEmpty()) {
        y += 3;
        painter.setPen(sizeRowPrimary(*this, 0.55));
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
        const QFontMetrics chipMetrics(chipFont);
        // Sized by its own heavier font: 7 left and right of the text, 3 above and below.
        const QRectF chipRect(x, y, chipMetrics.horizontalAdvance(chip) + 14, chipMetrics.height() + 6);
        QPainterPath chipShape;
        chipShape.addRoundedRect(chipRect, 5, 5);
        painter.fillPath(chipShape, colors.ground);
        painter.setFont(chipFont);
        painter.setPen(colors.text);
        painter.drawText(chipRect, Qt::AlignCenter, chip);
    }
    painter.setFont(captionFont);
    painter.setPen(sizeRowPrimary(*this, 0.55));
    // Width, "×" and height, 3 pt apart, right-aligned; the numbers roll as they change.
    const QFontMetricsF dimsMetrics(captionFont);
    const double lineTop = top;
    const double lineHeight = captionMetrics.height() + 2;
    // Moves leftwards as each piece is placed. Example, 364 wide with numbers of 30 and a cross of
    // 7: height at 324 to 354, cross at 314 to 321, width at 281 to 311. Each number's slot is as
    // wide as its target text, so it stays put while the digits roll.
    double right = width() - sizeRowPaddingX;
    const double heightWidth = RollingNumberText::width(dimsMetrics, m_heightText.to);
    m_heightText.paint(painter, QRectF(right - heightWidth, lineTop, heightWidth, lineHeight),
        Qt::AlignRight | Qt::AlignVCenter, m_dimensionsProgress, m_dimensionsCrossFade);
    right -= heightWidth + 3;
    const QString times = QStringLiteral("\u00D7");
    const double timesWidth = dimsMetrics.horizontalAdvance(times);
    painter.drawText(QRectF(right - timesWidth, lineTop, timesWidth, lineHeight), Qt::AlignCenter, times);
    right -= timesWidth + 3;
    const double widthWidth = RollingNumberText::width(dimsMetrics, m_widthText.to);
    m_widthText.paint(painter, QRectF(right - widthWidth, lineTop, widthWidth, lineHeight),
        Qt::AlignRight | Qt::AlignVCenter, m_dimensionsProgress, m_dimensionsCrossFade);
}
