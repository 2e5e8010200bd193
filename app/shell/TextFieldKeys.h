#pragma once

#include <QObject>

class QWidget;

// While a text field has the keyboard, Return and Enter (with any modifier) are its own,
// before any menu item with the same keys: Ctrl+Return in a field never reaches the menu
// bar's "Deselect Artboard". Watches the whole application while it lives.
class TextFieldKeys : public QObject
{
    Q_OBJECT

public:
    explicit TextFieldKeys(QObject *parent = nullptr);
    ~TextFieldKeys() override;

    // An editable line, text, plain-text or spin box field.
    [[nodiscard]] static bool isTextField(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
