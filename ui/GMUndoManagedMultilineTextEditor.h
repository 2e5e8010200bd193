#pragma once

#include <QPlainTextEdit>
#include <functional>

// A plain multi-line text editor that keeps no undo history of its own: every keystroke
// reaches the owner only as a new value of its text binding, and the owner records it.
// It exchanges two values with the owner, the text and whether it has the focus; updateFromBindings()
// brings it in line with them and never echoes its own writes back.
class GMUndoManagedMultilineTextEditor : public QPlainTextEdit
{
    Q_OBJECT

public:
    template <typename T> struct Binding {
        std::function<T()> get;
        std::function<void(const T &)> set;
    };

    GMUndoManagedMultilineTextEditor(Binding<QString> text, Binding<bool> isFocused, QWidget *parent = nullptr);

    // The bound text when it differs (without a change reaching the binding), editable
    // while `enabled`, and the focus taken or given up as the binding asks.
    void updateFromBindings(bool enabled = true);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void textDidChange();

    Binding<QString> m_text;
    Binding<bool> m_isFocused;
    bool m_suppressTextDidChange = false;
};
