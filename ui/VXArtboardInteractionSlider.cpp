/*
 * Maps a knob with integer positions from 0 to 10000 onto a continuous value and passes drags and
 * arrow keys to m_core, which holds the value being scrubbed. After a scrub, a nudge or an outside
 * change the knob is placed again from the core's value, so it shows what the core settled on
 * rather than the raw mouse position.
 */
#include "ui/VXArtboardInteractionSlider.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <cmath>

namespace {
InteractionSliderCore::Modifiers modifiersOf(Qt::KeyboardModifiers modifiers)
{
    return { modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::AltModifier) };
}
} // namespace

VXArtboardInteractionSlider::VXArtboardInteractionSlider(InteractionSliderCore::Configuration configuration,
    std::function<double()> read, std::function<void(double)> write, std::shared_ptr<Scheduler> scheduler,
    QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
    , m_configuration(configuration)
    , m_core(configuration, std::move(read), std::move(write), std::move(scheduler))
{
    setRange(0, ticks);
    setFocusPolicy(Qt::ClickFocus);
    showScrubbingValue();
    connect(this, &QSlider::sliderPressed, this, [this] {
        m_core.beginEditing();
        if (m_onEditingChanged)
            m_onEditingChanged(true);
    });
    connect(this, &QSlider::sliderReleased, this, [this] {
        m_core.endEditing(modifiersOf(QGuiApplication::queryKeyboardModifiers()));
        if (m_onEditingChanged)
            m_onEditingChanged(false);
    });
    connect(this, &QSlider::valueChanged, this, [this](int position) {
        // setValue emits valueChanged before it returns. Without this flag, showScrubbingValue
        // would feed its own rounded position back into the core as a new scrub.
        if (m_settingPosition)
            return;
        m_core.scrub(valueForPosition(position), modifiersOf(QGuiApplication::queryKeyboardModifiers()));
        showScrubbingValue();
    });
}

void VXArtboardInteractionSlider::boundValueChanged()
{
    m_core.boundValueChanged();
    showScrubbingValue();
}

void VXArtboardInteractionSlider::keyPressEvent(QKeyEvent *event)
{
    int direction = 0;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right:
        direction = 1;
        break;
    case Qt::Key_Down:
    case Qt::Key_Left:
        direction = -1;
        break;
    default:
        // Keys such as Home and Page Up keep QSlider's own handling and reach the core through
        // valueChanged.
        QSlider::keyPressEvent(event);
        return;
    }
    m_core.nudge(direction, modifiersOf(event->modifiers()));
    showScrubbingValue();
    event->accept();
}

double VXArtboardInteractionSlider::valueForPosition(int position) const
{
    // In a range of -1 to 1, position 7500 gives -1 + 2 * 7500 / 10000 = 0.5.
    return m_configuration.lower + (m_configuration.upper - m_configuration.lower) * position / ticks;
}

int VXArtboardInteractionSlider::positionForValue(double value) const
{
    const double span = m_configuration.upper - m_configuration.lower;
    // An empty or inverted range parks the knob at 0 instead of dividing by zero.
    return span > 0 ? int(std::lround((value - m_configuration.lower) / span * ticks)) : 0;
}

void VXArtboardInteractionSlider::showScrubbingValue()
{
    m_settingPosition = true;
    setValue(positionForValue(m_core.scrubbingValue()));
    m_settingPosition = false;
}
