/*
 * Draws one colour preset and keeps it square in whatever column width the grid gives it. The base
 * class receives the selection flag and asks fill() for the brush.
 */
#include "backgrounds/ui/BackgroundColorSwatch.h"

#include "platform/Color.h"
#include "ui/RichTip.h"

BackgroundColorSwatch::BackgroundColorSwatch(BackgroundColorPreset preset, bool isSelected, QWidget *parent)
    : PresetSwatch(4, isSelected, parent)
    , m_preset(std::move(preset))
{
    setObjectName(QStringLiteral("colorSwatch.") + m_preset.name);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMinimumWidth(10);
    const QString hex = m_preset.hex.toUpper();
    setAccessibleName(m_preset.name + QStringLiteral(", ") + hex);
    RichTip::attach(this, m_preset.name + QLatin1Char(' ') + hex);
}

QSize BackgroundColorSwatch::sizeHint() const
{
    return { 24, 24 };
}

QSize BackgroundColorSwatch::minimumSizeHint() const
{
    return { 10, 10 };
}

QBrush BackgroundColorSwatch::fill(const QRectF &) const
{
    // A code that does not parse draws white; the preset can still be chosen.
    const Color c = Color::fromHex(m_preset.hex).value_or(Color::white());
    return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a));
}

// Setting the height brings a second resize event; by then height and width agree, so the
// comparison ends the exchange. A swatch laid out 31 wide and 24 high becomes 31 high.
void BackgroundColorSwatch::resizeEvent(QResizeEvent *event)
{
    PresetSwatch::resizeEvent(event);
    // Square: as high as the grid makes it wide.
    if (height() != width())
        setFixedHeight(width());
}
