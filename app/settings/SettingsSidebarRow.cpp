/*
 * Draws one row of the settings sidebar and presents it to assistive technology as a page tab. The
 * owner decides which row is chosen and calls setSelected(); a click alone does not select it.
 * Selection is held twice: m_selected flips at once and sets font, ink and accessible state, while
 * m_selection runs between 0 and 1 and sets how strongly the selected background is painted.
 * look() gives the opacities that paintEvent() uses.
 */
#include "app/settings/SettingsSidebarRow.h"

#include "ui/SymbolIcon.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

namespace {

// The row reads as a tab of the page list: its title, and "selected" on the chosen one.
class SidebarRowAccessible : public QAccessibleWidget
{
public:
    explicit SidebarRowAccessible(SettingsSidebarRow *row)
        : QAccessibleWidget(row, QAccessible::PageTab)
    {
    }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = static_cast<const SettingsSidebarRow *>(widget())->isSelected();
        return state;
    }
    [[nodiscard]] QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return static_cast<const SettingsSidebarRow *>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

// Qt asks installed factories by class name; null passes the object on. The name check is what
// makes the static casts valid.
QAccessibleInterface *sidebarRowAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("SettingsSidebarRow") && object && object->isWidgetType())
        return new SidebarRowAccessible(static_cast<SettingsSidebarRow *>(object));
    return nullptr;
}

} // namespace

// A selected row ignores hovering. Without increased contrast it gets tint 0.14 and border 0.18 in
// the light scheme; with it, 0.2 and 0.65 in either scheme.
SettingsSidebarRow::Look SettingsSidebarRow::look(
    bool selected, bool hovered, StudioChrome::ColorScheme scheme, bool increasedContrast)
{
    if (selected) {
        const double tint = increasedContrast ? 0.2 : scheme == StudioChrome::ColorScheme::dark ? 0.1 : 0.14;
        return { tint, 0, increasedContrast ? 0.65 : 0.18 };
    }
    return { 0, hovered ? 0.05 : 0, 0 };
}

SettingsSidebarRow::SettingsSidebarRow(const QString &title, const QString &symbol, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
{
    static const bool installed = [] {
        QAccessible::installFactory(sidebarRowAccessible);
        return true;
    }();
    (void)installed;
    setText(title);
    setAccessibleName(title);
    setCheckable(false);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_fade.setDuration(200);
    m_fade.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_selection = value.toDouble();
        update();
    });
}

void SettingsSidebarRow::setSelected(bool selected, bool animated)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    QFont font = this->font();
    font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    setFont(font);
    // A running fade would go on overwriting m_selection. The new one starts from the value
    // reached: a row deselected at 0.4 fades from 0.4 to 0 without a jump.
    m_fade.stop();
    const double target = selected ? 1 : 0;
    if (animated) {
        m_fade.setStartValue(m_selection);
        m_fade.setEndValue(target);
        m_fade.start();
    } else {
        m_selection = target;
    }
    QAccessibleEvent event(this, QAccessible::StateChanged);
    QAccessible::updateAccessibility(&event);
    update();
}

QSize SettingsSidebarRow::sizeHint() const
{
    // The 20 is the 10 pixels paintEvent() leaves above and below; a font 17 high gives a row of
    // 37.
    return { 160, fontMetrics().height() + 20 };
}

void SettingsSidebarRow::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void SettingsSidebarRow::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

void SettingsSidebarRow::paintEvent(QPaintEvent *)
{
    // The scheme is read off the palette: a window colour of #2B2B2D has lightness 44 and counts
    // as dark.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    const auto scheme = dark ? StudioChrome::ColorScheme::dark : StudioChrome::ColorScheme::light;
    const QColor primary = palette().color(QPalette::WindowText);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Half a pixel inwards keeps the one-pixel border inside the widget and on whole pixels.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

    const Look selectedLook = look(true, m_hovered, scheme, false);
    const Look plainLook = look(false, m_hovered, scheme, false);
    const auto withAlpha = [](QColor color, double alpha) {
        color.setAlphaF(alpha);
        return color;
    };
    // Painted by m_selection and not m_selected, so the background still fades out after
    // deselection. The opacity multiplies each alpha: at 0.5 a tint of 0.14 shows as 0.07.
    if (m_selection > 0) {
        painter.setOpacity(m_selection);
        painter.fillPath(shape, palette().color(QPalette::Base));
        painter.fillPath(shape, withAlpha(primary, selectedLook.tintOpacity));
        painter.strokePath(shape, QPen(withAlpha(primary, selectedLook.borderOpacity), 1));
        painter.setOpacity(1);
    }
    if (!m_selected && plainLook.hoverOpacity > 0)
        painter.fillPath(shape, withAlpha(primary, plainLook.hoverOpacity));

    const QColor ink = m_selected ? (dark ? QColor(Qt::white) : QColor(Qt::black)) : primary;
    const QRect content = rect().adjusted(16, 10, -10, -10);
    const QIcon icon = SymbolIcon::icon(m_symbol);
    icon.paint(&painter, QRect(content.left(), content.center().y() - 8, 16, 16));
    painter.setPen(ink);
    painter.setFont(font());
    // The icon's 16 pixels and a gap of 10 make the 26, so the text starts 42 pixels from the
    // row's left edge.
    painter.drawText(content.adjusted(26, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
}
