/*
 * Shows one text block as a name with a delete button, and swaps the name for an edit field while
 * the block is renamed. The owner drives the row through setRenaming and applyFocus; the row
 * answers through the callbacks it was given. Keyboard focus passes both ways: applyFocus pulls
 * the owner's focus into the field, while the event filter and commit write it back when the
 * rename ends. The callbacks may be empty, so each is tested before it is called.
 */
#include "inspector/text/ui/TextBlockRow.h"

#include "ui/RichTip.h"
#include "ui/SymbolIcon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TextBlockRow::TextBlockRow(VXTextBlock block, Focus focus, std::function<void(const QString &)> onRename,
    std::function<void()> onDelete, QWidget *parent)
    : QWidget(parent)
    , m_block(std::move(block))
    , m_focus(std::move(focus))
    , m_onRename(std::move(onRename))
    , m_onDelete(std::move(onDelete))
{
    setObjectName(QStringLiteral("inspector.text.blockRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(8);
    auto *icon = new QLabel;
    icon->setPixmap(
        SymbolIcon::icon(QStringLiteral("textformat"), palette().color(QPalette::PlaceholderText)).pixmap(14, 14));
    icon->setFixedWidth(14);
    row->addWidget(icon);

    m_nameRow = new QWidget;
    auto *nameRow = new QHBoxLayout(m_nameRow);
    nameRow->setContentsMargins(0, 0, 0, 0);
    m_name = new QLabel(shownName(m_block.role));
    m_name->setObjectName(QStringLiteral("inspector.text.blockRow.name"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    nameRow->addWidget(m_name, 1);
    m_delete = new QToolButton;
    m_delete->setObjectName(QStringLiteral("inspector.text.blockRow.delete"));
    m_delete->setAutoRaise(true);
    m_delete->setIcon(
        SymbolIcon::icon(QStringLiteral("xmark.circle.fill"), palette().color(QPalette::PlaceholderText)));
    m_delete->setAccessibleName(QStringLiteral("Delete text block"));
    RichTip::attach(m_delete, QStringLiteral("Delete text block"));
    nameRow->addWidget(m_delete);
    row->addWidget(m_nameRow, 1);

    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("inspector.text.blockRow.rename"));
    m_field->setFrame(false);
    m_field->hide();
    // The filter sees Return, Escape and the loss of focus before the field does, which is how a
    // rename ends.
    m_field->installEventFilter(this);
    row->addWidget(m_field, 1);

    connect(m_delete, &QToolButton::clicked, this, [this] {
        if (m_onDelete)
            m_onDelete();
    });
}

QString TextBlockRow::shownName(const QString &role)
{
    return role.isEmpty() ? QStringLiteral("Text") : role;
}

void TextBlockRow::setRenaming(bool renaming)
{
    if (renaming == m_renaming)
        return;
    m_renaming = renaming;
    // The field gets the stored role and not the shown name: a block with an empty role reads
    // "Text" in the label but starts its rename with an empty field.
    if (renaming)
        m_field->setText(m_block.role);
    m_nameRow->setVisible(!renaming);
    m_field->setVisible(renaming);
    // Comes last, so that the field is already shown when it is given the focus.
    applyFocus();
}

void TextBlockRow::applyFocus()
{
    const bool focused = m_renaming && m_focus.get && m_focus.get() == m_block.id;
    if (focused && !m_field->hasFocus()) {
        m_field->setFocus(Qt::OtherFocusReason);
        m_field->selectAll();
    } else if (!focused && m_field->hasFocus()) {
        m_field->clearFocus();
    }
}

// The name goes out before the focus is cleared, so the owner still has the rename open when it
// receives it. Once the owner's focus no longer names this block, the field's later FocusOut finds
// no match and writes nothing more.
void TextBlockRow::commit()
{
    const QString name = m_field->text().trimmed();
    // Handed over also when unchanged; an empty name renames nothing.
    if (!name.isEmpty() && m_onRename)
        m_onRename(name);
    if (m_focus.set)
        m_focus.set(std::nullopt);
}

bool TextBlockRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Taken here, so that the list does not see the Return and start another rename.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                commit();
                return true;
            }
            // Ends the rename without handing the draft over; the name label was never changed, so
            // nothing has to be put back.
            if (key == Qt::Key_Escape) {
                if (m_focus.set)
                    m_focus.set(std::nullopt);
                return true;
            }
        }
        // Losing the focus another way drops the draft: the owner ends the rename.
        if (event->type() == QEvent::FocusOut && m_renaming && m_focus.get && m_focus.get() == m_block.id
            && m_focus.set)
            m_focus.set(std::nullopt);
    }
    return QWidget::eventFilter(watched, event);
}
