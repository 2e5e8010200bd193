/*
 * Keeps a number field and a slider in step over one value reached through the read and write
 * functions. Typed text, arrow keys in the field and slider drags all go through the same write
 * function. The field's modified flag marks text not yet committed, and decides whether a refresh
 * may replace it and whether a commit writes at all.
 */
#include "inspector/rows/ui/VXInspectorSliderRow.h"

#include "inspector/rows/ui/InspectorRowHeading.h"
#include "ui/MeasuredLabel.h"
#include "ui/UiServices.h"
#include "ui/VXArtboardInteractionSlider.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

VXInspectorSliderRow::VXInspectorSliderRow(Config config, std::function<double()> read,
    std::function<void(double)> write, std::function<void(bool)> onEditingChanged, QWidget *parent)
    : QWidget(parent)
    , m_config(std::move(config))
    , m_read(std::move(read))
    , m_write(std::move(write))
    , m_field(new QLineEdit(this))
{
    InteractionSliderCore::Configuration slider;
    slider.lower = m_config.range.lower;
    slider.upper = m_config.range.upper;
    slider.snapIncrement = m_config.dragSnap;
    // With a drag snap of 10 and no tolerance given, the tolerance is 5, half the gap between snap
    // points; without a drag snap it is 0.
    slider.snapTolerance = m_config.snapTolerance.value_or(m_config.dragSnap ? *m_config.dragSnap / 2 : 0);
    slider.arrowStep = m_config.arrowStep;
    slider.shiftSnapIncrement = m_config.shiftSnap;
    slider.shiftOptionSnapIncrement = m_config.shiftOptionSnap;
    m_slider = new VXArtboardInteractionSlider(slider, m_read, m_write, UiServices::currentScheduler(), this);
    m_slider->setOrientation(Qt::Horizontal);
    // The flag changes before the caller is told, so a refresh made from the callback already
    // shows the right form of the value.
    m_slider->setOnEditingChanged([this, report = std::move(onEditingChanged)](bool editing) {
        m_scrubbing = editing;
        if (report)
            report(editing);
        // The final value was written before the drag ended: shown exactly now.
        if (!editing && m_config.roundWhileScrubbing)
            refresh();
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *line = new QHBoxLayout;
    addInspectorRowHeading(line, m_config.icon, m_config.title, m_config.tip, m_config.tipForm);
    line->addStretch(1);
    m_field->setPlaceholderText(m_config.placeholder.isEmpty() ? QStringLiteral("0") : m_config.placeholder);
    m_field->setFixedWidth(m_config.fieldWidth);
    m_field->installEventFilter(this);
    // Fires on Return and again when focus leaves; the modified flag keeps the second from writing
    // anew.
    connect(m_field, &QLineEdit::editingFinished, this, &VXInspectorSliderRow::commitTyped);
    line->addWidget(m_field);
    line->addSpacing(6);
    auto *unit = new MeasuredLabel(m_config.unit, this);
    unit->setForegroundRole(QPalette::PlaceholderText);
    line->addWidget(unit);
    column->addLayout(line);
    column->addWidget(m_slider);
    // Comes last because it needs both the field and the slider.
    refresh();
}

QString VXInspectorSliderRow::shownText() const
{
    double value = m_read();
    if (m_scrubbing && m_config.roundWhileScrubbing)
        value = InspectorSliderRowRules::scrubbingShown(value);
    // Tested first, so significant digits win when both settings are present.
    if (m_config.significantDigits)
        return InspectorSliderRowRules::formattedSignificant(value, *m_config.significantDigits);
    if (m_config.fractionDigits)
        return InspectorSliderRowRules::formattedFixed(value, *m_config.fractionDigits);
    return InspectorSliderRowRules::formatted(value);
}

void VXInspectorSliderRow::refresh()
{
    // Uncommitted typing in a focused field survives; setText clears the modified flag, so
    // refreshed text never counts as typed.
    if (!m_field->hasFocus() || !m_field->isModified())
        m_field->setText(shownText());
    m_slider->boundValueChanged();
}

void VXInspectorSliderRow::commitTyped()
{
    // Leaving an untouched field must not write its rounded text back: 12.34 shown as 12.3 would
    // become 12.3.
    if (!m_field->isModified())
        return;
    // Cleared before writing, so the refresh below replaces the text even in a focused field. Text
    // that does not parse thus gives way to the current value.
    m_field->setModified(false);
    if (const auto typed = InspectorSliderRowRules::parsed(m_field->text()))
        m_write(m_config.clampTyped ? std::clamp(*typed, m_config.range.lower, m_config.range.upper) : *typed);
    refresh();
}

bool VXInspectorSliderRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (const int direction = InspectorSliderRowRules::arrowDirection(key->key()); direction != 0) {
            const bool shift = key->modifiers().testFlag(Qt::ShiftModifier);
            const bool option = key->modifiers().testFlag(Qt::AltModifier);
            // Steps from the stored value, not from the text, so uncommitted typing is dropped.
            m_write(InspectorSliderRowRules::stepped(
                m_read(), m_config.range, m_config.arrowStep, direction, shift, option));
            m_field->setModified(false);
            refresh();
            // Consumes the key, so the field does not handle it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
