#pragma once

#include <QWidget>
#include <functional>

class VXInspectorSliderRow;

// Moves one callout from the area it magnifies, as the screen is seen on the artboard:
// "Position X" then "Position Y", each snapping to -0.5, 0 and 0.5 while dragged. The
// caller reads and writes the normalised offset (merged moves with an undo coordinator).
class CalloutPositionControls : public QWidget
{
    Q_OBJECT

public:
    CalloutPositionControls(std::function<double(int axis)> read, std::function<void(int axis, double value)> write,
        QWidget *parent = nullptr);

    [[nodiscard]] VXInspectorSliderRow *row(int axis) const { return m_rows[axis]; }
    void refresh();

private:
    VXInspectorSliderRow *m_rows[2] {};
};
