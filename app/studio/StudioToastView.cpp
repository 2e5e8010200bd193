/*
 * Draws a toast as a capsule and moves and fades it with a single reusable animation. setPayload()
 * fills the labels and schedules the icon's change, while present() and dismiss() pick a target
 * and hand it to animateTo(). That method starts from the geometry and opacity of the moment, so a
 * toast turned back halfway does not jump. The widget is larger than the capsule by shadowMargin
 * on each side, and the geometry code converts between the two.
 */
#include "app/studio/StudioToastView.h"

#include "platform/Scheduler.h"
#include "ui/StudioChrome.h"
#include "ui/SymbolIcon.h"
#include "ui/UiServices.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace {

const QColor successGreen(52, 199, 89);

// Mixes position and size separately and rounds each: halfway from x 10 to x 21 is 15.5, which
// becomes 16.
QRect interpolated(const QRect &from, const QRect &to, double t)
{
    const auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return QRect(
        mix(from.x(), to.x()), mix(from.y(), to.y()), mix(from.width(), to.width()), mix(from.height(), to.height()));
}

} // namespace

StudioToastView::StudioToastView(QWidget *parent)
    : QFrame(parent)
    , m_icon(new QLabel(this))
    , m_title(new QLabel(this))
    , m_secondLine(new QLabel(this))
    , m_opacity(new QGraphicsOpacityEffect(this))
    , m_motion(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("studio.toast"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    m_opacity->setOpacity(1);
    setGraphicsEffect(m_opacity);
    m_motion->setObjectName(QStringLiteral("studio.toast.motion"));
    m_motion->setStartValue(0.0);
    m_motion->setEndValue(1.0);
    // The end points are read at each tick rather than captured, so present() can redirect a
    // running animation by changing m_toGeometry alone.
    connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double t = value.toDouble();
        setGeometry(interpolated(m_fromGeometry, m_toGeometry, t));
        m_opacity->setOpacity(m_fromOpacity + (m_toOpacity - m_fromOpacity) * t);
    });
    // Stopping an animation halfway does not emit finished, so a fade-out that present() turns
    // back does not hide the toast.
    connect(m_motion, &QVariantAnimation::finished, this, [this] {
        if (m_hideAtEnd)
            hide();
    });

    m_title->setObjectName(QStringLiteral("studio.toast.title"));
    m_secondLine->setObjectName(QStringLiteral("studio.toast.secondLine"));
    m_icon->setObjectName(QStringLiteral("studio.toast.icon"));
    // A QLabel otherwise guesses the format, and a title or message that looks like markup would
    // be rendered as rich text.
    m_title->setTextFormat(Qt::PlainText);
    m_secondLine->setTextFormat(Qt::PlainText);
    // The subheadline, semibold, over the caption.
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() - 1);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    QFont captionFont = m_secondLine->font();
    captionFont.setPointSizeF(captionFont.pointSizeF() * 0.85);
    m_secondLine->setFont(captionFont);
    m_secondLine->setForegroundRole(QPalette::PlaceholderText);
    m_icon->setFixedWidth(22);
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setVisible(false);

    auto *text = new QVBoxLayout;
    text->setSpacing(1);
    text->addWidget(m_title);
    text->addWidget(m_secondLine);
    auto *row = new QHBoxLayout(this);
    // The margins include the shadow's room, so the size hint covers capsule and shadow together;
    // capsuleAt() takes the shadow's part off again.
    row->setContentsMargins(shadowMargin + 14, shadowMargin + 10, shadowMargin + 14, shadowMargin + 10);
    row->setSpacing(10);
    row->addWidget(m_icon);
    row->addLayout(text);
}

void StudioToastView::setPayload(const StudioToastPayload &payload)
{
    // A payload with the id already shown updates the texts but leaves the icon's progress and its
    // timer alone.
    const bool fresh = !m_payload || m_payload->id != payload.id;
    m_payload = payload;
    m_title->setText(payload.title);
    const auto line = payload.secondLine();
    // One line: a long message is cut rather than wrapped.
    const QString shown = line ? m_secondLine->fontMetrics().elidedText(*line, Qt::ElideRight, 360) : QString();
    m_secondLine->setText(shown);
    m_secondLine->setVisible(line.has_value());
    // The success icon is drawn from the pair of symbols only; every new toast starts it anew.
    const bool hasIcon = payload.symbol && payload.completionSymbol;
    m_icon->setVisible(hasIcon);
    if (fresh) {
        m_completion.cancel();
        // With reduced motion the icon starts in its completed state, so no timer is set.
        m_completed = UiServices::isMotionReduced();
        if (hasIcon && !m_completed) {
            m_completion = UiServices::currentScheduler()->schedule(
                std::chrono::milliseconds(iconCompletionMilliseconds), [this] {
                    m_completed = true;
                    refreshIcon();
                });
        }
    }
    refreshIcon();
    adjustSize();
}

void StudioToastView::refreshIcon()
{
    if (!m_payload || !m_payload->symbol || !m_payload->completionSymbol)
        return;
    const QString symbol = m_completed ? *m_payload->completionSymbol : *m_payload->symbol;
    const QColor tint = m_completed ? successGreen : StudioChrome::brandTextColor();
    m_icon->setPixmap(SymbolIcon::icon(symbol, tint).pixmap(18, 18));
}

QString StudioToastView::titleText() const
{
    return m_title->text();
}

QRect StudioToastView::capsuleAt(const QPoint &corner) const
{
    const QSize size = sizeHint() - QSize(2 * shadowMargin, 2 * shadowMargin);
    // A QRect's right edge is x + width - 1, hence the + 1: corner (299, 199) and a 100 by 40
    // capsule give x 200 and y 160, whose bottom-right pixel is the corner again.
    return QRect(corner.x() - size.width() + 1, corner.y() - size.height() + 1, size.width(), size.height());
}

void StudioToastView::present(const QRect &capsule, int bottom)
{
    const QRect place = capsule.adjusted(-shadowMargin, -shadowMargin, shadowMargin, shadowMargin);
    if (m_presented) {
        // Shown or coming in: it takes, or heads for, its new place.
        if (m_motion->state() == QAbstractAnimation::Running)
            m_toGeometry = place;
        else
            setGeometry(place);
        return;
    }
    m_presented = true;
    // A toast on its way out turns back from where it is; any other comes up from the edge.
    if (m_motion->state() != QAbstractAnimation::Running) {
        // The start lies straight below the target with its top on the lower edge: a place whose
        // top is 500 over a bottom of 600 starts 100 lower.
        setGeometry(UiServices::isMotionReduced() ? place : place.translated(0, bottom - place.top()));
        m_opacity->setOpacity(0);
    }
    show();
    raise();
    animateTo(place, 1, false);
}

void StudioToastView::dismiss(int bottom)
{
    if (!m_presented)
        return;
    m_presented = false;
    // Drops a pending icon change, so a toast on its way out keeps the symbol it has.
    m_completion.cancel();
    const QRect place
        = UiServices::isMotionReduced() ? geometry() : geometry().translated(0, bottom - geometry().top());
    animateTo(place, 0, true);
}

void StudioToastView::animateTo(const QRect &geometry, double opacity, bool hideAtEnd)
{
    // start() does nothing on an animation that is already running, so it is stopped first; the
    // new run then covers the whole range from 0 to 1.
    m_motion->stop();
    m_fromGeometry = this->geometry();
    m_toGeometry = geometry;
    m_fromOpacity = m_opacity->opacity();
    m_toOpacity = opacity;
    m_hideAtEnd = hideAtEnd;
    // Coming in: the spring of 0.35 s that barely overshoots; leaving, and any move with reduced
    // motion: 0.2 s ease-in-out.
    const bool spring = !hideAtEnd && !UiServices::isMotionReduced();
    m_motion->setDuration(spring ? 350 : 200);
    m_motion->setEasingCurve(spring ? QEasingCurve::OutCubic : QEasingCurve::InOutQuad);
    m_motion->start();
}

void StudioToastView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
    const auto capsulePath = [](const QRectF &r) {
        QPainterPath path;
        path.addRoundedRect(r, r.height() / 2, r.height() / 2);
        return path;
    };
    // The shadow: rings that fade outwards, about 16 % black at the capsule's edge; none is
    // drawn under the glass.
    QPainterPath outside;
    outside.addRect(QRectF(rect()));
    painter.setClipPath(outside.subtracted(capsulePath(capsule)));
    const QRectF shadow = capsule.translated(0, shadowOffset);
    // Where every ring overlaps, they add up to the shadow's opacity.
    QColor black(0, 0, 0);
    // Eight rings of alpha a let (1 - a)^8 of the background through. For 0.84 to remain, a is 1 -
    // 0.84^(1/8), about 0.022.
    black.setAlphaF(float(1 - std::pow(1 - shadowOpacity, 1.0 / shadowRadius)));
    // Ring 8 spreads 4 units and ring 1 half a unit, so with the offset of 2 the shadow reaches 6
    // below the capsule, within the margin of 12.
    for (int ring = shadowRadius; ring >= 1; --ring) {
        const double spread = ring / 2.0;
        painter.fillPath(capsulePath(shadow.adjusted(-spread, -spread, spread, spread)), black);
    }
    painter.setClipping(false);
    // Glass, as a flat colour of the window with a one-pixel edge.
    const QPainterPath body = capsulePath(capsule);
    QColor glass = palette().color(QPalette::Window);
    glass.setAlphaF(0.96f);
    painter.fillPath(body, glass);
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlphaF(0.12f);
    painter.setPen(QPen(edge, 1));
    // A pen one unit wide is centred on its path; the inset of 0.5 keeps the whole line inside the
    // capsule.
    painter.drawPath(capsulePath(capsule.adjusted(0.5, 0.5, -0.5, -0.5)));
}
