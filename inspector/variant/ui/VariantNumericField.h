#pragma once

#include "inspector/rows/InspectorSliderRowRules.h"

#include <QLineEdit>
#include <functional>
#include <optional>

// The variant inspector's compact number entry: the value in the user's locale with at
// most three significant digits; a typed number reaches the caller unclamped, the arrow
// keys step within the range (Shift ×10, Alt ×0.1).
class VariantNumericField : public QLineEdit
{
    Q_OBJECT

public:
    VariantNumericField(std::optional<double> step, InspectorSliderRowRules::Range range, std::function<double()> read,
        std::function<void(double)> write, QWidget *parent = nullptr);

    [[nodiscard]] static QString format(double value, const QLocale &locale);
    // One arrow press from `value`: the step (else a two-hundredth of the range), limited to the range.
    [[nodiscard]] static double stepped(double value, std::optional<double> step, InspectorSliderRowRules::Range range,
        bool increment, bool shift, bool option);

    void refresh();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void commit();

    std::optional<double> m_step;
    InspectorSliderRowRules::Range m_range;
    std::function<double()> m_read;
    std::function<void(double)> m_write;
};
