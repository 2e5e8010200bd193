#pragma once

#include "canvas/export/PreviewStageLayout.h"

#include <QEasingCurve>
#include <QWidget>

class PreviewStrip;
class QVariantAnimation;
class QLabel;
class QToolButton;

// The middle of the App Store preview sheet: the drawn device of the selected kind, the
// strip over its screen, the previous and next buttons beside it and the empty state.
// Everything is placed from PreviewStageLayout for the current size and kind.
class PreviewDeviceStage : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewDeviceStage(QWidget *parent = nullptr);

    void setKind(VXPreviewDeviceKind kind);
    // Moves to the kind's geometry along the ease, in 0.35 s.
    void setKind(VXPreviewDeviceKind kind, const QEasingCurve &ease);
    // The bezel goes at once and comes back fading in over 0.22 s.
    void setShowDeviceOverlay(bool show);
    // Buttons need two slots; the empty state shows with nothing planned and no run.
    void setPlan(int plannedCount, bool isRendering);
    void setNavigation(bool canGoBack, bool canGoForward, bool emphasised);

    [[nodiscard]] const PreviewStageLayout &layout() const { return m_layout; }
    [[nodiscard]] PreviewStrip *strip() const { return m_strip; }
    [[nodiscard]] QToolButton *previousButton() const { return m_previous; }
    [[nodiscard]] QToolButton *nextButton() const { return m_next; }
    [[nodiscard]] QWidget *emptyState() const { return m_empty; }
    // The running moves, for those who drive or watch them.
    [[nodiscard]] QVariantAnimation *kindAnimation() const { return m_kindAnimation; }
    [[nodiscard]] QVariantAnimation *overlayFade() const { return m_overlayFade; }
    [[nodiscard]] double deviceOverlayOpacity() const { return m_showDeviceOverlay ? m_overlayOpacity : 0; }

    static constexpr int kindChangeMs = 350;
    static constexpr int overlayFadeMs = 220;

    // The bezel picture of a device, drawn for the size asked: a frame whose opening
    // lies at the profile's screen aperture.
    [[nodiscard]] static QImage bezelImage(const VXPreviewDeviceProfile &profile, QSize size);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout();

    VXPreviewDeviceKind m_kind = VXPreviewDeviceKind::iphone;
    PreviewStageLayout m_layout;
    // Where a kind change started from, and how far along its ease it is.
    PreviewStageLayout m_from;
    double m_kindProgress = 1;
    QVariantAnimation *m_kindAnimation = nullptr;
    bool m_showDeviceOverlay = true;
    double m_overlayOpacity = 1;
    QVariantAnimation *m_overlayFade = nullptr;
    int m_plannedCount = 0;
    bool m_isRendering = false;
    PreviewStrip *m_strip = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QWidget *m_empty = nullptr;
    QLabel *m_emptyDetail = nullptr;
};
