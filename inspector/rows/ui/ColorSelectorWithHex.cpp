#include "inspector/rows/ui/ColorSelectorWithHex.h"

#include "ui/ColorPickerButton.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>

ColorSelectorWithHex::ColorSelectorWithHex(
    bool supportsOpacity, std::function<Color()> read, std::function<void(const Color &)> write, QWidget *parent)
    : ColorSelectorWithHex(Entry::checked, supportsOpacity, QStringLiteral("inspector.colorHex"), std::move(read),
        std::move(write), parent)
{
}

ColorSelectorWithHex::ColorSelectorWithHex(Entry entry, bool supportsOpacity, const QString &hexFieldName,
    std::function<Color()> read, std::function<void(const Color &)> write, QWidget *parent)
    : QWidget(parent)
    , m_entry(entry)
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
    connect(m_picker, &ColorPickerButton::colorPicked, this, [this](const Color &color) {
        m_write(color);
        refresh();
    });
    m_field->setMaximumWidth(92);
    m_field->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::textEdited, this,
        [this](const QString &text) { setValid(Color::fromHex(text.trimmed()).has_value()); });
    connect(m_field, &QLineEdit::returnPressed, this, &ColorSelectorWithHex::commit);
    row->addWidget(m_picker);
    row->addWidget(m_field);
    syncFromColor();
}

QString ColorSelectorWithHex::placeholderFor(const Color &color, bool supportsOpacity)
{
    return supportsOpacity && color.a < 1 ? QStringLiteral("#FFFFFFFF") : QStringLiteral("#FFFFFF");
}

QString ColorSelectorWithHex::shownText(const Color &color, bool supportsOpacity)
{
    const bool alpha = supportsOpacity && color.a < 1;
    return color.hexString(alpha).value_or(alpha ? QStringLiteral("#FFFFFFFF") : QStringLiteral("#FFFFFF"));
}

void ColorSelectorWithHex::refresh()
{
    const Color color = m_read();
    m_picker->setColor(color);
    const bool alpha = m_entry == Entry::checked && m_supportsOpacity;
    m_field->setPlaceholderText(placeholderFor(color, alpha));
    // A focused field shows a colour changed elsewhere (an undo) too, unless the user is
    // typing in it; what it wrote itself stays as typed.
    if (!m_field->hasFocus() || (!m_field->isModified() && m_fieldColor != color))
        syncFromColor();
}

void ColorSelectorWithHex::syncFromColor()
{
    const Color color = m_read();
    m_picker->setColor(color);
    const bool alpha = m_entry == Entry::checked && m_supportsOpacity;
    m_field->setPlaceholderText(placeholderFor(color, alpha));
    const QString text = shownText(color, alpha);
    if (m_field->text() != text)
        m_field->setText(text);
    m_field->setModified(false);
    m_fieldColor = color;
    setValid(true);
}

void ColorSelectorWithHex::setValid(bool valid)
{
    m_valid = valid;
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Text, valid ? QWidget::palette().color(QPalette::Text) : QColor(Qt::red));
    m_field->setPalette(palette);
}

void ColorSelectorWithHex::commit()
{
    // Only typed text is written: untouched, the field may stand for a colour undone since.
    if (!m_field->isModified())
        return;
    // The typed alpha is kept as typed, also where opacity is not offered.
    const QString typed = m_field->text();
    auto parsed = Color::fromHex(typed.trimmed());
    setValid(parsed.has_value());
    if (!parsed)
        return;
    // Six digits with or without their hash sign, counted as typed, leave the opacity alone.
    if (m_entry == Entry::keepingOpacity && m_supportsOpacity && typed.size() <= 7)
        parsed->a *= m_read().a;
    m_write(*parsed);
    m_field->setModified(false);
    m_fieldColor = m_read();
    m_picker->setColor(*m_fieldColor);
}

bool ColorSelectorWithHex::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::FocusOut) {
        const Color before = m_read();
        commit();
        // Left with a colour change, the text takes the shown form at once.
        if (m_valid && !(m_read() == before))
            syncFromColor();
    }
    return QWidget::eventFilter(watched, event);
}

void ColorSelectorWithHex::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    syncFromColor();
}
