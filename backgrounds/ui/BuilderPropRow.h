#pragma once

#include "backgrounds/DynamicBackgroundDesign.h"
#include "platform/Cancellable.h"

#include <QWidget>
#include <memory>

class DynamicBackgroundBuilderModel;
class QLabel;
class QSlider;

// One numeric property of the builder's draft: its label, its value as text and a slider
// over its range in its steps.
class BuilderPropRow : public QWidget
{
    Q_OBJECT

public:
    BuilderPropRow(std::shared_ptr<DynamicBackgroundBuilderModel> model, DynamicBackgroundDesign::PropSpec prop,
        QWidget *parent = nullptr);

    [[nodiscard]] QSlider *slider() const { return m_slider; }
    [[nodiscard]] QLabel *valueLabel() const { return m_value; }
    // The slider's position for a value and back; positions count steps from the lower end.
    [[nodiscard]] static int position(const DynamicBackgroundDesign::PropSpec &prop, double value);
    [[nodiscard]] static double value(const DynamicBackgroundDesign::PropSpec &prop, int position);

private:
    void display(double value);

    std::shared_ptr<DynamicBackgroundBuilderModel> m_model;
    const DynamicBackgroundDesign::PropSpec m_prop;
    QLabel *m_value;
    QSlider *m_slider;
    Cancellable m_observer;
    bool m_updating = false;
};
