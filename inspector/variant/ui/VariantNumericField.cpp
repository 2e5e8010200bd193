/*
 * Edits one number through a read and a write callback; the text is just a rounded view of it.
 * Typed text goes through commit(), arrow keys through stepped(), and both then show what m_read
 * returns, so a value the owner adjusts or refuses appears as it really is.
 */
#include "inspector/variant/ui/VariantNumericField.h"

#include <QKeyEvent>
#include <QLocale>
#include <algorithm>

VariantNumericField::VariantNumericField(std::optional<double> step, InspectorSliderRowRules::Range range,
    std::function<double()> read, std::function<void(double)> write, QWidget *parent)
    : QLineEdit(parent)
    , m_step(step)
    , m_range(range)
    , m_read(std::move(read))
    , m_write(std::move(write))
{
    setPlaceholderText(QStringLiteral("0"));
    setFixedWidth(56);
    setAlignment(Qt::AlignRight);
    connect(this, &QLineEdit::editingFinished, this, &VariantNumericField::commit);
    refresh();
}

QString VariantNumericField::format(double value, const QLocale &locale)
{
    // 12.345 reads as 12.3; 1234 needs more than three digits and switches to exponent form.
    return locale.toString(value, 'g', 3);
}

double VariantNumericField::stepped(double value, std::optional<double> step, InspectorSliderRowRules::Range range,
    bool increment, bool shift, bool option)
{
    // Without a step, a range of 0 to 100 moves by 0.5 a press, by 5 with Shift and by 0.05 with
    // Alt.
    double s = step.value_or((range.upper - range.lower) / 200);
    if (shift)
        s *= 10;
    if (option)
        s *= 0.1;
    return std::min(range.upper, std::max(range.lower, increment ? value + s : value - s));
}

void VariantNumericField::refresh()
{
    // Outside updates must not overwrite a half-typed number.
    if (!hasFocus())
        setText(format(m_read(), locale()));
}

void VariantNumericField::commit()
{
    // Only a typed value is written: a field passed through keeps the precise value it shows
    // rounded, and leaves no step.
    if (isModified()) {
        bool ok = false;
        const double typed = locale().toDouble(text().trimmed(), &ok);
        if (ok)
            m_write(typed);
    }
    // Replaces unreadable text with the current value. setText() also clears the modified flag, so
    // a second editingFinished without new typing writes nothing.
    setText(format(m_read(), locale()));
}

void VariantNumericField::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool up = key == Qt::Key_Up || key == Qt::Key_Right;
    const bool down = key == Qt::Key_Down || key == Qt::Key_Left;
    if (!up && !down) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool option = event->modifiers() & Qt::AltModifier;
    // Both held cancel out.
    m_write(stepped(m_read(), m_step, m_range, up, shift && !option, option && !shift));
    setText(format(m_read(), locale()));
    event->accept();
}
