#pragma once

#include "ui/InteractionSliderCore.h"

#include <QSlider>
#include <functional>
#include <memory>

class Scheduler;

// The inspectors' slider for continuous artboard properties: snapping, arrow-key steps
// (Shift ×10, Alt ×0.1) and writes to the document throttled to one per 40 ms while
// dragging. It has no layout of its own.
class VXArtboardInteractionSlider : public QSlider
{
    Q_OBJECT

public:
    VXArtboardInteractionSlider(InteractionSliderCore::Configuration configuration, std::function<double()> read,
        std::function<void(double)> write, std::shared_ptr<Scheduler> scheduler, QWidget *parent = nullptr);

    [[nodiscard]] InteractionSliderCore &core() { return m_core; }
    // Told true when a drag begins and false when it ends.
    void setOnEditingChanged(std::function<void(bool)> handler) { m_onEditingChanged = std::move(handler); }
    // The bound value changed from outside: the knob follows, nothing is written back.
    void boundValueChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    static constexpr int ticks = 10000;
    [[nodiscard]] double valueForPosition(int position) const;
    [[nodiscard]] int positionForValue(double value) const;
    void showScrubbingValue();

    InteractionSliderCore::Configuration m_configuration;
    InteractionSliderCore m_core;
    std::function<void(bool)> m_onEditingChanged;
    bool m_settingPosition = false;
};
