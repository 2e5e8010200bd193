#pragma once

#include "ui/RichTipContent.h"

#include <QWidget>

// The small "info.circle" glyph that carries a tip for the control beside it; primary
// while the pointer is on it, secondary otherwise.
class RichTipInfoGlyph : public QWidget
{
    Q_OBJECT
public:
    static constexpr int pointSize = 11;

    explicit RichTipInfoGlyph(const RichTipContent &tip, QWidget *parent = nullptr);

    void setTip(const RichTipContent &tip);
    [[nodiscard]] bool isHovered() const { return m_isHovered; }
    QSize sizeHint() const override;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_isHovered = false;
};
