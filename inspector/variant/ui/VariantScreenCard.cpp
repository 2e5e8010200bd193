/*
 * Draws a clickable card whose content depends on whether an image is set. The constructor lays
 * out icon, title and either a hint or a Remove button; painting adds the rounded background and
 * outline by hand. Enter and leave events flip m_hovering, which picks the colours of the next
 * paint, while press and release together decide whether m_select runs. The icon is a ready-tinted
 * pixmap, so it is rebuilt when the palette or style changes.
 */
#include "inspector/variant/ui/VariantScreenCard.h"

#include "ui/SymbolIcon.h"
#include "ui/TextStyles.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QColor variantCardAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

// The image state is fixed here: exactly one of m_remove and m_hint is created and the other stays
// null, so users of removeButton() and hintLabel() must expect null.
VariantScreenCard::VariantScreenCard(
    bool hasImage, const QString &hint, std::function<void()> select, std::function<void()> remove, QWidget *parent)
    : QWidget(parent)
    , m_hasImage(hasImage)
    , m_select(std::move(select))
    , m_icon(new QLabel)
    , m_title(new QLabel(hasImage ? tr("Image selected") : tr("Click to select an image")))
{
    setFixedHeight(cardHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(m_title->text());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 0);
    column->setSpacing(8);
    // This stretch and the equal one at the end keep the content vertically centred in the fixed
    // height.
    column->addStretch(1);
    m_icon->setObjectName(QStringLiteral("variant.devices.screenCard.icon"));
    m_icon->setAlignment(Qt::AlignCenter);
    // Icon, title and hint let the mouse through, so a press on them reaches the card in the
    // card's own coordinates.
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_icon);
    m_title->setObjectName(QStringLiteral("variant.devices.screenCard.title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_title->setForegroundRole(QPalette::PlaceholderText);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_title);
    if (hasImage) {
        m_remove = new QPushButton(tr("Remove"));
        m_remove->setObjectName(QStringLiteral("variant.devices.remove"));
        // An empty callback is not connected, because calling an empty std::function throws. The
        // button handles its own left clicks, so removing does not also run m_select.
        if (remove)
            connect(m_remove, &QPushButton::clicked, this, std::move(remove));
        column->addWidget(m_remove, 0, Qt::AlignHCenter);
    } else {
        m_hint = new QLabel(hint);
        m_hint->setObjectName(QStringLiteral("variant.devices.screenCard.hint"));
        m_hint->setTextFormat(Qt::PlainText);
        m_hint->setAlignment(Qt::AlignCenter);
        m_hint->setWordWrap(true);
        m_hint->setForegroundRole(QPalette::PlaceholderText);
        m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
        TextStyles::apply(m_hint, TextStyles::Style::caption2);
        column->addWidget(m_hint);
    }
    column->addStretch(1);
    paintIcon();
}

QColor VariantScreenCard::borderColor(const QPalette &palette, bool hovering)
{
    return hovering ? variantCardAlpha(palette.color(QPalette::Highlight), 0.6)
                    : variantCardAlpha(palette.color(QPalette::PlaceholderText), 0.25);
}

QColor VariantScreenCard::fillColor(const QPalette &palette, bool hovering)
{
    return variantCardAlpha(palette.color(QPalette::PlaceholderText), hovering ? 0.08 : 0.05);
}

// The tint and the pixel ratio are baked into the pixmap, so a palette change shows up in the icon
// only after another call.
void VariantScreenCard::paintIcon()
{
    // With an image the symbol takes the primary colour, without it the secondary one.
    const QColor tint = palette().color(m_hasImage ? QPalette::WindowText : QPalette::PlaceholderText);
    const QString symbol = m_hasImage ? QStringLiteral("photo.badge.checkmark") : QStringLiteral("photo");
    m_icon->setPixmap(SymbolIcon::icon(symbol, tint).pixmap(QSize(28, 28), devicePixelRatioF()));
}

void VariantScreenCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The 1-pixel pen is centred on the path; the half-pixel inset keeps the whole outline inside
    // the widget. On a card 200 wide the path runs from 0.5 to 199.5.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(shape, fillColor(palette(), m_hovering));
    painter.setPen(QPen(borderColor(palette(), m_hovering), 1));
    painter.drawPath(shape);
}

void VariantScreenCard::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QWidget::enterEvent(event);
}

void VariantScreenCard::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QWidget::leaveEvent(event);
}

void VariantScreenCard::mousePressEvent(QMouseEvent *event)
{
    // Pressing another button while the left one is held clears the flag and so cancels the click.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void VariantScreenCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the card cancels the click, as with a normal button.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    // The callback comes last, once the flag and the event are settled, so nothing here touches
    // the card after it returns.
    if (click && m_select)
        m_select();
}

void VariantScreenCard::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        paintIcon();
}
