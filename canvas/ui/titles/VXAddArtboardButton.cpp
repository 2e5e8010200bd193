/*
 * Paints the button itself from three flags and two angles. setState() stores the flags and runs
 * the animations; each animation step writes its angle and asks for a repaint, and paintEvent()
 * draws what the flags and angles hold at that moment. sizeHint() and paintEvent() build the
 * capsule from the same widths, so a change to one needs the same change in the other.
 */
#include "canvas/ui/titles/VXAddArtboardButton.h"

#include "canvas/VXShortcutCatalog.h"
#include "canvas/chooser/ArtboardChooserMotion.h"
#include "ui/RichTipModifier.h"
#include "ui/UiServices.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

constexpr int addButtonIcon = 51;

} // namespace

VXAddArtboardButton::VXAddArtboardButton(QWidget *parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("studio.addArtboardButton"));
    setAutoRaise(true);
    setAccessibleName(tr("Add Artboard"));
    m_turn = new QVariantAnimation(this);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toDouble();
        update();
    });
    m_spinner = new QVariantAnimation(this);
    m_spinner->setStartValue(0.0);
    m_spinner->setEndValue(360.0);
    m_spinner->setDuration(900);
    m_spinner->setLoopCount(-1);
    connect(m_spinner, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_spin = value.toDouble();
        update();
    });
    const QKeySequence shortcut = keyboardShortcut(VXShortcutCatalog::newArtboard);
    // Only the first key combination of the sequence is shown; an empty sequence is tested first
    // because it has no element 0.
    RichTipModifier::attach(this,
        RichTipContent { tr("Add Artboard"), tr("Choose an artboard format."), std::nullopt,
            shortcut.isEmpty() ? std::optional<QKeyCombination>() : std::optional<QKeyCombination>(shortcut[0]) });
    refreshTip();
}

// The enabled state is settled before the early return because it can differ even when the three
// flags do not. The expression can turn the button off but not on.
void VXAddArtboardButton::setState(bool isAddingArtboard, bool isCanvasEmpty, bool isChooserOpen)
{
    // The owner enables the button anew before each call.
    setEnabled(isEnabled() && !isAddingArtboard);
    // Every refresh of the studio calls this; laying out and painting the sidebar again
    // for a state it already shows cost a frame's share of a loading document's batch.
    const bool changed
        = !m_stateSet || isAddingArtboard != m_adding || isCanvasEmpty != m_empty || isChooserOpen != m_chooserOpen;
    if (!changed)
        return;
    // Without m_stateSet a first call with all three flags false would match the defaults and be
    // skipped.
    m_stateSet = true;
    const bool turn = isChooserOpen != m_chooserOpen;
    m_adding = isAddingArtboard;
    m_empty = isCanvasEmpty;
    m_chooserOpen = isChooserOpen;
    setAccessibleName(isChooserOpen ? tr("Close") : tr("Add Artboard"));
    setText(isCanvasEmpty ? tr("Add Artboard") : QString());
    if (isAddingArtboard && m_spinner->state() != QAbstractAnimation::Running)
        m_spinner->start();
    else if (!isAddingArtboard)
        m_spinner->stop();
    if (turn) {
        const double target = isChooserOpen ? 45 : 0;
        m_turn->stop();
        if (UiServices::isMotionReduced()) {
            m_angle = target;
        } else {
            const auto &motion = ArtboardChooserMotion::page(false);
            m_turn->setEasingCurve(motion.curve);
            m_turn->setDuration(int(motion.duration.count()));
            // Starting from the current angle lets a turn reverse midway without a jump: closed at
            // 30 degrees, it runs from 30 back to 0.
            m_turn->setStartValue(m_angle);
            m_turn->setEndValue(target);
            m_turn->start();
        }
    }
    refreshTip();
    // sizeHint() depends on m_empty, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void VXAddArtboardButton::finishAnimations()
{
    // Jumping to the end sends the final value through valueChanged, so m_angle is at its target
    // on return. The spinner loops without end and is left alone.
    if (m_turn->state() == QAbstractAnimation::Running)
        m_turn->setCurrentTime(m_turn->duration());
}

void VXAddArtboardButton::refreshTip()
{
    if (auto *tip = RichTipModifier::find(this))
        tip->setEnabled(!m_adding && !m_chooserOpen);
}

QSize VXAddArtboardButton::sizeHint() const
{
    if (!m_empty)
        return { addButtonIcon, addButtonIcon };
    QFont medium = font();
    medium.setWeight(QFont::Medium);
    // 51 + 8 + 16 gives 75 plus the text's width, measured in the same medium weight that is
    // painted.
    return { addButtonIcon + 8 + QFontMetrics(medium).horizontalAdvance(tr("Add Artboard")) + 16, addButtonIcon };
}

void VXAddArtboardButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    // The glass as a flat fill with a hairline.
    QColor glass = palette().color(QPalette::Base);
    glass.setAlphaF(underMouse() && isEnabled() ? 0.95f : 0.85f);
    painter.fillPath(capsule, glass);
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlphaF(0.12f);
    painter.strokePath(capsule, QPen(edge, 1));

    QColor ink = palette().color(QPalette::WindowText);
    if (!isEnabled())
        ink.setAlphaF(0.45f);
    // Centred in the icon's square, not the widget, so the icon stays at x 25.5 when the capsule
    // widens.
    const QPointF centre(addButtonIcon / 2.0, height() / 2.0);
    if (m_adding) {
        painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise, hence the minus for a
        // clockwise spin; 270 degrees leaves a quarter open.
        painter.drawArc(QRectF(centre.x() - 8, centre.y() - 8, 16, 16), int(-m_spin * 16), 270 * 16);
    } else {
        painter.save();
        painter.translate(centre);
        painter.rotate(m_angle);
        painter.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(-8, 0), QPointF(8, 0));
        painter.drawLine(QPointF(0, -8), QPointF(0, 8));
        painter.restore();
    }
    if (m_empty) {
        QFont medium = font();
        medium.setWeight(QFont::Medium);
        painter.setFont(medium);
        painter.setPen(ink);
        // Beside the icon's frame, 8 apart, with 16 after it.
        painter.drawText(QRectF(addButtonIcon + 8, 0, width() - addButtonIcon - 8 - 16, height()),
            Qt::AlignLeft | Qt::AlignVCenter, tr("Add Artboard"));
    }
}
