#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>
#include <optional>
#include <vector>

class QPainter;

// The builder's preview of a whole row, at the row's aspect ratio and at most 280 points
// high, with the gaps between artboards in the window's colour and each artboard outlined
// and numbered.
class DynamicBackgroundPreviewStrip : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maximumHeight = 280;

    explicit DynamicBackgroundPreviewStrip(QWidget *parent = nullptr);

    void setImage(std::optional<QImage> image);
    void setAspect(double aspect);
    void setFrames(std::vector<QRectF> frames);
    [[nodiscard]] const std::optional<QImage> &image() const { return m_image; }
    [[nodiscard]] QWidget *progressIndicator() const { return m_progress; }

    // Where the picture lies in a widget of `size`: the row's aspect, centred, capped.
    [[nodiscard]] static QRectF layerRect(QSizeF size, double aspect);
    // The gaps between neighbouring frames on a W × H layer; a zero width draws nothing.
    [[nodiscard]] static std::vector<QRectF> gapRects(const std::vector<QRectF> &frames, QSizeF layer);
    // Draws gaps, outlines and numbers; nothing beyond the gaps for fewer than two frames.
    static void drawFrames(QPainter &painter, const std::vector<QRectF> &frames, QSizeF layer, const QColor &window,
        const QFont &numberFont);

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::optional<QImage> m_image;
    double m_aspect = 1;
    std::vector<QRectF> m_frames;
    QWidget *m_progress;
};
