#pragma once

#include <QImage>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

class PreviewSlotCard;
class Scheduler;
class QVariantAnimation;

// The horizontally scrolling row of preview slots laid over the drawn device. Arrow
// keys step through it while it has focus; the wheel scrolls it freely; a click focuses
// it. Clipped to its rounded frame.
class PreviewStrip : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewStrip(QWidget *parent = nullptr);

    // Answers whether the arrow (−1 left, +1 right) was used.
    std::function<bool(int direction)> onArrow;
    std::function<void(bool hovered)> onHover;

    void setMetrics(QSizeF cardSize, double cardCorner, double spacing, double leadingInset, double corner);
    // Runs the cards' fade-ins.
    void setScheduler(std::shared_ptr<Scheduler> scheduler) { m_scheduler = std::move(scheduler); }
    void setSlotCount(int count);
    [[nodiscard]] int slotCount() const { return int(m_slots.size()); }
    [[nodiscard]] PreviewSlotCard *slot(int index) const { return m_slots.value(index); }
    void scrollToSlot(int index, bool animated);
    void setBounceOffset(double offset, double duration);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();
    [[nodiscard]] double contentWidth() const;

    std::shared_ptr<Scheduler> m_scheduler;
    QWidget *m_row = nullptr;
    QList<PreviewSlotCard *> m_slots;
    QSizeF m_cardSize;
    double m_cardCorner = 0;
    double m_spacing = 0;
    double m_leadingInset = 0;
    double m_corner = 0;
    double m_scroll = 0;
    double m_bounce = 0;
    QVariantAnimation *m_scrollAnimation = nullptr;
    QVariantAnimation *m_bounceAnimation = nullptr;
};
