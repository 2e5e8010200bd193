/*
 * Maps a slider's whole-number positions to a double property and keeps both in step with the
 * draft. A drag runs through value() into the model's setProp, and the model's "draft"
 * notification comes back through display(), which rewrites the text and the slider.
 */
#include "backgrounds/ui/BuilderPropRow.h"

#include "backgrounds/DynamicBackgroundBuilderModel.h"
#include "backgrounds/DynamicBackgroundRowValues.h"
#include "backgrounds/ui/PickerStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace {

// A step of zero or less counts as 0.01, because position() divides by it.
double stepOf(const DynamicBackgroundDesign::PropSpec &prop)
{
    return prop.step > 0 ? prop.step : 0.01;
}

} // namespace

int BuilderPropRow::position(const DynamicBackgroundDesign::PropSpec &prop, double value)
{
    // Clamps first, then rounds to the nearest step: with a range of 0 to 1 and steps of 0.25, 0.6
    // gives 2.4 and so position 2, which value() turns back into 0.5.
    return int(std::lround((std::clamp(value, prop.range.lower, prop.range.upper) - prop.range.lower) / stepOf(prop)));
}

double BuilderPropRow::value(const DynamicBackgroundDesign::PropSpec &prop, int position)
{
    // The last step can overshoot when the range is no whole number of steps: 0 to 1 in steps of
    // 0.35 has 3 as its top position, and 1.05 is cut to 1.
    return std::min(prop.range.lower + position * stepOf(prop), prop.range.upper);
}

BuilderPropRow::BuilderPropRow(
    std::shared_ptr<DynamicBackgroundBuilderModel> model, DynamicBackgroundDesign::PropSpec prop, QWidget *parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_prop(std::move(prop))
    , m_value(PickerStyle::label(QString(), PickerStyle::TextStyle::caption))
    , m_slider(new QSlider(Qt::Horizontal))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *top = new QHBoxLayout;
    top->addWidget(PickerStyle::label(m_prop.label, PickerStyle::TextStyle::subheadline, false, false));
    top->addStretch(1);
    QFont digits = m_value->font();
    digits.setStyleHint(QFont::Monospace);
    m_value->setFont(digits);
    top->addWidget(m_value);
    layout->addLayout(top);
    m_slider->setRange(0, position(m_prop, m_prop.range.upper));
    m_slider->setAccessibleName(m_prop.label);
    layout->addWidget(m_slider);
    connect(m_slider, &QSlider::valueChanged, this, [this](int at) {
        if (!m_updating)
            m_model->setProp(m_prop, value(m_prop, at));
    });
    display(DynamicBackgroundRowValues::propValue(*m_model, m_prop));
    m_observer = m_model->registrar().observe({ "draft" }, [this](ObservationKey, ObservationRegistrar::Phase phase) {
        if (phase == ObservationRegistrar::Phase::DidSet)
            display(DynamicBackgroundRowValues::propValue(*m_model, m_prop));
    });
}

void BuilderPropRow::display(double current)
{
    m_value->setText(DynamicBackgroundRowValues::valueText(m_prop, current));
    // setValue emits valueChanged at once. Without the flag, merely showing a value that lies
    // between two steps would write the rounded one into the draft.
    m_updating = true;
    m_slider->setValue(position(m_prop, current));
    m_updating = false;
}
