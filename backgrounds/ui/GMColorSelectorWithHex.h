#pragma once

#include "backgrounds/HexColorInput.h"
#include "platform/Color.h"

#include <QWidget>

class ColorPickerButton;
class QLineEdit;

// One colour edited two ways side by side: a picker button and a hex code field. Both
// report the user's colour through colorEdited; a colour set from outside rewrites the
// field unless the user is typing in it.
class GMColorSelectorWithHex : public QWidget
{
    Q_OBJECT

public:
    explicit GMColorSelectorWithHex(bool supportsOpacity, QWidget *parent = nullptr);

    [[nodiscard]] Color color() const { return m_color; }
    // From outside (the palette, undo): never reported back.
    void setColor(const Color &color);
    // What the picker delivers when the user chooses a colour.
    void pickColor(const Color &color);

    [[nodiscard]] const HexColorInput &hexInput() const { return m_input; }
    [[nodiscard]] QLineEdit *hexField() const { return m_field; }
    [[nodiscard]] ColorPickerButton *picker() const { return m_picker; }

signals:
    void colorEdited(const Color &color);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void store(const Color &color);
    void showInput();

    Color m_color = Color::white();
    HexColorInput m_input;
    ColorPickerButton *m_picker;
    QLineEdit *m_field;
};
