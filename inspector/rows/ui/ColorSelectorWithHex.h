#pragma once

#include "platform/Color.h"

#include <QWidget>
#include <functional>
#include <optional>

class ColorPickerButton;
class QLineEdit;

// The inspectors' colour control: the shared picker's swatch and a hex field side by
// side over one colour the caller owns. The entry decides how typed text reaches it.
class ColorSelectorWithHex : public QWidget
{
    Q_OBJECT

public:
    enum class Entry {
        // The field shows the colour unless the user is typing in it; typed text is checked
        // on every keystroke (red while it does not parse) and written, alpha included, on
        // Return or when the field is left; untouched text is never written. A rejected text
        // changes nothing and stays, in red. Fixed-pitch, at most 92 px.
        checked,
        // As checked, but the field shows the colour without its alpha, and where opacity is
        // edited a code of at most seven characters keeps the colour's opacity.
        keepingOpacity,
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

    Entry m_entry;
    bool m_supportsOpacity;
    std::function<Color()> m_read;
    std::function<void(const Color &)> m_write;
    ColorPickerButton *m_picker;
    QLineEdit *m_field;
    bool m_valid = true;
    // The colour the field's text stands for: the one last shown, or written from it.
    std::optional<Color> m_fieldColor;
};
