#pragma once

#include <QAbstractButton>
#include <QImage>
#include <optional>

class QPainter;
class QVariantAnimation;

// One image of a background picker grid: the picture (or a "photo" placeholder) on a
// checkerboard or a faint backdrop, a border that marks the current image and fades in
// under the pointer, an optional caption, and a hover tip that goes quiet when empty.
class ImagePickerTile : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Look {
        // 64 × 64 on a checkerboard, radius 8, fitted, captioned.
        square,
        // Full width × 72 on a backdrop, radius 12, cropped to fill.
        strip,
        // Full width × 80 on a checkerboard, radius 10, fitted with a 4-point inset.
        project,
    };
    enum class Border { none, hovered, selected };

    static constexpr int squareSide = 64;
    static constexpr int stripHeight = 72;
    static constexpr int projectHeight = 80;

    explicit ImagePickerTile(Look look, QWidget *parent = nullptr);

    void setThumbnail(std::optional<QImage> thumbnail);
    void setCaption(const QString &caption);
    void setSelected(bool isSelected);
    void setTipText(const QString &text);

    [[nodiscard]] Look look() const { return m_look; }
    [[nodiscard]] const std::optional<QImage> &thumbnail() const { return m_thumbnail; }
    [[nodiscard]] const QString &caption() const { return m_caption; }
    [[nodiscard]] bool isSelected() const { return m_selected; }
    [[nodiscard]] bool isHovered() const { return m_hovered; }
    [[nodiscard]] const QString &tipText() const { return m_tipText; }
    // The border's state: the selection wins over the pointer.
    [[nodiscard]] Border border() const;
    [[nodiscard]] static double borderWidth(Border border) { return border == Border::selected ? 2 : 1; }
    [[nodiscard]] double cornerRadius() const;
    // The picture's rectangle within `bounds`: fitted inside, or covering the strip.
    [[nodiscard]] static QRectF pictureRect(Look look, QSizeF image, const QRectF &bounds);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return m_look == Look::square; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    // Drawn where the picture goes while there is none: a "photo" symbol.
    virtual void paintPlaceholder(QPainter &painter, const QRectF &tile);
    // Drawn over the picture, under the border.
    virtual void paintOverlay(QPainter &painter, const QRectF &tile);
    [[nodiscard]] QRectF tileRect() const;

    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void nextCheckState() override { }

private:
    [[nodiscard]] int captionHeight(int width) const;
    void setHovered(bool hovered);

    const Look m_look;
    std::optional<QImage> m_thumbnail;
    QString m_caption;
    QString m_tipText;
    bool m_selected = false;
    bool m_hovered = false;
    // 0 without the pointer, 1 with it; eased over 0.15 s.
    double m_hoverLevel = 0;
    QVariantAnimation *m_hoverAnimation;
};
