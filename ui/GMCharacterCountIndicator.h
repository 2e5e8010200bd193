#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// A ring, 18 pixels across, beside a length-limited text field: it fills with the share
// of the limit in use and turns from blue to orange to red as the text nears the limit.
// Hovering it explains the limit.
class GMCharacterCountIndicator : public QWidget
{
    Q_OBJECT
public:
    enum class Level { Normal, Warning, Critical };
    struct Gauge {
        double progress = 0; // 0…1
        Level level = Level::Normal;
        bool operator==(const Gauge &) const = default;
    };

    static constexpr int side = 18;
    static constexpr qreal lineWidth = 2;
    static constexpr int animationMilliseconds = 150;

    GMCharacterCountIndicator(const QString &tooltipTitle, const QString &tooltipMessage, QWidget *parent = nullptr);

    void setCounts(qint64 currentCount, qint64 maxCount);
    [[nodiscard]] qint64 currentCount() const { return m_currentCount; }
    [[nodiscard]] qint64 maxCount() const { return m_maxCount; }

    // Red from 90 % of the limit, orange from 80 %, blue below; a count over the limit
    // is red with a full ring. No limit gives an empty blue ring.
    [[nodiscard]] static Gauge gauge(qint64 currentCount, qint64 maxCount);
    [[nodiscard]] static QColor color(Level level);
    // "12 of 100 characters".
    [[nodiscard]] static QString accessibleText(qint64 currentCount, qint64 maxCount);

    // What the ring shows now, part way through an animation.
    [[nodiscard]] double shownProgress() const { return m_shownProgress; }
    [[nodiscard]] QColor shownColor() const { return m_shownColor; }

    QSize sizeHint() const override { return QSize(side, side); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_currentCount = 0;
    qint64 m_maxCount = 0;
    double m_shownProgress = 0;
    QColor m_shownColor;
    double m_fromProgress = 0;
    QColor m_fromColor;
    QVariantAnimation *m_animation;
};
