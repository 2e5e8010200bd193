#include "backgrounds/ui/GMColorSelectorWithHex.h"

#include "ui/ColorPickerButton.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

GMColorSelectorWithHex::GMColorSelectorWithHex(bool supportsOpacity, QWidget *parent)
    : QWidget(parent)
    , m_input(supportsOpacity)
    , m_picker(new ColorPickerButton(supportsOpacity, this))
    , m_field(new QLineEdit(this))
{
    setObjectName(QStringLiteral("colorSelectorWithHex"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->setAlignment(Qt::AlignVCenter);

    m_picker->setObjectName(QStringLiteral("colorSelectorWithHex.picker"));
    connect(m_picker, &ColorPickerButton::colorPicked, this, &GMColorSelectorWithHex::pickColor);

    m_field->setObjectName(QStringLiteral("colorSelectorWithHex.hex"));
    m_field->setPlaceholderText(m_input.codeTemplate());
    m_field->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_field->setFixedWidth(92);
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_input.setText(text);
        showInput();
    });
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        const auto parsed = m_input.commit();
        showInput();
        if (parsed)
            store(*parsed);
    });

    row->addWidget(m_picker);
    row->addWidget(m_field);
    setColor(m_color);
}

void GMColorSelectorWithHex::setColor(const Color &color)
{
    m_color = color;
    m_picker->setColor(color);
    m_input.colorDidChange(color);
    showInput();
}

void GMColorSelectorWithHex::pickColor(const Color &color)
{
    store(color);
}

void GMColorSelectorWithHex::store(const Color &color)
{
    setColor(color);
    emit colorEdited(color);
}

void GMColorSelectorWithHex::showInput()
{
    if (m_field->text() != m_input.text())
        m_field->setText(m_input.text());
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Text, m_input.isValid() ? this->palette().color(QPalette::Text) : QColor(Qt::red));
    m_field->setPalette(palette);
}

bool GMColorSelectorWithHex::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::FocusIn) {
        m_input.setFocused(true);
        // Selected on the next turn, when the click that focused the field is done with it.
        QPointer<QLineEdit> field(m_field);
        QTimer::singleShot(0, this, [field] {
            if (field && field->hasFocus())
                field->selectAll();
        });
    } else if (watched == m_field && event->type() == QEvent::FocusOut) {
        if (const auto committed = m_input.setFocused(false))
            store(*committed);
        showInput();
    }
    return QWidget::eventFilter(watched, event);
}

void GMColorSelectorWithHex::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_input.syncFromColor(m_color);
    showInput();
}
