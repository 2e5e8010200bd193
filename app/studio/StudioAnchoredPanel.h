#pragma once

#include "app/studio/StudioPanelAnchor.h"
#include "app/studio/StudioPanelPlacement.h"

#include <QWidget>
#include <functional>

// A panel floating over the window, anchored to the control that opens it: it dims the
// window except a rounded hole around the control, and a click on the dimmed area
// closes it. While hidden it takes no clicks.
class StudioAnchoredPanel : public QWidget
{
    Q_OBJECT

public:
    StudioAnchoredPanel(const QString &objectName, StudioPanelAnchor &anchor, int width, std::function<void()> onClose,
        QWidget *content, QWidget *parent);

    [[nodiscard]] QWidget *card() const { return m_card; }
    [[nodiscard]] StudioPanelPlacement placement() const;
    void setDark(bool dark) { m_dark = dark; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void layoutCard();

    StudioPanelAnchor &m_anchor;
    int m_width;
    std::function<void()> m_onClose;
    QWidget *m_card = nullptr;
    bool m_dark = false;
};
