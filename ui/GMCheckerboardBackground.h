#pragma once

#include <QColor>
#include <QSize>
#include <QWidget>

class QPainter;

// A checkerboard behind images that may be transparent, so transparent areas read as such.
class GMCheckerboardBackground : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal defaultSquareSize = 6;

    explicit GMCheckerboardBackground(QWidget *parent = nullptr);

    [[nodiscard]] static QColor defaultColor1() { return QColor::fromRgbF(0.92f, 0.92f, 0.92f); }
    [[nodiscard]] static QColor defaultColor2() { return QColor::fromRgbF(0.82f, 0.82f, 0.82f); }

    // Columns and rows of squares that cover `size`; none for a square size of 0 or less.
    [[nodiscard]] static QSize grid(QSizeF size, qreal squareSize);
    // Squares whose row plus column is even take color1, odd ones color2; the last row
    // and column are clipped at the size.
    static void paint(QPainter &painter, QSizeF size, qreal squareSize, const QColor &color1, const QColor &color2);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_squareSize = defaultSquareSize;
    QColor m_color1 = defaultColor1();
    QColor m_color2 = defaultColor2();
};
