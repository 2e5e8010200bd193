#pragma once

#include "platform/Color.h"

#include <QToolButton>
#include <functional>
#include <optional>

// The one colour picker every hex-field selector wraps: a swatch that opens the
// picker (hue and saturation field, alpha slider when opacity may be edited, swatches,
// eyedropper). Colours set from outside are never reported back; only a pick is.
class ColorPickerButton : public QToolButton
{
    Q_OBJECT

public:
    // Opens the picker over the colour and answers the chosen one, or none when closed
    // without a choice. Replaced in tests.
    using Chooser = std::function<std::optional<Color>(const Color &current, bool supportsOpacity, QWidget *parent)>;

    explicit ColorPickerButton(bool supportsOpacity, QWidget *parent = nullptr);

    [[nodiscard]] Color color() const { return m_color; }
    void setColor(const Color &color);
    [[nodiscard]] bool supportsOpacity() const { return m_supportsOpacity; }

    // What the picker delivers: a picked colour, or none when it wrote no colour, which
    // stands for the fully transparent colour. Reported through colorPicked.
    void pick(const std::optional<Color> &color);

    // The chooser every button uses; the standard one is a Qt colour dialog.
    static void setChooser(Chooser chooser);
    static void resetChooser();

    [[nodiscard]] static QColor toQColor(const Color &color);

signals:
    void colorPicked(const Color &color);

private:
    void open();

    const bool m_supportsOpacity;
    Color m_color = Color::white();
};
