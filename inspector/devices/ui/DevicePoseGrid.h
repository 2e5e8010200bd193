#pragma once

#include <QWidget>

class QGridLayout;

// The pose tiles in rows: the foldable's six in three columns where the grid has 304 px,
// otherwise, and for every other device, in two.
class DevicePoseGrid final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int threeColumnWidth = 304;

    explicit DevicePoseGrid(QList<QWidget *> tiles, QWidget *parent = nullptr);

    [[nodiscard]] int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] int columnsFor(int width) const;
    void arrange(int columns);

    QList<QWidget *> m_tiles;
    QGridLayout *m_grid;
    int m_columns = 0;
};
