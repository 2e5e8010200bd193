/*
 * Paints a dark line over a light one, each one device pixel thick, with opacities chosen by
 * whether the palette is dark.
 */
#include "canvas/ui/export/ExportSheetDivider.h"

#include "ui/InkButtonStyle.h"

#include <QPainter>

ExportSheetDivider::ExportSheetDivider(QWidget *parent)
    : QWidget(parent)
{
    // Widget heights are whole points, so the height is rounded up: scale 1 gives 2, scale 2 gives
    // 1, and scale 3 gives 0.67, which becomes 1.
    setFixedHeight(std::max(1, int(std::ceil(height(devicePixelRatioF())))));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QString());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

ExportSheetDivider::Lines ExportSheetDivider::lines(bool dark)
{
    return dark ? Lines { 0.24, 0.08 } : Lines { 0.1, 0.75 };
}

double ExportSheetDivider::height(double displayScale)
{
    // A scale of zero or less counts as 1, which keeps the division defined.
    return 2.0 / (displayScale > 0 ? displayScale : 1.0);
}

void ExportSheetDivider::paintEvent(QPaintEvent *)
{
    const Lines l = lines(InkButtonStyle::isDark(palette()));
    QPainter painter(this);
    const double line = 1.0 / devicePixelRatioF();
    painter.fillRect(QRectF(0, 0, width(), line), QColor::fromRgbF(0, 0, 0, float(l.upperBlackOpacity)));
    painter.fillRect(QRectF(0, line, width(), line), QColor::fromRgbF(1, 1, 1, float(l.lowerWhiteOpacity)));
}
