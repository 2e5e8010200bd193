#pragma once

#include "platform/Color.h"

#include <QString>
#include <optional>

// The hex field beside a colour picker: the text, whether it parses, and when a typed
// code reaches the colour (Return, or leaving the field with a changed text). The colour
// rewrites the text only while the field is not focused.
class HexColorInput
{
public:
    explicit HexColorInput(bool supportsOpacity)
        : m_supportsOpacity(supportsOpacity)
    {
    }

    // "#FFFFFFFF" with opacity, else "#FFFFFF": the placeholder, the length limit and the
    // text of a colour without an sRGB form.
    [[nodiscard]] QString codeTemplate() const;

    [[nodiscard]] const QString &text() const { return m_text; }
    [[nodiscard]] bool isValid() const { return m_valid; }
    [[nodiscard]] bool isFocused() const { return m_focused; }

    // The colour's code becomes the text and the last committed one.
    void syncFromColor(const Color &color);
    // A colour changed elsewhere: the text follows unless the user is typing.
    void colorDidChange(const Color &color);
    // Typing or pasting: the text is cut to the template's length; the colour is untouched.
    void setText(const QString &text);
    // Return: the parsed colour to store, none (and red text) when it does not parse.
    std::optional<Color> commit();
    // Leaving the field commits a changed text; the colour to store, if any.
    std::optional<Color> setFocused(bool focused);

private:
    bool m_supportsOpacity;
    QString m_text;
    QString m_original;
    bool m_valid = true;
    bool m_focused = false;
};
