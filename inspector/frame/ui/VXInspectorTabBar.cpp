#include "inspector/frame/ui/VXInspectorTabBar.h"

#include "canvas/VXShortcutCatalog.h"
#include "ui/RichTipContent.h"
#include "ui/RichTipModifier.h"
#include "ui/StudioChrome.h"
#include "ui/SymbolIcon.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QVBoxLayout>

VXInspectorTabButton::VXInspectorTabButton(VXDetailSection section, QWidget *parent)
    : QAbstractButton(parent)
    , m_section(section)
{
    setObjectName(QStringLiteral("inspector.tab.") + VXDetailSections::rawValue(section));
    setFixedSize(44, 44);
    setCursor(Qt::ArrowCursor);
    setAccessibleName(VXDetailSections::title(section));
    setFocusPolicy(Qt::NoFocus);
}

void VXInspectorTabButton::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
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
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    const QColor primary = palette().color(QPalette::WindowText);
    if (m_selected) {
        QColor tint = StudioChrome::brandColor();
        tint.setAlphaF(0.18f);
        painter.fillPath(shape, tint);
        QColor border = primary;
        border.setAlphaF(0.18f);
        painter.setPen(QPen(border, 1));
        painter.drawPath(shape);
    } else if (m_hovered) {
        QColor hover = primary;
        hover.setAlphaF(0.05f);
        painter.fillPath(shape, hover);
    }
    const QColor glyph = m_selected ? primary : palette().color(QPalette::PlaceholderText);
    const QIcon icon = SymbolIcon::icon(VXDetailSections::symbolName(m_section), glyph);
    const QRect glyphRect(QPoint(0, 0), QSize(20, 20));
    icon.paint(&painter, glyphRect.translated(rect().center() - glyphRect.center()));
}

VXInspectorTabBar::VXInspectorTabBar(QList<VXDetailSection> sections, std::function<VXDetailSection()> read,
    std::function<void(VXDetailSection)> write, QWidget *parent)
    : QWidget(parent)
    , m_sections(std::move(sections))
    , m_read(std::move(read))
    , m_write(std::move(write))
{
    setObjectName(QStringLiteral("inspector.tabBar"));
    setAccessibleName(tr("Inspector categories"));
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
            m_write(section);
            refresh();
        });
        if (shortcut) {
            auto *key = new QShortcut(*shortcut, this);
            key->setContext(Qt::WindowShortcut);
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
}

VXInspectorTabDivider::VXInspectorTabDivider(bool framedWorkspace, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("inspector.tabDivider"));
    setFrameShape(QFrame::VLine);
    setFrameShadow(QFrame::Plain);
    if (framedWorkspace) {
        auto *faint = new QGraphicsOpacityEffect(this);
        faint->setOpacity(0.35);
        setGraphicsEffect(faint);
        setContentsMargins(0, 0, 0, 16);
    }
    setAccessibleName(QString());
}
