#include "app/studio/StudioAnchoredPanel.h"

#include "canvas/chooser/ArtboardChooserMotion.h"
#include "ui/UiServices.h"

#include <QGraphicsEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

// Draws the live card moved, scaled and faded while it comes in.
class StudioPanelCardEffect : public QGraphicsEffect
{
public:
    explicit StudioPanelCardEffect(QObject *parent)
        : QGraphicsEffect(parent)
    {
    }
    void setTransition(const StudioAnchoredPanel::CardTransition &transition)
    {
        m_transition = transition;
        update();
    }
    [[nodiscard]] const StudioAnchoredPanel::CardTransition &transition() const { return m_transition; }

    QRectF boundingRectFor(const QRectF &rect) const override { return rect.adjusted(0, -24, 0, 24); }

protected:
    void draw(QPainter *painter) override
    {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        painter->save();
        painter->setOpacity(painter->opacity() * m_transition.opacity);
        painter->translate(0, m_transition.shift);
        painter->translate(m_transition.origin);
        painter->scale(m_transition.scale, m_transition.scale);
        painter->translate(-m_transition.origin);
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    StudioAnchoredPanel::CardTransition m_transition;
};

namespace {

// The picture of a dismissed panel, fading out above the window without taking clicks.
class StudioPanelDismissal : public QWidget
{
public:
    StudioPanelDismissal(QWidget *parent, const QRect &geometry, const StudioPanelPlacement &placement,
        const QPixmap &card, const QRect &cardRect, bool dark, double from, bool fadeOnly)
        : QWidget(parent)
        , m_placement(placement)
        , m_card(card)
        , m_cardRect(cardRect)
        , m_dark(dark)
        , m_progress(from)
        , m_fadeOnly(fadeOnly)
    {
        setObjectName(QStringLiteral("studio.anchoredPanel.dismissal"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(geometry);
        auto *animation = new QVariantAnimation(this);
        const auto &motion = ArtboardChooserMotion::page(fadeOnly);
        animation->setEasingCurve(motion.curve);
        animation->setDuration(int(motion.duration.count()));
        animation->setStartValue(from);
        animation->setEndValue(0.0);
        connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_progress = value.toDouble();
            update();
        });
        connect(animation, &QVariantAnimation::finished, this, &QObject::deleteLater);
        show();
        raise();
        animation->start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(m_progress);
        StudioAnchoredPanel::paintBackdrop(painter, rect(), m_placement.hole, m_dark);
        const auto transition = StudioAnchoredPanel::cardTransition(m_placement, m_cardRect, m_progress, m_fadeOnly);
        painter.setOpacity(transition.opacity);
        painter.translate(m_cardRect.topLeft());
        painter.translate(0, transition.shift);
        painter.translate(transition.origin);
        painter.scale(transition.scale, transition.scale);
        painter.translate(-transition.origin);
        painter.drawPixmap(QRect(QPoint(0, 0), m_cardRect.size()), m_card);
    }

private:
    StudioPanelPlacement m_placement;
    QPixmap m_card;
    QRect m_cardRect;
    bool m_dark;
    double m_progress;
    bool m_fadeOnly;
};

} // namespace

StudioAnchoredPanel::StudioAnchoredPanel(const QString &objectName, StudioPanelAnchor &anchor, int width,
    std::function<void()> onClose, QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_anchor(anchor)
    , m_width(width)
    , m_onClose(std::move(onClose))
    , m_card(new QWidget(this))
{
    setObjectName(objectName);
    m_card->setObjectName(objectName + QStringLiteral(".card"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    m_card->setStyleSheet(QStringLiteral("background: palette(window); border-radius: 22px;"));
    auto *layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(m_card);
    layout->addWidget(content);
    m_presentation = new QVariantAnimation(this);
    m_presentation->setEndValue(1.0);
    connect(m_presentation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toDouble();
        if (m_cardEffect)
            m_cardEffect->setTransition(
                cardTransition(placement(), m_card->geometry(), m_progress, UiServices::isMotionReduced()));
        update();
    });
    connect(m_presentation, &QVariantAnimation::finished, this, [this] {
        // In place: the card draws directly again.
        m_progress = 1;
        m_card->setGraphicsEffect(nullptr);
        m_cardEffect = nullptr;
        update();
    });
    hide();
}

StudioAnchoredPanel::CardTransition StudioAnchoredPanel::cardTransition(
    const StudioPanelPlacement &placement, const QRectF &card, double progress, bool fadeOnly)
{
    CardTransition transition;
    transition.opacity = progress;
    if (fadeOnly)
        return transition;
    // Towards the control: a card below it starts higher, one above it lower.
    transition.shift = (1 - progress) * (placement.opensBelow ? -24.0 : 24.0);
    transition.scale = 0.82 + 0.18 * progress;
    transition.origin = QPointF(placement.anchorMidX, placement.anchorMidY) - card.topLeft();
    return transition;
}

void StudioAnchoredPanel::paintBackdrop(
    QPainter &painter, const QRectF &rect, const std::optional<QRectF> &hole, bool dark)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(rect);
    if (hole)
        path.addRoundedRect(*hole, hole->height() / 2, hole->height() / 2);
    painter.fillPath(path, QColor(0, 0, 0, dark ? 77 : 31));
}

QVariantAnimation *StudioAnchoredPanel::presentation() const
{
    return m_presentation->state() == QAbstractAnimation::Running ? m_presentation : nullptr;
}

void StudioAnchoredPanel::setPresented(bool presented)
{
    // Hidden, not invisible: a panel of a window not on screen yet is still presented.
    if (presented == !isHidden())
        return;
    const bool fadeOnly = UiServices::isMotionReduced();
    if (!presented) {
        if (parentWidget()) {
            m_dismissal = new StudioPanelDismissal(parentWidget(), geometry(), placement(), m_card->grab(),
                m_card->geometry(), m_dark, m_progress, fadeOnly);
        }
        m_presentation->stop();
        m_card->setGraphicsEffect(nullptr);
        m_cardEffect = nullptr;
        m_progress = 1;
        hide();
        return;
    }
    if (m_dismissal)
        m_dismissal->deleteLater();
    show();
    const auto &motion = ArtboardChooserMotion::page(fadeOnly);
    m_cardEffect = new StudioPanelCardEffect(m_card);
    m_card->setGraphicsEffect(m_cardEffect);
    m_presentation->stop();
    m_presentation->setEasingCurve(motion.curve);
    m_presentation->setDuration(int(motion.duration.count()));
    m_presentation->setStartValue(0.0);
    m_progress = 0;
    m_cardEffect->setTransition(cardTransition(placement(), m_card->geometry(), 0, fadeOnly));
    m_presentation->start();
}

StudioPanelPlacement StudioAnchoredPanel::placement() const
{
    const QPointF origin = mapTo(window(), QPoint(0, 0));
    return StudioPanelPlacement::compute(m_anchor.frame, origin, size(), 0, m_width);
}

void StudioAnchoredPanel::layoutCard()
{
    const auto place = placement();
    const QRectF card = place.cardRect(size(), m_width, m_card->sizeHint().height());
    m_card->setGeometry(card.toRect());
}

void StudioAnchoredPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_progress);
    paintBackdrop(painter, rect(), placement().hole, m_dark);
}

void StudioAnchoredPanel::mousePressEvent(QMouseEvent *event)
{
    const auto hole = placement().hole;
    if (m_card->geometry().contains(event->position().toPoint()))
        return;
    if (hole && hole->contains(event->position())) {
        // The control under the hole gets the click; the panel stays out of its way.
        event->ignore();
        return;
    }
    if (m_onClose)
        m_onClose();
}

void StudioAnchoredPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutCard();
}

void StudioAnchoredPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    layoutCard();
    raise();
}
