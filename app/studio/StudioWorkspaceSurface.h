#pragma once

#include <QPainterPath>
#include <QPointer>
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

    void setColumns(bool navigatorVisible, bool inspectorVisible);

    // The card's outline in the content's own coordinates: 20-point top corners, square bottom.
    [[nodiscard]] static QPainterPath cardShape(QSizeF size);
    // One device pixel.
    [[nodiscard]] static double borderWidth(double devicePixelRatio) { return 1.0 / devicePixelRatio; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitContentToCard();

    bool m_framed;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
    QWidget *m_border = nullptr;
};
