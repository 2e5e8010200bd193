/*
 * Builds two slider rows, one per axis, that hold no offset of their own: each reads and writes
 * through the caller's functions with its axis number. Call refresh after the offset changes
 * elsewhere.
 */
#include "inspector/callouts/ui/CalloutPositionControls.h"

#include "inspector/rows/ui/VXInspectorSliderRow.h"

#include <QVBoxLayout>

CalloutPositionControls::CalloutPositionControls(
    std::function<double(int axis)> read, std::function<void(int axis, double value)> write, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const struct {
        const char *title;
        const char *help;
        const char *name;
    } axes[] = {
        { "Position X", "Moves the callout left or right from the area it magnifies.", "inspector.calloutPositionX" },
        { "Position Y", "Moves the callout up or down from the area it magnifies.", "inspector.calloutPositionY" },
    };
    for (int axis = 0; axis < 2; ++axis) {
        VXInspectorSliderRow::Config config;
        config.title = tr(axes[axis].title);
        config.range = { -0.5, 0.5 };
        config.arrowStep = 0.005;
        config.dragSnap = 0.5;
        config.snapTolerance = 0.01;
        config.placeholder = QStringLiteral("0.000");
        config.fractionDigits = 3;
        config.fieldWidth = 80;
        RichTipContent help;
        help.title = tr(axes[axis].help);
        config.tip = help;
        // The functions and the axis are captured by value, since the row outlives both the
        // constructor's parameters and the loop variable.
        auto *row = new VXInspectorSliderRow(
            config, [read, axis] { return read(axis); }, [write, axis](double value) { write(axis, value); });
        row->setObjectName(QLatin1String(axes[axis].name));
        // Adding the row to this widget's layout makes the widget its parent, which deletes it;
        // m_rows only points to it.
        column->addWidget(row);
        m_rows[axis] = row;
    }
}

void CalloutPositionControls::refresh()
{
    for (auto *row : m_rows)
        row->refresh();
}
