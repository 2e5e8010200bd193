/*
 * Draws the column of section tabs, the tinted glass behind the selected one and the divider next
 * to them. The bar keeps no selection of its own: refresh asks the read callback for the current
 * section, marks the matching button and has placeGlass move the tint there. Clicks and shortcuts
 * share one path, which writes the section and then refreshes. Placement depends on the buttons'
 * laid-out geometry, so it is repeated when the bar is resized or shown.
 */
#include "inspector/frame/ui/VXInspectorTabBar.h"

#include "canvas/VXShortcutCatalog.h"
#include "ui/RichTipContent.h"
#include "ui/RichTipModifier.h"
#include "ui/StudioChrome.h"
#include "ui/SymbolIcon.h"
#include "ui/UiServices.h"

#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QVBoxLayout>
#include <QVariantAnimation>

VXInspectorTabButton::VXInspectorTabButton(VXDetailSection section, QWidget *parent)
    : QAbstractButton(parent)
    , m_section(section)
{
    setObjectName(QStringLiteral("inspector.tab.") + VXDetailSections::rawValue(section));
    setFixedSize(44, 44);
    setCursor(Qt::ArrowCursor);
    setAccessibleName(VXDetailSections::title(section));
    // Clicking a tab leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void VXInspectorTabButton::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    // The selection is otherwise only painted, so assistive tools learn of it from this
    // description.
    setAccessibleDescription(selected ? tr("selected") : QString());
    update();
}

void VXInspectorTabButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void VXInspectorTabButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void VXInspectorTabButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The same inset and radius as the glass, so the hover fill has the outline that the selection
    // would have.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    const QColor primary = palette().color(QPalette::WindowText);
    // The selected tab's tint and border are the bar's glass, drawn beneath the buttons.
    if (!m_selected && m_hovered) {
        QColor hover = primary;
        hover.setAlphaF(0.05f);
        painter.fillPath(shape, hover);
    }
    // A window colour with lightness below 128 counts as dark and gets a white selected glyph;
    // otherwise the glyph is black.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    const QColor glyph
        = m_selected ? (dark ? QColor(Qt::white) : QColor(Qt::black)) : palette().color(QPalette::PlaceholderText);
    const QIcon icon = SymbolIcon::icon(VXDetailSections::symbolName(m_section), glyph);
    const QRect glyphRect(QPoint(0, 0), QSize(20, 20));
    // In a 44 by 44 button the centres are (21, 21) and (9, 9), so the glyph moves by (12, 12) and
    // has 12 pixels free on every side.
    icon.paint(&painter, glyphRect.translated(rect().center() - glyphRect.center()));
}

namespace {

// The selection's tinted shape: the brand tint at 0.18 and a faint border, as flat
// colours in place of glass.
class InspectorTabGlass : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset puts the middle of the 1-wide border on pixel centres, so the line
        // fills whole pixels and is not cut off at the widget's edge.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        QColor tint = StudioChrome::brandColor();
        tint.setAlphaF(0.18f);
        painter.fillPath(shape, tint);
        QColor border = palette().color(QPalette::WindowText);
        border.setAlphaF(0.18f);
        painter.setPen(QPen(border, 1));
        painter.drawPath(shape);
    }
};

} // namespace

VXInspectorTabBar::VXInspectorTabBar(QList<VXDetailSection> sections, std::function<VXDetailSection()> read,
    std::function<void(VXDetailSection)> write, QWidget *parent)
    : QWidget(parent)
    , m_sections(std::move(sections))
    , m_read(std::move(read))
    , m_write(std::move(write))
    , m_glass(new InspectorTabGlass(this))
    , m_slide(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("inspector.tabBar"));
    m_glass->setObjectName(QStringLiteral("inspector.tabGlass"));
    m_glass->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_glass->hide();
    m_slide->setDuration(200);
    m_slide->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_slide, &QVariantAnimation::valueChanged, m_glass,
        [this](const QVariant &value) { m_glass->setGeometry(value.toRect()); });
    setAccessibleName(tr("Inspector categories"));
    // The 44-wide buttons plus the column's side margins of 8 each.
    setFixedWidth(60);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 16, 8, 16);
    column->setSpacing(8);
    for (VXDetailSection section : m_sections) {
        auto *button = new VXInspectorTabButton(section, this);
        const auto shortcut = VXShortcuts::inspectorTabShortcut(section, m_sections);
        RichTipContent tip;
        tip.title = VXDetailSections::title(section);
        if (shortcut)
            tip.shortcut = (*shortcut)[0];
        RichTipModifier::attach(button, tip);
        connect(button, &QAbstractButton::clicked, this, [this, section] {
            // Written first, since refresh reads the section back through m_read; the tabs then
            // show what the model holds, even if that is not the section clicked.
            m_write(section);
            refresh();
        });
        if (shortcut) {
            auto *key = new QShortcut(*shortcut, this);
            key->setContext(Qt::WindowShortcut);
            // Goes through the button's click, so the key does just what the mouse does, and
            // nothing while the button is disabled.
            connect(key, &QShortcut::activated, button, &QAbstractButton::click);
        }
        column->addWidget(button, 0, Qt::AlignHCenter);
        m_buttons.append(button);
    }
    column->addStretch(1);
    refresh();
}

void VXInspectorTabBar::refresh()
{
    const VXDetailSection current = m_read();
    for (VXInspectorTabButton *button : m_buttons)
        button->setSelected(button->section() == current);
    placeGlass(true);
}

bool VXInspectorTabBar::isGlassSliding() const
{
    return m_slide->state() == QAbstractAnimation::Running;
}

void VXInspectorTabBar::placeGlass(bool slide)
{
    const VXInspectorTabButton *selected = nullptr;
    for (const VXInspectorTabButton *button : m_buttons) {
        if (button->isSelected())
            selected = button;
    }
    // The current section may have no tab in this bar; no button is then selected and the glass is
    // hidden.
    if (!selected) {
        m_slide->stop();
        m_glass->hide();
        return;
    }
    // The buttons' places are known once the bar is laid out.
    if (isVisible() && layout())
        layout()->activate();
    const QRect target = selected->geometry();
    // Slides only from a place the user can already see to a different one; a first placement, a
    // hidden bar or reduced motion puts the glass there directly.
    const bool moves = slide && isVisible() && m_glass->isVisible() && m_glass->geometry() != target
        && !UiServices::isMotionReduced();
    // An earlier slide still running would otherwise go on setting the geometry after the direct
    // placement below.
    m_slide->stop();
    if (moves) {
        // Starts from where the glass is now, so a tab chosen in mid-slide turns it from there
        // without a jump. From the first tab to the third, the top edge goes from 16 to 120, as
        // each button and its gap take 52.
        m_slide->setStartValue(m_glass->geometry());
        m_slide->setEndValue(target);
        m_slide->start();
    } else {
        m_glass->setGeometry(target);
    }
    m_glass->show();
    // Below the buttons, so that their glyphs are drawn over the tint.
    m_glass->lower();
}

void VXInspectorTabBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The buttons may have moved with the bar although the selection did not, so the glass follows
    // without sliding.
    placeGlass(false);
}

void VXInspectorTabBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // While the bar was hidden, placeGlass did not activate the layout and may have used old
    // button positions; this places the glass again.
    placeGlass(false);
}

VXInspectorTabDivider::VXInspectorTabDivider(bool framedWorkspace, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("inspector.tabDivider"));
    setFrameShape(QFrame::VLine);
    setFrameShadow(QFrame::Plain);
    setFramedWorkspace(framedWorkspace);
    setAccessibleName(QString());
}

void VXInspectorTabDivider::setFramedWorkspace(bool framed)
{
    m_opacity = framed ? 0.35 : 1;
    // The frame is drawn within the contents margins, so in a framed workspace the line stops 16
    // pixels short of the bottom: at 584 in a divider 600 high.
    setContentsMargins(0, 0, 0, framed ? 16 : 0);
    update();
}

void VXInspectorTabDivider::paintEvent(QPaintEvent *)
{
    // Faded as it is drawn: an opacity effect would draw it apart and then again.
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    drawFrame(&painter);
}
