#pragma once

#include "platform/Color.h"

#include <QWidget>
#include <functional>

class ColorPickerButton;
class QLineEdit;

// The devices section's colour control: the shared picker's swatch and a hex field that
// takes 3, 4, 6 or 8 digits. A typed code that does not parse leaves the colour as it is.
class DeviceColorSelectorWithHex : public QWidget
{
    Q_OBJECT

public:
    DeviceColorSelectorWithHex(bool supportsOpacity, const QString &hexFieldName, std::function<Color()> read,
        std::function<void(const Color &)> write, QWidget *parent = nullptr);

    // The colour changed from outside: swatch and field follow unless the user types.
    void refresh();
    [[nodiscard]] QLineEdit *hexField() const { return m_field; }
    [[nodiscard]] ColorPickerButton *picker() const { return m_picker; }

private:
    void commitTyped();

    bool m_supportsOpacity;
    std::function<Color()> m_read;
    std::function<void(const Color &)> m_write;
    ColorPickerButton *m_picker;
    QLineEdit *m_field;
};
