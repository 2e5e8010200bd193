#pragma once

#include "inspector/rows/InspectorSliderRowRules.h"
#include "inspector/rows/ui/InspectorRowHeading.h"
#include "ui/RichTipContent.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class VXArtboardInteractionSlider;

// The labelled numeric row of the inspectors: symbol, title, a small number field with
// its unit, and the interaction slider under them. It owns no value: it reads and writes
// the caller's, and tells the caller when a slider drag begins and ends.
class VXInspectorSliderRow : public QWidget
{
    Q_OBJECT

public:
    struct Config {
        QString title {};
        QString icon {};
        QString unit {};
        InspectorSliderRowRules::Range range {};
        std::optional<double> arrowStep {};
        std::optional<double> dragSnap {};
        // How near a snap point a drag lands on it; absent: half the snap increment.
        std::optional<double> snapTolerance {};
        std::optional<double> shiftSnap {};
        std::optional<double> shiftOptionSnap {};
        // A fixed number of fraction digits; absent: at most one.
        std::optional<int> fractionDigits {};
        // At most this many significant digits; takes the place of the fraction digits.
        std::optional<int> significantDigits {};
        // While the slider is dragged the field shows the value as a whole number.
        bool roundWhileScrubbing = false;
        // A typed value is held to the range before it is written.
        bool clampTyped = false;
        QString placeholder {};
        // The tip of the row's title, and whether an info glyph after the title carries it.
        std::optional<RichTipContent> tip {};
        int fieldWidth = 60;
        InspectorTipForm tipForm = InspectorTipForm::hover;
    };

    VXInspectorSliderRow(Config config, std::function<double()> read, std::function<void(double)> write,
        std::function<void(bool)> onEditingChanged = {}, QWidget *parent = nullptr);

    // The value changed from outside: field and knob follow, nothing is written.
    void refresh();

    [[nodiscard]] QLineEdit *valueField() const { return m_field; }
    [[nodiscard]] VXArtboardInteractionSlider *slider() const { return m_slider; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void commitTyped();
    [[nodiscard]] QString shownText() const;

    Config m_config;
    std::function<double()> m_read;
    std::function<void(double)> m_write;
    QLineEdit *m_field;
    VXArtboardInteractionSlider *m_slider;
    bool m_scrubbing = false;
};
