#pragma once

#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <functional>

class CanvasForwardingLineEdit;
class QWheelEvent;

// The in-place editor of an artboard's title: a capsule at the tile's top-left corner
// holding the grip, the position number as a read-only prefix and the name field with
// all of its text selected. The canvas owns the edit and removes the editor when it ends.
class CanvasArtboardLabelEditor : public QWidget
{
    Q_OBJECT

public:
    // Where the capsule, field and grip go, in the editor's own coordinates, for given text widths.
    struct Layout {
        QSizeF size;
        QRectF capsule;
        QRectF field;
        QRectF grip;
        double prefixBaseline = 0;
        // The editor's top-left corner relative to the tile's top-left corner.
        QPointF offset;
    };
    static constexpr double leadingPadding = 22;
    static constexpr double trailingPadding = 8;
    static constexpr double verticalPadding = 3;
    // sizingWidth: the prefix and the name (or one space for none) as one text.
    [[nodiscard]] static Layout layout(
        double prefixWidth, double sizingWidth, double nameWidth, double fontSize, double lineHeight, double ascent);

    CanvasArtboardLabelEditor(
        const QString &prefix, const QString &initialName, double fontSize, bool dark, QWidget *parent = nullptr);

    // The tile's top-left corner in the parent and the text size at the current zoom.
    void place(QPointF artboardOrigin, double fontSize);
    [[nodiscard]] CanvasForwardingLineEdit *field() const { return m_field; }
    [[nodiscard]] QColor textColor() const;
    [[nodiscard]] QColor capsuleColor() const;
    [[nodiscard]] QColor selectionColor() const;

    std::function<void(const QString &)> onTextChange;
    std::function<void()> onCommit;
    std::function<void()> onCancel;
    std::function<void(QWheelEvent *)> onScroll;
    std::function<void(double)> onMagnify;
    std::function<void()> onMagnifyEnd;

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void relayout();
    [[nodiscard]] QFont labelFont() const;

    QString m_prefix;
    double m_fontSize;
    bool m_dark;
    QPointF m_origin;
    CanvasForwardingLineEdit *m_field = nullptr;
    Layout m_layout;
};
