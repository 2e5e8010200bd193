/*
 * Draws a clickable card that shows one of two sets of texts and symbols, and passes clicks, drops
 * and removals to the callbacks in its Content. The selected flag picks the set: setSelected()
 * stores it and the private update() copies the matching icon, title and message into the child
 * labels. A click or a drop does not change that flag here, so the owner has to call setSelected()
 * once its model has changed. Hovering runs separately, through an animated amount that
 * paintEvent() reads to blend the fill and the border.
 */
#include "inspector/devices/ui/VXImageSelectorCard.h"

#include "ui/MeasuredLabel.h"
#include "ui/SymbolIcon.h"
#include "ui/UiServices.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// Blends each channel, alpha included, in a straight line, so amount 0 gives from and 1 gives to.
// Halfway between border alphas of 0.16 and 0.6 the result is 0.38.
QColor selectorCardMix(const QColor &from, const QColor &to, double amount)
{
    const auto lerp = [amount](double a, double b) { return a + (b - a) * amount; };
    return QColor::fromRgbF(float(lerp(from.redF(), to.redF())), float(lerp(from.greenF(), to.greenF())),
        float(lerp(from.blueF(), to.blueF())), float(lerp(from.alphaF(), to.alphaF())));
}

QColor selectorCardAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

VXImageSelectorCard::VXImageSelectorCard(Content content, bool isSelected, QWidget *parent)
    : QWidget(parent)
    , m_content(std::move(content))
    , m_icon(new QLabel)
    , m_title(new MeasuredLabel)
    , m_message(new MeasuredLabel)
    , m_fade(new QVariantAnimation(this))
{
    setFixedHeight(cardHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Qt sends drag events to a widget that accepts drops, so this is decided once from the
    // callback given at construction.
    setAcceptDrops(bool(m_content.onDropURLs));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 0);
    column->setSpacing(8);
    column->addStretch(1);
    for (QLabel *label : { m_icon, m_title, m_message }) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        // The labels cover much of the card; letting the mouse through them keeps presses and
        // releases arriving at the card itself.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(label);
    }
    column->addStretch(1);
    m_title->setForegroundRole(QPalette::PlaceholderText);
    m_message->setForegroundRole(QPalette::PlaceholderText);
    QFont small = m_message->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    m_message->setFont(small);
    m_icon->setObjectName(QStringLiteral("imageSelectorCard.icon"));
    m_title->setObjectName(QStringLiteral("imageSelectorCard.title"));
    m_message->setObjectName(QStringLiteral("imageSelectorCard.message"));
    // Plain text keeps markup characters in the caller's strings from being read as rich text.
    m_title->setTextFormat(Qt::PlainText);
    m_message->setTextFormat(Qt::PlainText);
    // The button is a direct child and stays out of the column, so it can float over the corner;
    // resizeEvent() places it and update() shows it when an image is selected.
    if (m_content.onRemove) {
        m_remove = new QToolButton(this);
        m_remove->setObjectName(QStringLiteral("imageSelectorCard.remove"));
        m_remove->setAutoRaise(true);
        m_remove->setIcon(SymbolIcon::icon(QStringLiteral("xmark.circle.fill")));
        m_remove->setIconSize(QSize(18, 18));
        m_remove->setToolTip(m_content.removeHelp);
        m_remove->setCursor(Qt::ArrowCursor);
        connect(m_remove, &QToolButton::clicked, this, [this] {
            if (m_content.onRemove)
                m_content.onRemove();
        });
    }
    m_fade->setDuration(150);
    m_fade->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_hoverAmount = value.toDouble();
        // The qualified call asks for a repaint alone. The class's own update() would also load
        // the icon and set the label texts on each step of the fade.
        QWidget::update();
    });
    m_selected = isSelected;
    update();
}

void VXImageSelectorCard::setSelected(bool isSelected)
{
    if (m_selected == isSelected)
        return;
    m_selected = isSelected;
    update();
}

QString VXImageSelectorCard::shownTitle() const
{
    return m_selected ? m_content.selectedTitle : m_content.emptyTitle;
}

std::optional<QString> VXImageSelectorCard::shownMessage() const
{
    return m_selected ? m_content.selectedMessage : m_content.emptyMessage;
}

QString VXImageSelectorCard::shownIcon() const
{
    return m_selected ? m_content.selectedIcon : m_content.emptyIcon;
}

// Hides QWidget::update() by name: this one refills the labels from the current state and then
// requests the repaint. A message that is absent hides its label, while an empty string would
// leave the label visible.
void VXImageSelectorCard::update()
{
    m_icon->setPixmap(SymbolIcon::icon(shownIcon())
                          .pixmap(QSize(28, 28), devicePixelRatioF(), m_selected ? QIcon::Normal : QIcon::Disabled));
    m_title->setText(shownTitle());
    const auto message = shownMessage();
    m_message->setText(message.value_or(QString()));
    m_message->setVisible(message.has_value());
    if (m_remove) {
        m_remove->setVisible(m_selected);
        m_remove->raise();
    }
    QWidget::update();
}

std::optional<QUrl> VXImageSelectorCard::droppedFile(const QList<QUrl> &urls)
{
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            return url;
    }
    return std::nullopt;
}

QColor VXImageSelectorCard::borderColor(const QPalette &palette, bool hovering, bool increasedContrast)
{
    if (hovering)
        return selectorCardAlpha(palette.color(QPalette::Highlight), 0.6);
    return selectorCardAlpha(palette.color(QPalette::WindowText), increasedContrast ? 0.5 : 0.16);
}

void VXImageSelectorCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Insetting by half a pixel centres the one pixel pen on the pixel grid and keeps the outline
    // inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, 12, 12);
    painter.fillPath(shape, selectorCardAlpha(palette().color(QPalette::PlaceholderText), 0.05 * m_hoverAmount));
    // The desktop gives no contrast preference: the card always draws the standard border.
    const QColor border
        = selectorCardMix(borderColor(palette(), false, false), borderColor(palette(), true, false), m_hoverAmount);
    painter.setPen(QPen(border, 1));
    painter.drawPath(shape);
}

void VXImageSelectorCard::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    // A fade that is turned round starts from the amount reached so far, so leaving at 0.4 runs
    // from 0.4 to 0 without a jump.
    m_fade->stop();
    const double target = hovering ? 1 : 0;
    if (UiServices::isMotionReduced()) {
        m_hoverAmount = target;
        QWidget::update();
        return;
    }
    m_fade->setStartValue(m_hoverAmount);
    m_fade->setEndValue(target);
    m_fade->start();
}

void VXImageSelectorCard::enterEvent(QEnterEvent *event)
{
    setHovering(true);
    QWidget::enterEvent(event);
}

void VXImageSelectorCard::leaveEvent(QEvent *event)
{
    setHovering(false);
    QWidget::leaveEvent(event);
}

void VXImageSelectorCard::mousePressEvent(QMouseEvent *event)
{
    // Pressing another button clears the flag, so a release counts as a click only after a left
    // press on this card.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void VXImageSelectorCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the card cancels the click, as with an ordinary button.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared before the callback, which may open a dialog and process further events before it
    // returns.
    m_pressed = false;
    if (click && m_content.onSelect)
        m_content.onSelect();
    event->accept();
}

void VXImageSelectorCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The button sits 8 pixels from the top and right edges: on a card 300 wide, a button 24 wide
    // starts at x = 268.
    if (m_remove) {
        const QSize size = m_remove->sizeHint();
        m_remove->setGeometry(width() - size.width() - 8, 8, size.width(), size.height());
    }
}

void VXImageSelectorCard::dragEnterEvent(QDragEnterEvent *event)
{
    // Applies the same tests as takeDrop(), so a drag without a local file is refused before it
    // can be dropped.
    if (m_content.onDropURLs && event->mimeData()->hasUrls() && droppedFile(event->mimeData()->urls()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void VXImageSelectorCard::dropEvent(QDropEvent *event)
{
    if (takeDrop(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

bool VXImageSelectorCard::takeDrop(const QMimeData &data)
{
    const auto file = m_content.onDropURLs && data.hasUrls() ? droppedFile(data.urls()) : std::nullopt;
    if (!file)
        return false;
    // The drop returns first; the file is handed over on a later turn.
    QPointer<VXImageSelectorCard> self(this);
    // The card may be deleted before the scheduled call runs; the guarded pointer turns that call
    // into nothing. The URL is copied, since the mime data belongs to the drop event.
    UiServices::currentScheduler()->runSoon([self, url = *file] {
        if (self && self->m_content.onDropURLs)
            self->m_content.onDropURLs({ url });
    });
    return true;
}
