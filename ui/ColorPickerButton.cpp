/*
 * Shows a colour as a swatch button and lets the user change it through a replaceable chooser. A
 * click runs open(), which hands the current colour to the chooser shared by every button and
 * passes a result to pick(). pick() updates the swatch and emits colorPicked, whereas setColor()
 * only updates the swatch, so code that sets a colour gets no signal back.
 */
#include "ui/ColorPickerButton.h"

#include <QColorDialog>

namespace {

std::optional<Color> chooseWithColorDialog(const Color &current, bool supportsOpacity, QWidget *parent)
{
    QColorDialog::ColorDialogOptions options;
    if (supportsOpacity)
        options |= QColorDialog::ShowAlphaChannel;
    const QColor chosen = QColorDialog::getColor(ColorPickerButton::toQColor(current), parent, QString(), options);
    // QColorDialog returns an invalid colour when cancelled.
    if (!chosen.isValid())
        return std::nullopt;
    // Without opacity support alpha is forced to 1, even if the current colour was translucent.
    return Color::rgba(chosen.redF(), chosen.greenF(), chosen.blueF(), supportsOpacity ? chosen.alphaF() : 1.0);
}

ColorPickerButton::Chooser &installedColorChooser()
{
    static ColorPickerButton::Chooser chooser = chooseWithColorDialog;
    return chooser;
}

} // namespace

ColorPickerButton::ColorPickerButton(bool supportsOpacity, QWidget *parent)
    : QToolButton(parent)
    , m_supportsOpacity(supportsOpacity)
{
    setObjectName(QStringLiteral("colorPicker"));
    setAutoRaise(false);
    setFixedSize(36, 22);
    setAccessibleName(tr("Color"));
    connect(this, &QToolButton::clicked, this, &ColorPickerButton::open);
    setColor(m_color);
}

QColor ColorPickerButton::toQColor(const Color &color)
{
    return QColor::fromRgbF(float(color.r), float(color.g), float(color.b), float(color.a));
}

void ColorPickerButton::setColor(const Color &color)
{
    m_color = color;
    // HexArgb puts alpha first: opaque red becomes #ffff0000.
    setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid palette(mid); border-radius: 4px; }")
                      .arg(toQColor(color).name(QColor::HexArgb)));
}

void ColorPickerButton::pick(const std::optional<Color> &color)
{
    // None counts as a real pick here and is reported as the clear colour; open() drops a
    // cancelled dialog before this point.
    const Color picked = color.value_or(Color::clear());
    setColor(picked);
    emit colorPicked(picked);
}

void ColorPickerButton::setChooser(Chooser chooser)
{
    installedColorChooser() = std::move(chooser);
}

void ColorPickerButton::resetChooser()
{
    installedColorChooser() = chooseWithColorDialog;
}

void ColorPickerButton::open()
{
    // A picker closed without a choice changes nothing.
    if (const auto chosen = installedColorChooser()(m_color, m_supportsOpacity, this))
        pick(chosen);
}
