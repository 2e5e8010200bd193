#pragma once

#include <QWidget>

class QVBoxLayout;

// The framed workspace: the wrapped column on a card with rounded top corners, inset
// into the chrome by 8 points at the top and towards a hidden side column. Classic: the
// column as it is.
class StudioWorkspaceSurface : public QWidget
{
    Q_OBJECT

public:
    StudioWorkspaceSurface(bool framed, QWidget *content, QWidget *parent);

    [[nodiscard]] bool isFramed() const { return m_framed; }
    void setColumns(bool navigatorVisible, bool inspectorVisible);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_framed;
    QVBoxLayout *m_layout;
};
