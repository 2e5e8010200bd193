#include "ui/MenuFrameStyle.h"

#include "ui/StudioChrome.h"

#include <QApplication>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QMenu>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <array>
#include <qdrawutil.h>

namespace {

bool isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

bool isFusion(const QStyle &style)
{
    return style.name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) == 0;
}

// Fusion's own arrows for a tool bar too narrow for its items, the same pictures at the
// same sizes. Fusion adds them by file name, and QIcon::addFile asks every image-format
// plug-in whether it reads the file, loading them all on the way to the first document
// window.
QIcon toolBarExtensionIcon(bool horizontal)
{
    QIcon icon;
    static constexpr std::array<int, 3> horizontalSizes { 8, 16, 32 };
    static constexpr std::array<int, 3> verticalSizes { 5, 10, 20 };
    for (const int size : horizontal ? horizontalSizes : verticalSizes) {
        const QString path = QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-%1-%2.png")
                                 .arg(horizontal ? QLatin1Char('h') : QLatin1Char('v'))
                                 .arg(size);
        // Without detection, the named format is read by Qt's own reader: no plug-in is
        // asked first whether it reads PNG better.
        QImageReader reader(path, "png");
        reader.setAutoDetectImageFormat(false);
        QImage picture = reader.read();
        if (picture.isNull())
            return {};
        icon.addPixmap(QPixmap::fromImage(std::move(picture)));
    }
    return icon;
}

// Fusion's group box frame picture, read once as PNG. Fusion itself reads it by file
// name through QPixmap, which asks every image-format plug-in whether it reads the file
// and so loads them all while the first document window paints its inspector.
const QPixmap &groupBoxFramePicture()
{
    static const QPixmap picture = [] {
        QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"), "png");
        reader.setAutoDetectImageFormat(false);
        return QPixmap::fromImage(reader.read());
    }();
    return picture;
}

} // namespace

QIcon MenuFrameStyle::standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const
{
    const bool extension = icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton;
    const bool rightToLeft = option ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
    if (extension && !rightToLeft && isFusion(*baseStyle())) {
        QIcon arrows = toolBarExtensionIcon(icon == SP_ToolBarHorizontalExtensionButton);
        if (!arrows.isNull())
            return arrows;
    }
    return QProxyStyle::standardIcon(icon, option, widget);
}

MenuFrameStyle::MenuFrameStyle(QStyle *base)
    : QProxyStyle(base)
{
}

void MenuFrameStyle::install()
{
    if (qobject_cast<MenuFrameStyle *>(QApplication::style()))
        return;
    QApplication::setStyle(new MenuFrameStyle(QStyleFactory::create(QApplication::style()->name())));
}

MenuFrameStyle::Colors MenuFrameStyle::colors(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Window);
    if (isDark(palette)) {
        // A dark desktop lifts its menus above the window: lighter, with a light rim.
        const QColor surface = StudioChrome::mixedColor(window, Qt::white, 0.08);
        return { surface, StudioChrome::mixedColor(window, Qt::white, 0.28),
            StudioChrome::mixedColor(window, Qt::black, 0.6) };
    }
    return { palette.color(QPalette::Base), StudioChrome::mixedColor(window, Qt::black, 0.3),
        StudioChrome::mixedColor(window, Qt::black, 0.18) };
}

int MenuFrameStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    // Room for the frame and, inside it, the shadow line.
    if (metric == PM_MenuPanelWidth)
        return 2;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void MenuFrameStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    if (element == PE_FrameGroupBox && isFusion(*baseStyle()) && !groupBoxFramePicture().isNull()) {
        // Fusion's own frame: its picture, below the title row unless the box has neither
        // a title nor a check box.
        constexpr int groupBoxTopMargin = 3;
        const auto *box = qobject_cast<const QGroupBox *>(widget);
        const int topMargin = box && !box->isCheckable() && box->title().isEmpty()
            ? groupBoxTopMargin
            : std::max(baseStyle()->pixelMetric(PM_ExclusiveIndicatorHeight), option->fontMetrics.height())
                + groupBoxTopMargin;
        qDrawBorderPixmap(
            painter, option->rect.adjusted(0, topMargin, 0, 0), QMargins(6, 6, 6, 6), groupBoxFramePicture());
        return;
    }
    if (element != PE_PanelMenu && element != PE_FrameMenu)
        return QProxyStyle::drawPrimitive(element, option, painter, widget);
    const Colors colours = colors(option->palette);
    const QRect r = option->rect;
    painter->save();
    if (element == PE_PanelMenu)
        painter->fillRect(r, colours.surface);
    painter->setPen(Qt::NoPen);
    // The shadow falls below and to the trailing side, just inside the frame.
    painter->fillRect(QRect(r.left() + 2, r.bottom() - 1, r.width() - 3, 1), colours.shadow);
    painter->fillRect(QRect(r.right() - 1, r.top() + 2, 1, r.height() - 3), colours.shadow);
    painter->setPen(colours.frame);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(r.adjusted(0, 0, -1, -1));
    painter->restore();
}

void MenuFrameStyle::drawControl(
    ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    // Items that are not highlighted sit on the menu's own surface, not the window's.
    if (element == CE_MenuItem || element == CE_MenuEmptyArea) {
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
            if (!(item->state & State_Selected) || item->menuItemType == QStyleOptionMenuItem::Separator)
                painter->fillRect(option->rect, colors(option->palette).surface);
        } else {
            painter->fillRect(option->rect, colors(option->palette).surface);
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}
