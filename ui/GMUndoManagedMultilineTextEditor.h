#pragma once

#include <QPlainTextEdit>
#include <functional>

class QLineEdit;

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

    // The find bar (Ctrl+F) along the editor's top edge: Return finds the next match,
    // Shift+Return the previous one, Escape closes it. Made on first use.
    void showFindBar();
    void hideFindBar();
    [[nodiscard]] QLineEdit *findBar() const { return m_findBar; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void textDidChange();
    void findNext(bool backward);
    void placeFindBar();

    Binding<QString> m_text;
    Binding<bool> m_isFocused;
    bool m_suppressTextDidChange = false;
    QLineEdit *m_findBar = nullptr;
};
