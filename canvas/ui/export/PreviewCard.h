#pragma once

#include "canvas/export/VXPreviewPaneViewModel.h"
#include "ui/ShimmerBand.h"

#include <QWidget>

// One thumbnail of the export preview pane: the image (over a checkerboard when the
// export has no background), a shimmering placeholder while it loads, or a warning mark
// when it failed, with a capsule label naming the size and language.
class PreviewCard : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxImageHeight = 220;

    // A card whose thumbnail is new to the pane fades it in over 0.25 s.
    PreviewCard(VXPreviewPaneViewModel::PreviewItem item, QString overlayText, bool showsTransparencyPattern,
        bool fadesIn = false, QWidget *parent = nullptr);

    [[nodiscard]] const VXPreviewPaneViewModel::PreviewItem &item() const { return m_item; }
    [[nodiscard]] const QString &overlayText() const { return m_overlayText; }
    // "Home\nSize: 1290×2796".
    [[nodiscard]] static QString tipTitle(const VXArtboard &artboard);
    // The image area for a card `width` wide.
    [[nodiscard]] QSizeF imageAreaSize(double width) const;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

    // The checkerboard behind transparent thumbnails: white, with grey squares where
    // row + column is odd.
    static void paintCheckerboard(QPainter &painter, const QRectF &rect, double cell);

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    VXPreviewPaneViewModel::PreviewItem m_item;
    QString m_overlayText;
    bool m_showsTransparencyPattern = false;
    int m_shimmerTimer = 0;
    ShimmerBand m_shimmer;
    double m_imageOpacity = 1;
};
