#pragma once

#include <QAbstractButton>

// The dashed add tile at the end of a group's row. Scrolls and pinches over it reach
// the canvas underneath.
class CanvasGroupAddButton : public QAbstractButton
{
    Q_OBJECT

public:
    CanvasGroupAddButton(const QString &groupID, const QString &label, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    [[nodiscard]] const QString &label() const { return m_label; }
    // Big tiles write "Add Artboard" on hover; small ones show it as a tip.
    [[nodiscard]] bool showsText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refreshTip();

    QString m_label;
};
