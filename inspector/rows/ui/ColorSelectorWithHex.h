#pragma once

#include "platform/Color.h"

#include <QWidget>
#include <functional>

class ColorPickerButton;
class QLineEdit;

// The inspectors' colour control: the shared picker's swatch and a hex field side by
// side over one colour the caller owns. The entry decides how typed text reaches it.
class ColorSelectorWithHex : public QWidget
{
    Q_OBJECT

public:
    enum class Entry {
        // The field shows the colour while it has no focus; typed text is checked on every
        // keystroke (red while it does not parse) and written, alpha included, on Return or
        // when the field is left. A rejected text changes nothing. Fixed-pitch, at most 92 px.
        checked,
        // The field shows the colour unless the user types; an edited text that parses is
        // written when editing finishes, opaque where opacity is not offered and only if it
        // changes the colour, and the field shows the colour again. 92 px in the normal font.
        whenFinished,
    };

    // The checked entry, in the field named "inspector.colorHex".
    ColorSelectorWithHex(bool supportsOpacity, std::function<Color()> read, std::function<void(const Color &)> write,
        QWidget *parent = nullptr);
    ColorSelectorWithHex(Entry entry, bool supportsOpacity, const QString &hexFieldName, std::function<Color()> read,
        std::function<void(const Color &)> write, QWidget *parent = nullptr);

    // "#FFFFFFFF" for a translucent colour when opacity is edited, else "#FFFFFF".
    [[nodiscard]] static QString placeholderFor(const Color &color, bool supportsOpacity);
    // The shown form: eight digits only for a translucent colour when opacity is edited.
    [[nodiscard]] static QString shownText(const Color &color, bool supportsOpacity);

    // The colour changed from outside: the swatch follows, the text too unless the user types.
    void refresh();
    [[nodiscard]] bool isValidHex() const { return m_valid; }
    [[nodiscard]] QLineEdit *hexField() const { return m_field; }
    [[nodiscard]] ColorPickerButton *picker() const { return m_picker; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void syncFromColor();
    void setValid(bool valid);
    void commit();
    void commitFinished();

    Entry m_entry;
    bool m_supportsOpacity;
    std::function<Color()> m_read;
    std::function<void(const Color &)> m_write;
    ColorPickerButton *m_picker;
    QLineEdit *m_field;
    bool m_valid = true;
};
