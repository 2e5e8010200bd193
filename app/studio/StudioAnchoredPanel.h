#pragma once

#include "app/studio/StudioPanelAnchor.h"
#include "app/studio/StudioPanelPlacement.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QPainter;
class QVariantAnimation;
class StudioPanelCardEffect;

// A panel floating over the window, anchored to the control that opens it: it dims the
// window except a rounded hole around the control, and a click on the dimmed area
// closes it. While hidden it takes no clicks. Presenting fades the backdrop in and brings
// the card in from 24 points towards its control, growing from 0.82 about the control;
// dismissing plays the same backwards on a picture of the card, so the content can go at
// once. Under reduced motion both only fade.
class StudioAnchoredPanel : public QWidget
{
    Q_OBJECT

public:
    StudioAnchoredPanel(const QString &objectName, StudioPanelAnchor &anchor, int width, std::function<void()> onClose,
        QWidget *content, QWidget *parent);

    [[nodiscard]] QWidget *card() const { return m_card; }
    [[nodiscard]] StudioPanelPlacement placement() const;
    void setDark(bool dark) { m_dark = dark; }
    // Shows or hides the panel with its transition; hidden at once, its picture fading out
    // in a layer above.
    void setPresented(bool presented);
    // The running transition in, or none.
    [[nodiscard]] QVariantAnimation *presentation() const;
    // The layer fading the last dismissal out, while it runs.
    [[nodiscard]] QWidget *dismissal() const { return m_dismissal; }
    [[nodiscard]] double presentationProgress() const { return m_progress; }

    // The card's transition at `progress` (0 away, 1 in place): where its picture is drawn.
    struct CardTransition {
        double opacity = 1;
        double scale = 1;
        QPointF origin; // of the scale, in the card's coordinates
        double shift = 0; // vertical, points
    };
    [[nodiscard]] static CardTransition cardTransition(
        const StudioPanelPlacement &placement, const QRectF &card, double progress, bool fadeOnly);
    static void paintBackdrop(QPainter &painter, const QRectF &rect, const std::optional<QRectF> &hole, bool dark);
    // The card's soft shadow for a card of `size`, drawn at the card's origin plus the
    // returned picture's offset.
    [[nodiscard]] static QImage cardShadow(QSize size, bool dark, QPoint *offset);

    static constexpr double cardRadius = 22;
    static constexpr double shadowRadius = 36;
    static constexpr double shadowOffsetY = 14;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void layoutCard();
    // Clicks in the hole go to the control under it.
    void updateHitArea();

    StudioPanelAnchor &m_anchor;
    int m_width;
    std::function<void()> m_onClose;
    QWidget *m_card = nullptr;
    bool m_dark = false;
    double m_progress = 1;
    QVariantAnimation *m_presentation = nullptr;
    StudioPanelCardEffect *m_cardEffect = nullptr;
    QPointer<QWidget> m_dismissal;
    QWidget *m_border = nullptr;
    QImage m_shadow;
    QPoint m_shadowOffset;
    QSize m_shadowSize;
    bool m_shadowDark = false;
};
