/*
 * Keeps a typed hex code apart from the colour until it is committed: edits change only the text
 * and its validity, and the caller must store whatever colour commit or setFocused returns.
 */
#include "backgrounds/HexColorInput.h"

QString HexColorInput::codeTemplate() const
{
    return m_supportsOpacity ? QStringLiteral("#FFFFFFFF") : QStringLiteral("#FFFFFF");
}

void HexColorInput::syncFromColor(const Color &color)
{
    m_text = color.hexString(m_supportsOpacity).value_or(codeTemplate());
    m_original = m_text;
    m_valid = true;
}

void HexColorInput::colorDidChange(const Color &color)
{
    if (!m_focused)
        syncFromColor(color);
}

void HexColorInput::setText(const QString &text)
{
    // Cut before parsing, so surrounding spaces of a pasted code may cost digits.
    m_text = text.left(codeTemplate().size());
    m_valid = Color::fromHex(m_text).has_value();
}

std::optional<Color> HexColorInput::commit()
{
    const auto parsed = Color::fromHex(m_text);
    if (!parsed) {
        m_valid = false;
        return std::nullopt;
    }
    // Moving the comparison text forward keeps a later loss of focus from committing the same code
    // again.
    m_original = m_text;
    m_valid = true;
    return parsed;
}

std::optional<Color> HexColorInput::setFocused(bool focused)
{
    const bool lost = m_focused && !focused;
    m_focused = focused;
    if (lost && m_text != m_original)
        return commit();
    return std::nullopt;
}
