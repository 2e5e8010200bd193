#include "ui/GMUndoManagedMultilineTextEditor.h"

#include <QFocusEvent>
#include <QFontDatabase>
#include <QMimeData>

GMUndoManagedMultilineTextEditor::GMUndoManagedMultilineTextEditor(
    Binding<QString> text, Binding<bool> isFocused, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_text(std::move(text))
    , m_isFocused(std::move(isFocused))
{
    setObjectName(QStringLiteral("GMUndoManagedMultilineTextEditor"));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    viewport()->setAutoFillBackground(false);
    setBackgroundVisible(false);
    // The owner records every change; the editor's own history would undo past it.
    setUndoRedoEnabled(false);
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    setForegroundRole(QPalette::Text);
    document()->setDocumentMargin(0);
    setViewportMargins(0, 4, 0, 4);
    m_suppressTextDidChange = true;
    setPlainText(m_text.get ? m_text.get() : QString());
    m_suppressTextDidChange = false;
    connect(this, &QPlainTextEdit::textChanged, this, [this] { textDidChange(); });
}

void GMUndoManagedMultilineTextEditor::updateFromBindings(bool enabled)
{
    m_suppressTextDidChange = true;
    const QString bound = m_text.get ? m_text.get() : QString();
    // Assigning an equal text would rebuild the document and move the insertion point.
    if (toPlainText() != bound)
        setPlainText(bound);
    m_suppressTextDidChange = false;

    setReadOnly(!enabled);
    setTextInteractionFlags(
        enabled ? Qt::TextEditorInteraction : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    const bool wanted = m_isFocused.get && m_isFocused.get();
    QWidget *top = window();
    if (!top || !isVisible())
        return; // a later update, once shown, applies the focus
    if (wanted && top->focusWidget() != this)
        setFocus(Qt::OtherFocusReason);
    else if (!wanted && top->focusWidget() == this && hasFocus())
        clearFocus();
}

void GMUndoManagedMultilineTextEditor::textDidChange()
{
    if (m_suppressTextDidChange)
        return;
    const QString now = toPlainText();
    if (m_text.get && m_text.get() == now)
        return;
    if (m_text.set)
        m_text.set(now);
}

void GMUndoManagedMultilineTextEditor::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    if (m_isFocused.get && !m_isFocused.get() && m_isFocused.set)
        m_isFocused.set(true);
}

void GMUndoManagedMultilineTextEditor::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (m_isFocused.get && m_isFocused.get() && m_isFocused.set)
        m_isFocused.set(false);
}

void GMUndoManagedMultilineTextEditor::insertFromMimeData(const QMimeData *source)
{
    // Pasted rich text arrives as its plain text.
    if (source && source->hasText())
        insertPlainText(source->text());
}
