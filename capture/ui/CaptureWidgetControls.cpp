/*
 * Paints and runs three controls that the capture panel feeds: a row of exclusive segments, a
 * slider that snaps to whole steps, and a gradient button with a spinner and a hover highlight.
 * State comes in through setSelection(), setIndex() and setPhase(); input goes back through
 * callbacks or the button's clicked signal. On the slider, sliderMoved() reports index changes
 * during a drag and the release handler commits. On the button, phase changes, hover changes and
 * animation ticks meet in applyPhase(), and paintEvent() then draws the blend that drawnLook()
 * computes.
 */
#include "capture/ui/CaptureWidgetControls.h"

#include "capture/ui/CaptureWidgetBlocks.h"
#include "capture/ui/CaptureWidgetPalette.h"
#include "ui/SymbolIcon.h"
#include "ui/UiServices.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QTimerEvent>
#include <QVariantAnimation>
#include <cmath>

// --- Segmented control ---

class CaptureWidgetSegmentedControl::SegmentButton : public QAbstractButton
{
public:
    SegmentButton(const CaptureWidgetSegment &segment, QWidget *parent)
        : QAbstractButton(parent)
        , m_symbol(segment.systemImage)
    {
        setText(segment.title);
        // Without focus, a click here leaves the keyboard where it was, so arrow keys and Space
        // still reach the panel's key handling.
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        captureWidgetSetFont(this, 13);
    }
    bool selected = false;
    [[nodiscard]] QSize sizeHint() const override
    {
        // 11 for the symbol, 5 for the gap and 8 of side room: a 40 px title asks for 64 px.
        return { fontMetrics().horizontalAdvance(text()) + 11 + 5 + 8, 22 };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const CaptureWidgetPalette colours = CaptureWidgetPalette::of(palette());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (selected) {
            QPainterPath shape;
            // Ends half a pixel short at the bottom, so the shadow, the same shape moved down by
            // 0.5 and painted first, shows as a thin edge below the fill.
            shape.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -0.5), 5, 5);
            painter.fillPath(shape.translated(0, 0.5), colours.selectedSegmentShadow());
            painter.fillPath(shape, colours.selectedSegmentFill());
        }
        const QColor ink
            = selected ? palette().color(QPalette::WindowText) : palette().color(QPalette::PlaceholderText);
        const int symbol = 11;
        const int textWidth = fontMetrics().horizontalAdvance(text());
        const int total = symbol + 5 + textWidth;
        // Symbol and title are centred as one block: in a 100 px button a 40 px title makes 56, so
        // the block starts at 22 and the text at 38. When the block is too wide, the clamp to 0
        // keeps the symbol in view and the title loses its end.
        const int left = std::max(0, (width() - total) / 2);
        const QIcon icon = SymbolIcon::icon(m_symbol, ink);
        if (!icon.isNull())
            icon.paint(&painter, QRect(left, (height() - symbol) / 2, symbol, symbol));
        painter.setPen(ink);
        painter.drawText(QRect(left + symbol + 5, 0, width() - left - symbol - 5, height()),
            Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    QString m_symbol;
};

CaptureWidgetSegmentedControl::CaptureWidgetSegmentedControl(
    std::vector<CaptureWidgetSegment> segments, QWidget *parent)
    : QWidget(parent)
    , m_segments(std::move(segments))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    // Reads the member, because the constructor's parameter has been moved from and is empty by
    // now.
    for (const CaptureWidgetSegment &segment : m_segments) {
        auto *button = new SegmentButton(segment, this);
        // The value is captured as a copy, and onSelect is looked up at the click, so it can be
        // assigned after construction. The highlight itself moves when setSelection() is called.
        connect(button, &QAbstractButton::clicked, this, [this, value = segment.value] {
            if (onSelect)
                onSelect(value);
        });
        row->addWidget(button, 1);
        m_buttons.push_back(button);
    }
    setSelection(std::nullopt);
}

void CaptureWidgetSegmentedControl::setSelection(const std::optional<QVariant> &selection)
{
    // Stored first, because selectedIndex() searches for m_selection.
    m_selection = selection;
    const auto chosen = selectedIndex();
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        auto *button = static_cast<SegmentButton *>(m_buttons[i]);
        button->selected = chosen && size_t(*chosen) == i;
        // Assistive technologies read the selected trait from the checked state.
        button->setCheckable(button->selected);
        // setChecked() has no effect on a button that is not checkable, so it has to follow
        // setCheckable().
        button->setChecked(button->selected);
        button->update();
    }
}

// Searches by QVariant equality and takes the first match, so of two segments with the same value
// the first would be highlighted. The panel uses int both for the segments and for the selection,
// which lets them compare directly.
std::optional<int> CaptureWidgetSegmentedControl::selectedIndex() const
{
    if (!m_selection)
        return std::nullopt;
    for (size_t i = 0; i < m_segments.size(); ++i) {
        if (m_segments[i].value == *m_selection)
            return int(i);
    }
    return std::nullopt;
}

void CaptureWidgetSegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(rect(), 7, 7);
    painter.fillPath(track, CaptureWidgetPalette::of(palette()).trackFill());
}

// --- Stepped slider ---

int CaptureWidgetStepSlider::indexFor(double value)
{
    // 2.49 gives 2 and 2.5 gives 3.
    return int(std::lround(value));
}

CaptureWidgetStepSlider::CaptureWidgetStepSlider(int stepCount, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto letter = [this](double points) {
        auto *label = new QLabel(QStringLiteral("A"), this);
        captureWidgetSetFont(label, points, QFont::Medium);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
        label->setPalette(palette);
        label->setAccessibleName(QString());
        return label;
    };
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("capture.stepSlider"));
    // Seven steps give 6 * 100, so raw positions run from 0 to 600 and index n sits at n * 100.
    m_slider->setRange(0, maximumFor(stepCount) * resolution);
    // Single step and page step are both one whole step, so a click on the track moves by exactly
    // one index.
    m_slider->setSingleStep(resolution);
    m_slider->setPageStep(resolution);
    m_slider->setFocusPolicy(Qt::NoFocus);
    row->addWidget(letter(10));
    row->addWidget(m_slider, 1);
    row->addWidget(letter(17));
    connect(m_slider, &QSlider::valueChanged, this, [this](int raw) { sliderMoved(raw); });
    // The handle can be let go between steps, say at 260 with index 3, and is then moved to 300.
    // The blocker keeps that correction out of sliderMoved(), which would commit a second time
    // because the slider no longer counts as down.
    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        const QSignalBlocker block(m_slider);
        m_slider->setValue(m_index * resolution);
        if (onCommit)
            onCommit(m_index);
    });
}

void CaptureWidgetStepSlider::setIndex(int index)
{
    m_index = index;
    // During a drag just the index is taken over; moving the handle would pull it away from the
    // pointer. The release handler snaps it to m_index later.
    if (m_slider->isSliderDown())
        return;
    // Silent, so that a value given by the panel does not come back as user input.
    const QSignalBlocker block(m_slider);
    m_slider->setValue(index * resolution);
}

void CaptureWidgetStepSlider::sliderMoved(int raw)
{
    // The index flips halfway between steps: raw 249 is still 2, raw 250 is 3.
    const int next = indexFor(double(raw) / resolution);
    if (next != m_index) {
        m_index = next;
        if (onIndexChanged)
            onIndexChanged(next);
    }
    if (m_slider->isSliderDown())
        return;
    // A click on the track or a key: the interaction ends with it.
    const QSignalBlocker block(m_slider);
    // m_index is read again rather than next, since onIndexChanged may have led to a setIndex()
    // call in between.
    m_slider->setValue(m_index * resolution);
    if (onCommit)
        onCommit(m_index);
}

// --- Capture button ---

CaptureWidgetCaptureButton::Look CaptureWidgetCaptureButton::look(Phase phase)
{
    const auto rgb = [](double r, double g, double b, double a = 1) {
        return QColor::fromRgbF(float(r), float(g), float(b), float(a));
    };
    const QColor gray(0x8e, 0x8e, 0x93), pink(0xff, 0x2d, 0x55), orange(0xff, 0x95, 0x00), green(0x34, 0xc7, 0x59),
        mint(0x00, 0xc7, 0xbe);
    const auto faded = [](QColor c, double a) {
        c.setAlphaF(float(a));
        return c;
    };
    // Depends on nothing but the phase, so drawnLook() can fetch two looks to blend and the panel
    // can read the text without a button.
    switch (phase) {
    case Phase::ready:
        return { QStringLiteral("camera"), tr("Capture"), rgb(0.30, 0.56, 0.99), rgb(0.17, 0.44, 0.94), false,
            rgb(0.20, 0.45, 1.00, 0.35), 1.0, 0.18 };
    case Phase::unavailable:
        return { QStringLiteral("camera"), tr("Capture"), faded(gray, 0.75), faded(gray, 0.60), false,
            QColor(Qt::transparent), 0.85, 0.08 };
    case Phase::capturing:
        return { QString(), tr("Capturing..."), pink, orange, true, faded(orange, 0.45), 1.0, 0.18 };
    case Phase::added:
        break;
    }
    return { QStringLiteral("checkmark"), tr("Added"), faded(green, 0.95), mint, true, faded(green, 0.40), 1.0, 0.18 };
}

CaptureWidgetCaptureButton::CaptureWidgetCaptureButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    captureWidgetSetFont(this, 14, QFont::DemiBold);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(0, 3);
    // The button owns the effect from here on. applyPhase() casts graphicsEffect() back to a drop
    // shadow, so another kind of effect here needs a change there too.
    setGraphicsEffect(shadow);
    // The springs of the phase (0.25 s, damping 0.75) and of the hover (0.18 s, 0.82) as
    // eased runs of their response time.
    const auto blend = [this](int milliseconds) {
        auto *animation = new QVariantAnimation(this);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->setDuration(milliseconds);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        // Connected after the values are set, and no run is started in the constructor, so
        // applyPhase() cannot be called before both animation pointers exist.
        connect(animation, &QVariantAnimation::valueChanged, this, [this] { applyPhase(); });
        return animation;
    };
    m_phaseBlend = blend(250);
    m_hoverBlend = blend(180);
    // Puts text, enabled state, cursor and shadow in line with the initial phase, unavailable.
    // setPhase() would skip that phase as no change.
    applyPhase();
}

QSize CaptureWidgetCaptureButton::sizeHint() const
{
    // 42 high: paintEvent() centres the 34 high body in it, which leaves 4 above and below for the
    // hover enlargement.
    return { 200, buttonHeight + 8 };
}

void CaptureWidgetCaptureButton::setPhase(Phase phase)
{
    // The panel passes the phase on every refresh. Without this test a repeat would restart the
    // blend with the previous phase equal to the current one.
    if (m_phase == phase)
        return;
    m_previousPhase = m_phase;
    m_phase = phase;
    m_phaseBlend->stop();
    // With reduced motion the run stays stopped, and drawnLook() then returns the new look
    // straight away.
    if (!UiServices::isMotionReduced())
        m_phaseBlend->start();
    applyPhase();
}

CaptureWidgetCaptureButton::Look CaptureWidgetCaptureButton::drawnLook() const
{
    // Symbol, text and gradient direction switch at once; colours and opacities are blended.
    // Halfway from unavailable to ready the label opacity is 0.85 + 0.15 * 0.5 = 0.925.
    Look current = look(m_phase);
    if (m_phaseBlend->state() != QAbstractAnimation::Running)
        return current;
    const Look before = look(m_previousPhase);
    const double t = m_phaseBlend->currentValue().toDouble();
    const auto mix = [t](const QColor &a, const QColor &b) {
        return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
            float(a.greenF() + (b.greenF() - a.greenF()) * t), float(a.blueF() + (b.blueF() - a.blueF()) * t),
            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
    };
    current.gradientStart = mix(before.gradientStart, current.gradientStart);
    current.gradientEnd = mix(before.gradientEnd, current.gradientEnd);
    current.shadow = mix(before.shadow, current.shadow);
    current.labelOpacity = before.labelOpacity + (current.labelOpacity - before.labelOpacity) * t;
    current.borderOpacity = before.borderOpacity + (current.borderOpacity - before.borderOpacity) * t;
    return current;
}

void CaptureWidgetCaptureButton::applyPhase()
{
    if (hoverHighlight() != m_highlightShown) {
        // Recorded before the run starts: its ticks call this method again and must find the
        // change already dealt with, or each would restart the run.
        m_highlightShown = hoverHighlight();
        m_hoverBlend->stop();
        if (!UiServices::isMotionReduced())
            m_hoverBlend->start();
    }
    const Look current = drawnLook();
    setText(look(m_phase).text);
    // Only a ready button takes clicks and shows the pointing hand.
    setEnabled(m_phase == Phase::ready);
    setCursor(m_phase == Phase::ready ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The timer id doubles as the running flag, 0 meaning none, so the repeated calls from
    // animation ticks do not start a second timer.
    if (m_phase == Phase::capturing && !m_spinnerTimer)
        m_spinnerTimer = startTimer(80);
    else if (m_phase != Phase::capturing && m_spinnerTimer) {
        killTimer(m_spinnerTimer);
        m_spinnerTimer = 0;
    }
    if (auto *shadow = static_cast<QGraphicsDropShadowEffect *>(graphicsEffect())) {
        shadow->setColor(current.shadow);
        // As the highlight comes in, the blur grows from 7 to 11; a share of 0.5 gives 9.
        shadow->setBlurRadius(7 + (shadowBlur() - 7) * hoverShare());
    }
    update();
}

double CaptureWidgetCaptureButton::hoverShare() const
{
    // How far the drawn highlight has come towards the one wanted now.
    const double wanted = hoverHighlight() ? 1 : 0;
    if (m_hoverBlend->state() != QAbstractAnimation::Running)
        return wanted;
    const double t = m_hoverBlend->currentValue().toDouble();
    // The run counts from 0 to 1 in both directions, so it is mirrored when the highlight is going
    // away: t = 0.25 then gives 0.75.
    return wanted ? t : 1 - t;
}

void CaptureWidgetCaptureButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    applyPhase();
}

void CaptureWidgetCaptureButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    applyPhase();
}

void CaptureWidgetCaptureButton::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_spinnerTimer)
        return QAbstractButton::timerEvent(event);
    // Twelve ticks of 30 degrees at 80 ms make one turn in 960 ms; after 330 the angle returns to
    // 0.
    m_spinnerAngle = (m_spinnerAngle + 30) % 360;
    update();
}

void CaptureWidgetCaptureButton::paintEvent(QPaintEvent *)
{
    const Look current = drawnLook();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF body(0, (height() - buttonHeight) / 2.0, width(), buttonHeight);
    if (const double drawnScale = 1.0 + (scale() - 1.0) * hoverShare(); drawnScale != 1.0) {
        // Scales about the body's centre rather than the widget's corner, and before anything is
        // drawn, so fill, border and label grow together.
        const QPointF centre = body.center();
        painter.translate(centre);
        painter.scale(drawnScale, drawnScale);
        painter.translate(-centre);
    }
    QPainterPath shape;
    shape.addRoundedRect(body, 9, 9);
    QLinearGradient gradient(
        current.horizontal ? body.topLeft() : body.topLeft(), current.horizontal ? body.topRight() : body.bottomLeft());
    gradient.setColorAt(0, current.gradientStart);
    gradient.setColorAt(1, current.gradientEnd);
    painter.fillPath(shape, gradient);
    painter.setPen(QPen(CaptureWidgetPalette::white(current.borderOpacity), 1));
    QPainterPath inner;
    // The half-pixel inset keeps the 1 px line inside the body, and the radius shrinks with it
    // from 9 to 8.5 so the curves stay parallel.
    inner.addRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), 8.5, 8.5);
    painter.drawPath(inner);

    const QColor ink = CaptureWidgetPalette::white(current.labelOpacity);
    const int mark = 15;
    const int textWidth = fontMetrics().horizontalAdvance(current.text);
    // A 50 px text makes a block of 15 + 7 + 50 = 72, which starts 36 left of the centre.
    const double left = body.center().x() - (mark + 7 + textWidth) / 2.0;
    const QRectF markRect(left, body.center().y() - mark / 2.0, mark, mark);
    if (current.symbol.isEmpty()) {
        painter.save();
        painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
        // drawArc() takes sixteenths of a degree, counted counter-clockwise. The negated start
        // makes the arc travel clockwise as the angle grows, and a span of 270 leaves a quarter
        // open.
        painter.drawArc(markRect.adjusted(2, 2, -2, -2), -m_spinnerAngle * 16, 270 * 16);
        painter.restore();
    } else {
        const QIcon icon = SymbolIcon::icon(current.symbol, ink);
        if (!icon.isNull())
            icon.paint(&painter, markRect.toRect());
    }
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(QRectF(markRect.right() + 7, body.top(), textWidth + 2, body.height()),
        Qt::AlignVCenter | Qt::AlignLeft, current.text);
}
