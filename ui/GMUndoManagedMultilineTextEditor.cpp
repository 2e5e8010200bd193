#include "ui/GMUndoManagedMultilineTextEditor.h"

#include <QFocusEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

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

void GMUndoManagedMultilineTextEditor::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Find)) {
        showFindBar();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void GMUndoManagedMultilineTextEditor::showFindBar()
{
    if (!m_findBar) {
        m_findBar = new QLineEdit(this);
        m_findBar->setObjectName(QStringLiteral("GMUndoManagedMultilineTextEditor.findBar"));
        m_findBar->setPlaceholderText(tr("Find"));
        m_findBar->setClearButtonEnabled(true);
        m_findBar->installEventFilter(this);
    }
    // Only the typed search shows in the bar: the text itself stays the owner's.
    if (textCursor().hasSelection())
        m_findBar->setText(textCursor().selectedText());
    setViewportMargins(0, m_findBar->sizeHint().height() + 4, 0, 4);
    placeFindBar();
    m_findBar->show();
    m_findBar->setFocus(Qt::ShortcutFocusReason);
    m_findBar->selectAll();
}

void GMUndoManagedMultilineTextEditor::hideFindBar()
{
    if (!m_findBar || m_findBar->isHidden())
        return;
    m_findBar->hide();
    setViewportMargins(0, 4, 0, 4);
    setFocus(Qt::OtherFocusReason);
}

void GMUndoManagedMultilineTextEditor::findNext(bool backward)
{
    const QString wanted = m_findBar ? m_findBar->text() : QString();
    if (wanted.isEmpty())
        return;
    const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (find(wanted, flags))
        return;
    // Past the last match the search starts again at the other end.
    QTextCursor wrap = textCursor();
    wrap.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    setTextCursor(wrap);
    find(wanted, flags);
}

void GMUndoManagedMultilineTextEditor::placeFindBar()
{
    if (!m_findBar)
        return;
    const QRect inside = contentsRect();
    m_findBar->setGeometry(inside.left(), inside.top(), inside.width(), m_findBar->sizeHint().height());
}

void GMUndoManagedMultilineTextEditor::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    placeFindBar();
}

bool GMUndoManagedMultilineTextEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_findBar && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            findNext(key->modifiers().testFlag(Qt::ShiftModifier));
            return true;
        case Qt::Key_Escape:
            hideFindBar();
            return true;
        default:
            break;
        }
    }
    return QPlainTextEdit::eventFilter(watched, event);
}
