#pragma once

#include "canvas/ui/editing/CanvasGestureForwarding.h"

#include <QTextEdit>
#include <functional>

class QWheelEvent;

// The plain-text editor that opens over a text block on the canvas: frameless and
// transparent, in the block's font at the current zoom, aligned like the block, every line
// exactly the block's line height, so the text stays put when editing starts and ends.
// Ctrl+Return and losing focus commit, Escape cancels; these keys are the editor's even
// where a menu item has them. Scrolling and pinching over it move and zoom the canvas
// instead of the text. It is its own scroll area, so it forwards those events itself. The
// canvas ignores a commit after the edit has ended, so the commit that removing a focused
// editor reports is harmless.
class InlineCanvasTextEditor : public QTextEdit, public CanvasGestureForwarding
{
    Q_OBJECT

public:
    struct Style {
        // Sized in view points, as InlineTextEditorLayout gives it.
        QFont font;
        QColor textColor;
        Qt::Alignment alignment = Qt::AlignHCenter;
        double lineHeight = 1;
        double headroom = 0;
        // The text wraps in exactly this width, whatever the editor's whole-pixel size,
        // starting this far from the editor's left edge.
        double wrapWidth = 1;
        double textLeft = 4;

        friend bool operator==(const Style &, const Style &) = default;
    };

    // A non-empty text opens fully selected, so typing replaces it.
    InlineCanvasTextEditor(const QString &initialText, const Style &style, QWidget *parent = nullptr);

    // A new zoom: font, line height and top inset change; text and selection stay. The same
    // style again changes nothing (typed text keeps the format of the line it goes into).
    void applyStyle(const Style &style);

    std::function<void(const QString &)> onTextChange;
    std::function<void()> onCommit;
    std::function<void()> onCancel;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void applyLineHeight();
    void applyWrapWidth();
    // The style's font at this screen's resolution.
    [[nodiscard]] QFont screenFont(const QFont &font) const;

    Style m_style;
    bool m_styled = false;
};
