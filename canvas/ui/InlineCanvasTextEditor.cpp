/*
 * A frameless, transparent plain text field that reports each change of its text and ends through
 * callbacks: Ctrl with Return or a loss of focus commits, Escape cancels. The callbacks are tested
 * at the moment of the event, so they may be set after construction or left empty. applyStyle()
 * stores the style before applyLineHeight() reads it. Wheel events go to forwardWheel() instead of
 * scrolling the text.
 */
#include "canvas/ui/InlineCanvasTextEditor.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QNativeGestureEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QWheelEvent>
#include <cmath>

InlineCanvasTextEditor::InlineCanvasTextEditor(const QString &initialText, const Style &style, QWidget *parent)
    : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("canvas.inlineTextEditor"));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setUndoRedoEnabled(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    document()->setDocumentMargin(0);
    setPlainText(initialText);
    applyStyle(style);
    if (!initialText.isEmpty())
        selectAll();
    // Connected after the first text is in place, so filling the field reports no change.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (onTextChange)
            onTextChange(toPlainText());
    });
}

void InlineCanvasTextEditor::applyStyle(const Style &style)
{
    if (font() != style.font)
        setFont(style.font);
    if (palette().color(QPalette::Text) != style.textColor) {
        QPalette p = palette();
        p.setColor(QPalette::Text, style.textColor);
        p.setColor(QPalette::Base, Qt::transparent);
        setPalette(p);
    }
    m_style = style;
    // The top margin takes the headroom as well: 6.4 plus 4 is 10.4, rounded to 10.
    setViewportMargins(4, int(std::lround(style.headroom + 4)), 4, 4);
    applyLineHeight();
}

void InlineCanvasTextEditor::applyLineHeight()
{
    // Every line exactly the block's height, over the whole text and for what is typed next.
    const QSignalBlocker blocker(this);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(m_style.alignment);
    format.setLineHeight(m_style.lineHeight, QTextBlockFormat::FixedHeight);
    // A change of format also marks the document as modified, so the flag is read before and put
    // back after.
    const bool modified = document()->isModified();
    // Joins the format to the edit before it, so that one undo takes both back.
    all.joinPreviousEditBlock();
    all.mergeBlockFormat(format);
    all.endEditBlock();
    document()->setModified(modified);
}

void InlineCanvasTextEditor::keyPressEvent(QKeyEvent *event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Return without Ctrl goes on to the text edit and starts a new line.
    if (isReturn && (event->modifiers() & Qt::ControlModifier)) {
        if (onCommit)
            onCommit();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        if (onCancel)
            onCancel();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void InlineCanvasTextEditor::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    // A context menu or a window switch keeps the edit open.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    if (onCommit)
        onCommit();
}

void InlineCanvasTextEditor::wheelEvent(QWheelEvent *event)
{
    forwardWheel(event);
}

bool InlineCanvasTextEditor::event(QEvent *event)
{
    // A gesture that was forwarded ends here, so the text edit does not handle it too.
    if (forwardGesture(event))
        return true;
    return QPlainTextEdit::event(event);
}

void InlineCanvasTextEditor::insertFromMimeData(const QMimeData *source)
{
    // Styled text arrives as plain text in the editor's font and colour.
    if (source && source->hasText())
        textCursor().insertText(source->text());
}
