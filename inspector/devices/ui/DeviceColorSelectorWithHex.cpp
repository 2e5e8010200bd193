/*
 * Pairs a colour button with a hex field over a colour that is not stored here: m_read fetches it
 * and m_write changes it. Picking and typing both end in refresh(), so the two widgets show what
 * m_read returns afterwards, not what was entered.
 */
#include "inspector/devices/ui/DeviceColorSelectorWithHex.h"

#include "ui/ColorPickerButton.h"

#include <QHBoxLayout>
#include <QLineEdit>

DeviceColorSelectorWithHex::DeviceColorSelectorWithHex(bool supportsOpacity, const QString &hexFieldName,
    std::function<Color()> read, std::function<void(const Color &)> write, QWidget *parent)
    : QWidget(parent)
    , m_supportsOpacity(supportsOpacity)
    , m_read(std::move(read))
    , m_write(std::move(write))
    , m_picker(new ColorPickerButton(supportsOpacity, this))
    , m_field(new QLineEdit(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_field->setObjectName(hexFieldName);
    m_field->setFixedWidth(92);
    connect(m_picker, &ColorPickerButton::colorPicked, this, [this](const Color &color) {
        m_write(color);
        refresh();
    });
    connect(m_field, &QLineEdit::editingFinished, this, &DeviceColorSelectorWithHex::commitTyped);
    row->addWidget(m_picker);
    row->addWidget(m_field);
    refresh();
}

void DeviceColorSelectorWithHex::refresh()
{
    const Color color = m_read();
    m_picker->setColor(color);
    // Text being typed survives a refresh: it is replaced only once the field has lost focus or
    // holds no unsaved edit.
    if (!m_field->hasFocus() || !m_field->isModified())
        m_field->setText(color.hexString(m_supportsOpacity).value_or(QString()));
}

void DeviceColorSelectorWithHex::commitTyped()
{
    if (!m_field->isModified())
        return;
    // Cleared before refresh(), which would otherwise keep the typed text while the field still
    // has focus after Return. Unreadable input is thus replaced by the current colour.
    m_field->setModified(false);
    if (auto parsed = Color::fromHex(m_field->text().trimmed())) {
        if (!m_supportsOpacity)
            parsed->a = 1;
        if (!(*parsed == m_read()))
            m_write(*parsed);
    }
    refresh();
}
