#pragma once

#include "capture/ModifiedCaptureWidgetContentView.h"

#include <QAbstractButton>
#include <QColor>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QSlider;
class QVariantAnimation;

// The capture panel's own controls in its compact look: a segmented control, a stepped
// slider and the large capture button. None changes what it shows by itself: the panel
// gives the selection, the index and the phase.

struct CaptureWidgetSegment {
    QVariant value;
    QString title;
    QString systemImage;
};

class CaptureWidgetSegmentedControl : public QWidget
{
public:
    explicit CaptureWidgetSegmentedControl(std::vector<CaptureWidgetSegment> segments, QWidget *parent = nullptr);
    // None, or a value no segment has: every segment is shown unselected.
    void setSelection(const std::optional<QVariant> &selection);
    [[nodiscard]] std::optional<int> selectedIndex() const;
    // Also when the segment is already the selected one.
    std::function<void(const QVariant &value)> onSelect;
    [[nodiscard]] QAbstractButton *segmentButton(int index) const { return m_buttons.at(size_t(index)); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    class SegmentButton;
    std::vector<CaptureWidgetSegment> m_segments;
    std::vector<QAbstractButton *> m_buttons;
    std::optional<QVariant> m_selection;
};

// The platform slider between a small and a large "A", in whole steps; the index follows
// the drag, the commit comes once per finished interaction.
class CaptureWidgetStepSlider : public QWidget
{
public:
    explicit CaptureWidgetStepSlider(int stepCount, QWidget *parent = nullptr);
    void setIndex(int index);
    [[nodiscard]] int index() const { return m_index; }
    std::function<void(int index)> onIndexChanged;
    std::function<void(int index)> onCommit;
    [[nodiscard]] QSlider *slider() const { return m_slider; }
    // The slider's top end: at least 1, so a single step still offers two positions.
    [[nodiscard]] static int maximumFor(int stepCount) { return std::max(stepCount - 1, 1); }
    // A slider position to an index: the nearest whole number, halves away from zero.
    [[nodiscard]] static int indexFor(double value);
    // The slider runs in hundredths of a step so the drag is smooth between steps.
    static constexpr int resolution = 100;

private:
    void sliderMoved(int raw);
    QSlider *m_slider = nullptr;
    int m_index = 0;
};

class CaptureWidgetCaptureButton : public QAbstractButton
{
public:
    using Phase = ModifiedCaptureWidgetContentView::CapturePhase;
    struct Look {
        QString symbol; // empty: the spinner
        QString text;
        QColor gradientStart;
        QColor gradientEnd;
        bool horizontal;
        QColor shadow;
        double labelOpacity;
        double borderOpacity;
    };
    [[nodiscard]] static Look look(Phase phase);

    explicit CaptureWidgetCaptureButton(QWidget *parent = nullptr);
    void setPhase(Phase phase);
    [[nodiscard]] Phase phase() const { return m_phase; }
    // On while the pointer rests on the button in phase ready.
    [[nodiscard]] bool hoverHighlight() const { return m_hovered && m_phase == Phase::ready; }
    [[nodiscard]] double shadowBlur() const { return hoverHighlight() ? 11 : 7; }
    [[nodiscard]] double scale() const { return hoverHighlight() ? 1.01 : 1.0; }
    [[nodiscard]] QSize sizeHint() const override;
    static constexpr int buttonHeight = 34;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void applyPhase();
    // The look being drawn: the previous phase's blended into the current one's, and the
    // hover highlight's share, each following its own spring.
    [[nodiscard]] Look drawnLook() const;
    [[nodiscard]] double hoverShare() const;
    Phase m_phase = Phase::unavailable;
    Phase m_previousPhase = Phase::unavailable;
    QVariantAnimation *m_phaseBlend = nullptr;
    QVariantAnimation *m_hoverBlend = nullptr;
    bool m_highlightShown = false;
    bool m_hovered = false;
    int m_spinnerTimer = 0;
    int m_spinnerAngle = 0;
};
