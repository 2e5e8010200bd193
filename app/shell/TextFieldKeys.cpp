/*
 * Filters the application's events to decide whether an editable field or the window's menus get
 * Return, Undo and Redo. eventFilter() settles the key at ShortcutOverride, where Qt asks before
 * it triggers a shortcut; KeyPress and FocusOut serve just to record a commit. The record is a
 * dynamic property on the line edit itself: noteCommitted() sets it, noteEdited() clears it at the
 * next typed change, and keepsUndoKeys() reads it.
 */
#include "app/shell/TextFieldKeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <type_traits>

namespace {

// On a line whose typing Return or leaving the field committed; the next edit clears it.
constexpr char textFieldCommitted[] = "glimmet.textFieldCommitted";

// The line a single-line field types into: the field itself, or a spin box's own.
template <typename Widget> auto *typedLine(Widget *field)
{
    using Line = std::conditional_t<std::is_const_v<Widget>, const QLineEdit, QLineEdit>;
    using Spin = std::conditional_t<std::is_const_v<Widget>, const QAbstractSpinBox, QAbstractSpinBox>;
    if (auto *line = qobject_cast<Line *>(field))
        return line;
    // A spin box types into a line edit that is its direct child; the search may find none, so
    // callers check for null.
    if (auto *spin = qobject_cast<Spin *>(field))
        return spin->template findChild<Line *>(QString(), Qt::FindDirectChildrenOnly);
    return static_cast<Line *>(nullptr);
}

} // namespace

TextFieldKeys::TextFieldKeys(QObject *parent)
    : QObject(parent)
{
    qApp->installEventFilter(this);
}

TextFieldKeys::~TextFieldKeys()
{
    // The application object may already be gone when this is destroyed, and qApp is null then.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool TextFieldKeys::isTextField(const QWidget *widget)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return !spin->isReadOnly();
    return false;
}

bool TextFieldKeys::keepsUndoKeys(const QWidget *field, bool undo)
{
    if (const QLineEdit *line = typedLine(field)) {
        // The line's own undo history can outlive a commit, so the mark is checked before it.
        if (line->property(textFieldCommitted).toBool())
            return false;
        return undo ? line->isUndoAvailable() : line->isRedoAvailable();
    }
    // A multi-line editor with a history of its own answers from it; one without keeps none.
    if (const auto *text = qobject_cast<const QTextEdit *>(field))
        return text->isUndoRedoEnabled();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(field))
        return plain->isUndoRedoEnabled();
    return false;
}

bool TextFieldKeys::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::FocusOut)
        return false;
    auto *field = qobject_cast<QWidget *>(watched);
    if (!isTextField(field))
        return false;
    if (type == QEvent::FocusOut) {
        // The field's own context menu leaves its typing open.
        const QWidget *popup = QApplication::activePopupWidget();
        if (!popup || popup->parentWidget() != field)
            noteCommitted(field);
        return false;
    }
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (type == QEvent::KeyPress) {
        if (isReturn)
            noteCommitted(field);
        return false;
    }
    if (isReturn) {
        // Accepting the override makes Qt deliver the key as an ordinary KeyPress instead of
        // triggering a shortcut; returning true keeps the field from changing that answer.
        event->accept();
        return true;
    }
    const bool undo = key->matches(QKeySequence::Undo);
    if ((undo || key->matches(QKeySequence::Redo)) && !keepsUndoKeys(field, undo)) {
        // Left unclaimed, the keys reach the window's Undo or Redo.
        event->ignore();
        // Stopping the event here keeps the field from accepting the override itself.
        return true;
    }
    return false;
}

void TextFieldKeys::noteCommitted(QWidget *field)
{
    QLineEdit *line = typedLine(field);
    if (!line)
        return;
    line->setProperty(textFieldCommitted, true);
    // Return followed by leaving the field commits twice; the unique connection keeps that from
    // adding a second one. textEdited fires for typing, not for setText(), so a value written by
    // the program leaves the mark alone.
    connect(line, &QLineEdit::textEdited, this, &TextFieldKeys::noteEdited, Qt::UniqueConnection);
}

void TextFieldKeys::noteEdited()
{
    if (QObject *line = sender())
        line->setProperty(textFieldCommitted, false);
}
