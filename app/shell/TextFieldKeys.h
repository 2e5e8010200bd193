#pragma once

#include <QObject>

class QLineEdit;
class QWidget;

// Which keys a text field keeps from the menus while it has the keyboard. Watches the whole
// application while it lives.
// - Return and Enter (with any modifier) are the field's, before any menu item with the same
//   keys: Ctrl+Return in a field never reaches the menu bar's "Deselect Artboard".
// - Undo and Redo are the field's only while it holds typing of its own to take back. Once
//   Return or leaving the field committed the typing, and in an editor that keeps no history
//   (its owner records each edit), they go to the window's Edit menu as Edit › Undo does,
//   so Ctrl+Z after a committed value undoes that value.
class TextFieldKeys : public QObject
{
    Q_OBJECT

public:
    explicit TextFieldKeys(QObject *parent = nullptr);
    ~TextFieldKeys() override;

    // An editable line, text, plain-text or spin box field.
    [[nodiscard]] static bool isTextField(const QWidget *widget);
    // Whether Undo (or Redo) in `field` takes back typing of the field's own.
    [[nodiscard]] static bool keepsUndoKeys(const QWidget *field, bool undo);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void noteCommitted(QWidget *field);
    void noteEdited();
};
