/*
 * Converts between the model's colours and numbers and the text of the builder's fields. typeHex()
 * ignores unfinished input, while commitHex() returns text to show in either case, so the field
 * ends on a colour.
 */
#include "backgrounds/DynamicBackgroundRowValues.h"

#include "backgrounds/DynamicBackgroundBuilderModel.h"

#include <cmath>

QString DynamicBackgroundRowValues::hexDigits(const QString &hex)
{
    return hex.startsWith(u'#') ? hex.mid(1) : hex;
}

void DynamicBackgroundRowValues::typeHex(
    DynamicBackgroundBuilderModel &model, const DynamicBackgroundDesign::ColorRow &row, const QString &hexText)
{
    // Shorter text is a colour still being typed, so the model stays as it is.
    if (hexText.size() != 6)
        return;
    if (const auto hex = DynamicBackgroundColorRow::normalizedHex(u'#' + hexText))
        model.setHex(*hex, row);
}

QString DynamicBackgroundRowValues::commitHex(
    DynamicBackgroundBuilderModel &model, const DynamicBackgroundDesign::ColorRow &row, const QString &hexText)
{
    const auto hex = DynamicBackgroundColorRow::normalizedHex(u'#' + hexText);
    if (!hex)
        return hexDigits(model.color(row).first);
    model.setHex(*hex, row);
    return hexDigits(*hex);
}

int DynamicBackgroundRowValues::opacityPercent(double opacity)
{
    // Rounds before the cast, which would truncate: 0.125 gives 12.5 and then 13.
    return int(std::round(opacity * 100));
}

double DynamicBackgroundRowValues::opacityFromPercent(double percent)
{
    const double x = percent / 100;
    return x <= 0 ? 0 : (x > 1 ? 1 : x);
}

double DynamicBackgroundRowValues::propValue(
    const DynamicBackgroundBuilderModel &model, const DynamicBackgroundDesign::PropSpec &prop)
{
    const auto &props = model.draft().props;
    const auto found = props.find(prop.key);
    return found != props.end() ? found->second : prop.defaultValue;
}

QString DynamicBackgroundRowValues::valueText(const DynamicBackgroundDesign::PropSpec &prop, double value)
{
    // The step selects the form, not the value: 3.6 reads 4 with a step of 1 and 360% with a step
    // of 0.1.
    if (prop.step >= 1)
        return QString::number(qint64(std::round(value)));
    return QString::number(qint64(std::round(value * 100))) + u'%';
}
