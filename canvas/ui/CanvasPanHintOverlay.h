#pragma once

#include "canvas/view/CanvasPanHint.h"

#include <QWidget>

class QLabel;
class QToolButton;

// The first-use pan hint's pill near the canvas's bottom-right corner: the instructions
// with a close button, or the short confirmation after the first pan. It follows the
// hint's phase and is hidden while the phase is hidden.
class CanvasPanHintOverlay : public QWidget
{
    Q_OBJECT

public:
    static constexpr int trailingMargin = 12;
    static constexpr int bottomMargin = 56;

    explicit CanvasPanHintOverlay(CanvasPanHint &hint, QWidget *parent = nullptr);

    // Shows the hint's current phase.
    void sync();
    // A studio toast in the same corner covers the hint: hidden, so neither clicked nor read
    // out, for as long as it shows.
    void setCovered(bool covered);
    // Into the parent's bottom-right corner at the pill's size.
    void reposition();
    [[nodiscard]] QString title() const;
    [[nodiscard]] QToolButton *closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CanvasPanHint &m_hint;
    QLabel *m_symbol = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_detail = nullptr;
    QToolButton *m_close = nullptr;
    bool m_covered = false;
};
