#pragma once

#include "model/core/VXTextBlock.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;

// One row of the Text tab's block list: the block's name with a delete button, or, while
// its owner renames the block, a field holding the name. The row decides nothing: it
// hands a committed name and a delete press to its owner and writes the owner's focus.
class TextBlockRow : public QWidget
{
    Q_OBJECT

public:
    // The owner's focus: which block's rename field has the keyboard focus.
    struct Focus {
        std::function<std::optional<QUuid>()> get;
        std::function<void(std::optional<QUuid>)> set;
    };

    TextBlockRow(VXTextBlock block, Focus focus, std::function<void(const QString &)> onRename,
        std::function<void()> onDelete, QWidget *parent = nullptr);

    // An empty role shows as "Text"; one of spaces as it is.
    [[nodiscard]] static QString shownName(const QString &role);

    [[nodiscard]] const VXTextBlock &textBlock() const { return m_block; }
    // Showing the field anew loads it with the current name; while it stays shown the
    // typed text is kept.
    void setRenaming(bool renaming);
    [[nodiscard]] bool isRenaming() const { return m_renaming; }
    // The field has the focus exactly while the owner's focus names this block.
    void applyFocus();

    [[nodiscard]] QLineEdit *renameField() const { return m_field; }
    [[nodiscard]] QLabel *nameLabel() const { return m_name; }
    [[nodiscard]] QToolButton *deleteButton() const { return m_delete; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void commit();

    VXTextBlock m_block;
    Focus m_focus;
    std::function<void(const QString &)> m_onRename;
    std::function<void()> m_onDelete;
    QLabel *m_name;
    QToolButton *m_delete;
    QWidget *m_nameRow;
    QLineEdit *m_field;
    bool m_renaming = false;
};
