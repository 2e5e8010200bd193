#pragma once

#include <QWidget>

class RichTipBubble;

// The floating window that carries a tip's bubble above its window: it never takes
// focus and lets every click through to what lies beneath.
class PassivePanel : public QWidget
{
    Q_OBJECT
public:
    explicit PassivePanel(QWidget *window);

    [[nodiscard]] RichTipBubble *bubble() const { return m_bubble; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    RichTipBubble *m_bubble;
};
