#pragma once

#include <QWidget>

// The one-device-pixel line that parts a side column from the canvas in the classic
// workspace, laid over the column's edge from the very top. It takes no clicks and is
// not read out.
class ColumnEdgeHairline : public QWidget
{
    Q_OBJECT

public:
    // Follows `column`'s height along its `edge` (left or right).
    static ColumnEdgeHairline *attach(QWidget *column, Qt::Edge edge);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    ColumnEdgeHairline(QWidget *column, Qt::Edge edge);
    void place();

    Qt::Edge m_edge;
};
