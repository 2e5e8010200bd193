#include "canvas/ui/editing/InlineCanvasTextEditor.h"

#include "canvas/input/InlineTextEditorLayout.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QNativeGestureEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <utility>

InlineCanvasTextEditor::InlineCanvasTextEditor(const QString &initialText, const Style &style, QWidget *parent)
    : QTextEdit(parent)
{
    setObjectName(QStringLiteral("canvas.inlineTextEditor"));
    // A plain-text view over the rich-text layout, which honours the alignment and the
    // fixed line height that the plain-text layout ignores.
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The wrap width is the style's, to the fraction of a point, not the viewport's.
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    setUndoRedoEnabled(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    document()->setDocumentMargin(0);
    // Laid out like the block: advances as the font designs them, not hinted to pixels.
    document()->setUseDesignMetrics(true);
    setPlainText(initialText);
    applyStyle(style);
    if (!initialText.isEmpty())
        selectAll();
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (onTextChange)
            onTextChange(toPlainText());
    });
}

QFont InlineCanvasTextEditor::screenFont(const QFont &font) const
{
    return InlineTextEditorLayout::fontOn(font, logicalDpiY());
}

void InlineCanvasTextEditor::applyStyle(const Style &style)
{
    if (m_styled && style == m_style)
        return;
    const Style before = std::exchange(m_style, style);
    setViewportMargins(int(std::lround(style.textLeft)), int(std::lround(style.headroom + 4)), 0, 4);
    applyWrapWidth();
    // Formatting the whole text again on every key would cost more than the key; the wrap
    // width follows the typed text, the format only the zoom.
    if (m_styled && style.font == before.font && style.textColor == before.textColor
        && style.alignment == before.alignment && style.lineHeight == before.lineHeight)
        return;
    m_styled = true;
    const QFont scaled = screenFont(style.font);
    if (font() != scaled)
        setFont(scaled);
    if (palette().color(QPalette::Text) != style.textColor) {
        QPalette p = palette();
        p.setColor(QPalette::Text, style.textColor);
        p.setColor(QPalette::Base, Qt::transparent);
        setPalette(p);
    }
    applyLineHeight();
}

void InlineCanvasTextEditor::applyWrapWidth()
{
    if (document()->textWidth() != m_style.wrapWidth)
        document()->setTextWidth(m_style.wrapWidth);
}

void InlineCanvasTextEditor::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    applyWrapWidth();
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
    const bool modified = document()->isModified();
    all.joinPreviousEditBlock();
    all.mergeBlockFormat(format);
    all.endEditBlock();
    document()->setModified(modified);
}

void InlineCanvasTextEditor::keyPressEvent(QKeyEvent *event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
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
    QTextEdit::keyPressEvent(event);
}

void InlineCanvasTextEditor::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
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
    if (forwardGesture(event))
        return true;
    if (event->type() == QEvent::ShortcutOverride) {
        // The commit and cancel keys are the editor's, before any menu item with the same keys.
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (isReturn || key->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
    }
    return QTextEdit::event(event);
}

void InlineCanvasTextEditor::insertFromMimeData(const QMimeData *source)
{
    // Styled text arrives as plain text in the editor's font and colour.
    if (source && source->hasText())
        textCursor().insertText(source->text());
}
