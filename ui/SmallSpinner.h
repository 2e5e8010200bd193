#pragma once

#include <QVariantAnimation>
#include <QWidget>

// The platform's small indeterminate progress indicator as a round one: an arc that
// turns once a second while it is shown; with reduced motion it stands still.
class SmallSpinner : public QWidget
{
    Q_OBJECT
public:
    explicit SmallSpinner(int side = 16, QWidget *parent = nullptr);

    [[nodiscard]] bool isTurning() const { return m_turn.state() == QAbstractAnimation::Running; }
    [[nodiscard]] QSize sizeHint() const override;
    // Paints the arc at `angle` degrees into `rect`, in `color`.
    static void paintArc(QPainter &painter, const QRectF &rect, const QColor &color, double angle);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_side;
    double m_angle = 0;
    QVariantAnimation m_turn;
};
