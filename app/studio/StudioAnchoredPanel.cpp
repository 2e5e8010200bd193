/*
 * Shows a card next to a control, over a dimmed backdrop that covers the parent and leaves a hole
 * at the control. setPresented() drives it: coming in, m_presentation moves m_progress from 0 to 1
 * while a graphics effect draws the card moved, scaled and faded; going out, the panel hides at
 * once and a separate widget fades a picture of it. Panel, effect and picture all take their
 * movement from the static cardTransition(), so they agree frame by frame. placement() supplies
 * the geometry for painting, layout and the hit area.
 */
#include "app/studio/StudioAnchoredPanel.h"

#include "canvas/chooser/ArtboardChooserMotion.h"
#include "ui/UiServices.h"

#include <QGraphicsEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <vector>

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

    // Room for the largest shift in cardTransition(), 24 up or down, so the moved card is not cut
    // off at its own bounds.
    QRectF boundingRectFor(const QRectF &rect) const override { return rect.adjusted(0, -24, 0, 24); }

protected:
    void draw(QPainter *painter) override
    {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        painter->save();
        painter->setOpacity(painter->opacity() * m_transition.opacity);
        // The last transform applies first: the origin moves to zero, the card scales about it,
        // moves back and is then shifted.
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

// The card's outline, stroked inside it over the content; it takes no clicks.
class StudioPanelCardBorder : public QWidget
{
public:
    // Keeps a reference to the caller's flag, so each repaint reads its current value; the flag
    // must live as long as the border paints.
    StudioPanelCardBorder(QWidget *card, const bool &dark)
        : QWidget(card)
        , m_dark(dark)
    {
        setObjectName(card->objectName() + QStringLiteral(".border"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor ink = palette().color(QPalette::WindowText);
        ink.setAlphaF(m_dark ? 0.14f : 0.08f);
        painter.setPen(QPen(ink, 1));
        painter.setBrush(Qt::NoBrush);
        const double radius = StudioAnchoredPanel::cardRadius;
        // A pen 1 wide reaches half a pixel to each side of the path, so the half-pixel inset
        // keeps the whole stroke inside; the radius shrinks by as much to stay concentric.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    }

private:
    const bool &m_dark;
};

// Three box passes over the alpha channel come close to a Gaussian of `radius`.
void blurAlphaChannel(QImage &image, int radius)
{
    const int w = image.width();
    const int h = image.height();
    const int box = std::max(1, radius / 3);
    std::vector<int> line(std::size_t(std::max(w, h)));
    std::vector<int> blurred(line.size());
    // Averages each value with box neighbours on either side, repeating the edge value past the
    // ends. The running sum takes in one value and drops one per step, so the cost per pixel does
    // not grow with the radius. With box 1, 0 0 255 0 0 becomes 0 85 85 85 0.
    const auto pass = [&](int count, auto &&read, auto &&write) {
        int sum = 0;
        for (int i = -box; i <= box; ++i)
            sum += read(std::clamp(i, 0, count - 1));
        for (int i = 0; i < count; ++i) {
            blurred[std::size_t(i)] = sum / (2 * box + 1);
            sum += read(std::min(i + box + 1, count - 1)) - read(std::max(i - box, 0));
        }
        for (int i = 0; i < count; ++i)
            write(i, blurred[std::size_t(i)]);
    };
    // Each round blurs the rows, then the columns. Colours are overwritten with black, so this
    // suits a shadow and nothing with colour to keep. Pixels are accessed as QRgb, so the image
    // must have a 32-bit format.
    for (int round = 0; round < 3; ++round) {
        for (int y = 0; y < h; ++y) {
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < w; ++x)
                line[std::size_t(x)] = qAlpha(row[x]);
            pass(
                w, [&](int x) { return line[std::size_t(x)]; }, [&](int x, int a) { row[x] = qRgba(0, 0, 0, a); });
        }
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y)
                line[std::size_t(y)] = qAlpha(reinterpret_cast<const QRgb *>(image.constScanLine(y))[x]);
            pass(
                h, [&](int y) { return line[std::size_t(y)]; },
                [&](int y, int a) { reinterpret_cast<QRgb *>(image.scanLine(y))[x] = qRgba(0, 0, 0, a); });
        }
    }
}

// The picture of a dismissed panel, fading out above the window without taking clicks.
class StudioPanelDismissal : public QWidget
{
public:
    // The value of from is the progress the panel had reached, so a panel dismissed halfway in
    // starts fading at that point instead of jumping to full.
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
        // The picture deletes itself at the end, through deleteLater() because its own animation
        // is still delivering the signal.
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
        // Moves to the card's top-left first, because the transition's origin is in card
        // coordinates; the rest matches StudioPanelCardEffect.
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
    // The card's own: a rule without a selector would also restyle every control inside it,
    // and a segmented picker would no longer show its choice.
    QString card = m_card->objectName();
    // In a style sheet selector an unescaped dot begins a class name, so #panel.card would not
    // match an object named panel.card.
    card.replace(QLatin1Char('.'), QStringLiteral("\\."));
    m_card->setStyleSheet(QStringLiteral("#%1 { background: palette(window); border-radius: 22px; }").arg(card));
    auto *layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(m_card);
    layout->addWidget(content);
    m_border = new StudioPanelCardBorder(m_card, m_dark);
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
        // Removing the effect also deletes it, so the pointer is cleared along with it.
        m_card->setGraphicsEffect(nullptr);
        m_cardEffect = nullptr;
        update();
    });
    // Hidden explicitly, so showing the parent does not show the panel, and setPresented() reads
    // this as not presented.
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
    // At progress 0.5 a card below its control has opacity 0.5, shift -12 and scale 0.91; at 1 it
    // is in place and unscaled.
    transition.scale = 0.82 + 0.18 * progress;
    transition.origin = QPointF(placement.anchorMidX, placement.anchorMidY) - card.topLeft();
    return transition;
}

void StudioAnchoredPanel::paintBackdrop(
    QPainter &painter, const QRectF &rect, const std::optional<QRectF> &hole, bool dark)
{
    QPainterPath path;
    // Where the hole overlaps the rectangle, the odd-even rule counts two outlines and leaves the
    // area unpainted.
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(rect);
    if (hole)
        path.addRoundedRect(*hole, hole->height() / 2, hole->height() / 2);
    painter.fillPath(path, QColor(0, 0, 0, dark ? 77 : 31));
}

QImage StudioAnchoredPanel::cardShadow(QSize size, bool dark, QPoint *offset)
{
    // The image gets a margin on each side for the blur to spread into beyond the card's outline.
    const int pad = int(shadowRadius);
    QImage shadow(size + QSize(2 * pad, 2 * pad), QImage::Format_ARGB32);
    shadow.fill(Qt::transparent);
    {
        // In a scope of its own, so the painter is finished before the blur writes to the pixels.
        QPainter painter(&shadow);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(pad, pad, size.width(), size.height()), cardRadius, cardRadius);
        painter.fillPath(card, QColor(0, 0, 0, int(std::lround(255 * (dark ? 0.5 : 0.18)))));
    }
    blurAlphaChannel(shadow, pad);
    // Where to draw the image relative to the card's top-left: back by the margin, then down by
    // the shadow's offset.
    if (offset)
        *offset = QPoint(-pad, -pad + int(shadowOffsetY));
    return shadow.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QVariantAnimation *StudioAnchoredPanel::presentation() const
{
    return m_presentation->state() == QAbstractAnimation::Running ? m_presentation : nullptr;
}

void StudioAnchoredPanel::setPresented(bool presented)
{
    // Hidden, not invisible: a panel of a window not on screen yet is still presented.
    if (presented == !isHidden()) {
        // The control may have moved since.
        if (presented)
            updateHitArea();
        return;
    }
    const bool fadeOnly = UiServices::isMotionReduced();
    if (!presented) {
        if (parentWidget()) {
            // The picture is taken before the state below is reset, as it needs the card and the
            // progress as they are now. It belongs to the parent, because the panel itself is
            // about to be hidden.
            m_dismissal = new StudioPanelDismissal(parentWidget(), geometry(), placement(), m_card->grab(),
                m_card->geometry(), m_dark, m_progress, fadeOnly);
        }
        // Stopping early does not emit finished, so the cleanup of that handler is repeated here.
        m_presentation->stop();
        m_card->setGraphicsEffect(nullptr);
        m_cardEffect = nullptr;
        m_progress = 1;
        hide();
        return;
    }
    // A panel shown again during its fade-out drops the old picture, which would otherwise lie
    // over the new card.
    if (m_dismissal)
        m_dismissal->deleteLater();
    // On a visible parent this runs showEvent() at once, which sizes the panel and lays out the
    // card; the transition below needs that geometry.
    show();
    const auto &motion = ArtboardChooserMotion::page(fadeOnly);
    m_cardEffect = new StudioPanelCardEffect(m_card);
    m_card->setGraphicsEffect(m_cardEffect);
    m_presentation->stop();
    m_presentation->setEasingCurve(motion.curve);
    m_presentation->setDuration(int(motion.duration.count()));
    m_presentation->setStartValue(0.0);
    m_progress = 0;
    // Applied by hand as well, so a paint before the animation's first value does not flash the
    // finished card.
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
    // Clipped to its rounded outline, the border over the content.
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(), QSizeF(m_card->size())), cardRadius, cardRadius);
    m_card->setMask(QRegion(outline.toFillPolygon().toPolygon()));
    m_border->setGeometry(m_card->rect());
    m_border->raise();
    updateHitArea();
}

void StudioAnchoredPanel::updateHitArea()
{
    const auto hole = placement().hole;
    if (!hole) {
        // A mask from an earlier placement with a hole would otherwise stay.
        clearMask();
        return;
    }
    QPainterPath cut;
    cut.addRoundedRect(*hole, hole->height() / 2, hole->height() / 2);
    // A mask limits painting as well as clicks: presses in the hole go to what lies beneath the
    // panel.
    setMask(QRegion(rect()).subtracted(QRegion(cut.toFillPolygon().toPolygon())));
}

void StudioAnchoredPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_progress);
    const auto place = placement();
    paintBackdrop(painter, rect(), place.hole, m_dark);
    // Blurring is costly, so the shadow is kept until the card's size or the dark setting changes;
    // animation frames reuse it.
    if (m_shadow.isNull() || m_shadowSize != m_card->size() || m_shadowDark != m_dark) {
        m_shadow = cardShadow(m_card->size(), m_dark, &m_shadowOffset);
        m_shadowSize = m_card->size();
        m_shadowDark = m_dark;
    }
    // The shadow follows the card through its transition.
    const auto transition = cardTransition(place, m_card->geometry(), m_progress, UiServices::isMotionReduced());
    // Replaces the opacity set for the backdrop rather than multiplying with it.
    painter.setOpacity(transition.opacity);
    painter.translate(m_card->geometry().topLeft());
    painter.translate(0, transition.shift);
    painter.translate(transition.origin);
    painter.scale(transition.scale, transition.scale);
    painter.translate(-transition.origin);
    painter.drawImage(m_shadowOffset, m_shadow);
}

// A press on the card that its controls ignore propagates to the panel, which must not take it for
// a click outside. For a press elsewhere the panel just calls the callback and does not hide
// itself.
void StudioAnchoredPanel::mousePressEvent(QMouseEvent *event)
{
    // The hole is cut out of the hit area, so its clicks never come here.
    if (m_card->geometry().contains(event->position().toPoint()))
        return;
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
    // The parent may have been resized while the panel was hidden. layoutCard() is called
    // regardless, since an unchanged size brings no resize event.
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    layoutCard();
    raise();
}
