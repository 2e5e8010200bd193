#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

class Clock;

// The accent outline that points the user at the section of the publish form to act on
// next. It lies over the content it marks, as large as it, ignores the pointer and
// never changes the content's layout; switching it on or off fades it over 0.2 s.
class PublishCallToAction : public QWidget
{
    Q_OBJECT
public:
    static constexpr double fadeDuration = 0.2;
    static constexpr double lineWidth = 1.5;
    static constexpr double cornerRadius = 6;

    // Becomes a child of `content`, covering it.
    PublishCallToAction(QWidget *content, std::shared_ptr<Clock> clock);

    [[nodiscard]] bool isActive() const { return m_active; }
    void setActive(bool active);
    // 0 (invisible, still present) to 1.
    [[nodiscard]] double outlineOpacity() const { return m_opacity; }
    // Moves the fade to the clock's present time; the frame timer calls it.
    void advance();

    // The outline of a content rectangle: inside its border, inset by half the line.
    static void paintOutline(QPainter &painter, const QRectF &content, const QColor &accent, double opacity);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::shared_ptr<Clock> m_clock;
    QPointer<QWidget> m_content;
    bool m_active = false;
    double m_opacity = 0;
    double m_from = 0;
    double m_startsAt = 0;
    QTimer m_timer;
};
