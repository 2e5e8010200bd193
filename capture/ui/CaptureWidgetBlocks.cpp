/*
 * Builds and paints the small widgets a capture panel is made of: two pop-up menu buttons, a
 * header with a status dot, section titles, divider lines and right-aligned row labels. The
 * buttons paint themselves entirely, so their size hints and paint code have to agree on the same
 * gaps and chevron widths. Callers push content in through setters, and a choice in the header's
 * menu goes back out through a callback. Colours come from the widget palette, directly or by way
 * of CaptureWidgetPalette, and font and chevron helpers are shared by the blocks.
 */
#include "capture/ui/CaptureWidgetBlocks.h"

#include "capture/ui/CaptureWidgetPalette.h"

#include <QActionGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

// Starts from the widget's current font, so family and style stay as they are and only size and
// weight change. The size must be above zero.
void captureWidgetSetFont(QWidget *widget, double points, QFont::Weight weight)
{
    QFont font = widget->font();
    font.setPointSizeF(points);
    font.setWeight(weight);
    widget->setFont(font);
}

// Draws two open arrowheads mirrored about the centre of the rectangle; its size only positions
// them and does not scale them. With the centre at y = 10, the upper one runs from 8.8 at its ends
// to a tip at 6.6, the lower from 11.2 to 13.4, and both are 6 wide. The painter's pen and hints
// are restored for the caller.
void captureWidgetDrawChevron(QPainter &painter, const QRectF &rect, const QColor &colour)
{
    const QPointF c = rect.center();
    const double w = 3, h = 2.2, gap = 1.2;
    QPen pen(colour, 1.3);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.drawPolyline(
        QPolygonF { { c.x() - w, c.y() - gap }, { c.x(), c.y() - gap - h }, { c.x() + w, c.y() - gap } });
    painter.drawPolyline(
        QPolygonF { { c.x() - w, c.y() + gap }, { c.x(), c.y() + gap + h }, { c.x() + w, c.y() + gap } });
    painter.restore();
}

namespace {

QColor captureSecondaryText(const QPalette &palette)
{
    return palette.color(QPalette::PlaceholderText);
}

// Changes a copy of the label's palette, replacing just the role a QLabel draws its text with.
void captureLabelColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

// --- Field menu ---

CaptureWidgetMenu::CaptureWidgetMenu(QWidget *parent)
    : QToolButton(parent)
{
    setPopupMode(QToolButton::InstantPopup);
    setFocusPolicy(Qt::NoFocus);
    setMenu(new QMenu(this));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    captureWidgetSetFont(this, 13);
    setCursor(Qt::ArrowCursor);
}

// An unchanged title returns early and causes no repaint. The button's own text is kept in step,
// although paintEvent draws m_title.
void CaptureWidgetMenu::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    setText(title);
    update();
}

void CaptureWidgetMenu::setIcon(std::optional<CaptureWidgetFieldIcon> icon)
{
    m_icon = std::move(icon);
    update();
}

// The width doesn't depend on the title: the expanding policy lets the layout stretch the field,
// and a title that is too long is elided when painted.
QSize CaptureWidgetMenu::sizeHint() const
{
    return { 120, fieldHeight };
}

QSize CaptureWidgetMenu::minimumSizeHint() const
{
    return { 40, fieldHeight };
}

// Replaces the style's drawing completely, without calling the base class. Space is shared out
// from both ends: the icon, if there is one, moves the text start to the right, the chevron is
// fixed at the right edge, and the title gets what is left between them.
void CaptureWidgetMenu::paintEvent(QPaintEvent *)
{
    const CaptureWidgetPalette colours = CaptureWidgetPalette::of(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Set before anything is drawn, so the whole field dims while pressed.
    if (isDown())
        painter.setOpacity(0.8);
    const QRectF field(0, (height() - fieldHeight) / 2.0, width(), fieldHeight);
    QPainterPath shape;
    // Half a pixel in on each side keeps the one-pixel outline, which is centred on the path,
    // inside the field.
    shape.addRoundedRect(field.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(shape, colours.fieldFill());
    painter.setPen(QPen(colours.fieldStroke(), 1));
    painter.drawPath(shape);

    double x = inset;
    if (m_icon) {
        const QRectF slot(x, field.center().y() - iconSize / 2.0, iconSize, iconSize);
        QPainterPath corner;
        corner.addRoundedRect(slot, 3.5, 3.5);
        if (m_icon->isPlaceholder()) {
            QColor grey = captureSecondaryText(palette());
            // Scales the alpha the colour already has rather than replacing it: 0.5 becomes 0.225.
            grey.setAlphaF(grey.alphaF() * 0.45f);
            painter.fillPath(corner, grey);
        } else {
            // The rounded clip must end with the image; otherwise the title and chevron would be
            // cut off at the icon's slot.
            painter.save();
            painter.setClipPath(corner);
            painter.drawImage(slot, m_icon->image);
            painter.restore();
        }
        x += iconSize + 6;
    }
    const double chevronWidth = 9;
    const QRectF chevron(width() - inset - chevronWidth, field.top(), chevronWidth, field.height());
    // Without an icon, a field 200 wide leaves 187 minus twice the inset for the title: 9 go to
    // the chevron and 4 to the gap. The clamp keeps the width from going negative in a very narrow
    // field.
    const QRectF text(x, field.top(), std::max(0.0, chevron.left() - 4 - x), field.height());
    painter.setFont(font());
    painter.setPen(isEnabled() ? palette().color(QPalette::WindowText) : captureSecondaryText(palette()));
    painter.drawText(
        text, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(m_title, Qt::ElideRight, int(text.width())));
    captureWidgetDrawChevron(painter, chevron, captureSecondaryText(palette()));
}

void CaptureWidgetMenu::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange)
        update();
}

// --- Header ---

class CaptureWidgetHeader::MenuButton : public QToolButton
{
public:
    explicit MenuButton(QWidget *parent)
        : QToolButton(parent)
    {
        setPopupMode(QToolButton::InstantPopup);
        setFocusPolicy(Qt::NoFocus);
        captureWidgetSetFont(this, 15, QFont::DemiBold);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    [[nodiscard]] QSize sizeHint() const override
    {
        // Text width plus the 4 gap and 10 chevron that paintEvent reserves. Text 100 wide gives
        // 114, so the title gets exactly 100 and is not elided; changing one of these numbers
        // means changing both places.
        return { fontMetrics().horizontalAdvance(text()) + 4 + 10, fontMetrics().height() + 2 };
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return { 30, fontMetrics().height() + 2 }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (isDown())
            painter.setOpacity(0.6);
        const QRectF chevron(width() - 10, 0, 10, height());
        const QRectF title(0, 0, std::max(0.0, chevron.left() - 4), height());
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        // Eliding in the middle keeps the start and the end of a long name readable.
        painter.drawText(title, Qt::AlignVCenter | Qt::AlignLeft,
            fontMetrics().elidedText(text(), Qt::ElideMiddle, int(title.width())));
        captureWidgetDrawChevron(painter, chevron, captureSecondaryText(palette()));
    }
};

class CaptureWidgetHeader::Dot : public QWidget
{
public:
    explicit Dot(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(7, 7);
    }
    QColor colour;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(rect());
    }
};

CaptureWidgetHeader::CaptureWidgetHeader(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_menu = new MenuButton(this);
    m_menu->setObjectName(QStringLiteral("capture.simulatorMenu"));
    m_menu->setMenu(new QMenu(m_menu));
    // Belongs to the menu rather than to its entries, so it outlives each refill in setContent.
    // The menu has to be set on the button first.
    m_choices = new QActionGroup(m_menu->menu());
    m_choices->setExclusive(true);
    m_menu->setAccessibleName(tr("Simulator"));
    m_menu->setAccessibleDescription(tr("Choose which booted simulator to capture from"));
    row->addWidget(m_menu, 1);
    row->addSpacing(8);
    auto *status = new QHBoxLayout;
    status->setSpacing(5);
    m_dot = new Dot(this);
    m_dot->setObjectName(QStringLiteral("capture.statusDot"));
    m_os = new QLabel(this);
    m_os->setTextFormat(Qt::PlainText);
    m_os->setObjectName(QStringLiteral("capture.osLabel"));
    captureWidgetSetFont(m_os, 12);
    captureLabelColour(m_os, captureSecondaryText(palette()));
    status->addWidget(m_dot);
    status->addWidget(m_os);
    row->addLayout(status);
}

// Refills the whole header from the given values. The device menu is rebuilt each time, and a
// missing OS label hides its text while the dot stays.
void CaptureWidgetHeader::setContent(const QString &deviceName, const std::vector<Device> &devices,
    const QString &selectedDeviceID, const std::optional<QString> &osLabel, const QColor &statusColor)
{
    m_menu->setText(deviceName);
    m_menu->setAccessibleDescription(tr("Choose which booted simulator to capture from"));
    // The button's size hint is measured from its text, so the layout has to ask again.
    m_menu->updateGeometry();
    QMenu *menu = m_menu->menu();
    // Deletes the old entries, which the menu owns, and that also takes them out of the exclusive
    // group.
    menu->clear();
    for (const Device &device : devices) {
        QAction *action = menu->addAction(device.name);
        action->setCheckable(true);
        // Setting the check in code does not emit triggered, so a refill never reports a
        // selection; only the user's choice does.
        action->setChecked(device.id == selectedDeviceID);
        m_choices->addAction(action);
        // The id is captured by copy because the device list need not outlive this call. The
        // callback is looked up at click time, so it may be set or replaced after the menu is
        // filled.
        connect(action, &QAction::triggered, this, [this, id = device.id] {
            if (onSelectDevice)
                onSelectDevice(id);
        });
    }
    m_os->setText(osLabel.value_or(QString()));
    m_os->setVisible(osLabel.has_value());
    m_statusColor = statusColor;
    m_dot->colour = statusColor;
    // The dot's colour is a plain field, so the repaint must be asked for.
    m_dot->update();
}

// --- Section header, divider, row label ---

CaptureWidgetSectionHeader::CaptureWidgetSectionHeader(
    const QString &title, const std::optional<QString> &actionTitle, std::function<void()> action, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_title = new QLabel(title, this);
    captureWidgetSetFont(m_title, 12, QFont::DemiBold);
    row->addWidget(m_title);
    row->addStretch(1);
    // The button exists only when there is both a title and something to call; with either one
    // missing, m_action stays unset and applyColours skips it.
    if (actionTitle && action) {
        m_action = new QToolButton(this);
        m_action->setText(*actionTitle);
        m_action->setAutoRaise(true);
        m_action->setFocusPolicy(Qt::NoFocus);
        m_action->setCursor(Qt::PointingHandCursor);
        captureWidgetSetFont(m_action, 12, QFont::Medium);
        connect(m_action, &QToolButton::clicked, this, std::move(action));
        row->addWidget(m_action);
    }
    applyColours();
}

void CaptureWidgetSectionHeader::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The children carry explicitly set colours that do not follow a new palette by themselves.
    // Reapplying changes the children's palettes and not this widget's, so it does not trigger
    // itself again.
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

void CaptureWidgetSectionHeader::applyColours()
{
    // Colours are derived from the parent's palette, or from the widget's own when it has no
    // parent.
    const QPalette base = parentWidget() ? parentWidget()->palette() : palette();
    captureLabelColour(m_title, captureSecondaryText(base));
    if (m_action) {
        QPalette link = m_action->palette();
        link.setColor(QPalette::ButtonText, CaptureWidgetPalette::of(base).actionAccent());
        m_action->setPalette(link);
    }
}

CaptureWidgetDivider::CaptureWidgetDivider(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CaptureWidgetDivider::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), CaptureWidgetPalette::of(palette()).dividerLine());
}

CaptureWidgetRowLabel::CaptureWidgetRowLabel(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // The leading stretch takes all the spare width and pushes the label against the right edge.
    row->addStretch(1);
    m_label = new QLabel(title, this);
    captureWidgetSetFont(m_label, 13);
    captureLabelColour(m_label, captureSecondaryText(palette()));
    row->addWidget(m_label);
}
