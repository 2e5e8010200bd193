#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <QVariantAnimation>
#include <utility>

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
    // The hover line's font and text at the tile's present size.
    [[nodiscard]] std::pair<QFont, QString> hoverText() const;

    // The canvas draws the tile in its own frame, where a child widget's paint of its
    // own would cost every frame; the button then keeps only its clicks, hover, tip and
    // accessibility. Qt still repaints the canvas under it when it changes.
    void setDrawnByHost(bool drawnByHost);
    [[nodiscard]] bool isDrawnByHost() const { return m_drawnByHost; }
    // How the tile looks now, at its size and the given display scale; kept until that changes.
    [[nodiscard]] const QPixmap &look(double displayScale);
    // 0 at rest, 1 under the pointer; between while the pointer's entry or exit eases in.
    [[nodiscard]] double hoverProgress() const;
    [[nodiscard]] QVariantAnimation *hoverAnimation() const { return m_hoverAnimation; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refreshTip();
    void drawLook(QPainter &p, double hover) const;
    void animateHover(bool entering);

    QString m_label;
    bool m_drawnByHost = false;
    QVariantAnimation *m_hoverAnimation = nullptr;
    struct LookKey {
        QSize size;
        double displayScale = 0;
        int hoverStep = 0;
        bool enabled = true;
        QRgb window = 0;
        QRgb text = 0;
        QString font;
        bool operator==(const LookKey &) const = default;
    };
    LookKey m_lookKey;
    QPixmap m_look;
};
