/*
 * Parses the grey once, with black if the parse yields nothing.
 */
#include "model/core/DefaultTextColor.h"

const Color &defaultTextColor()
{
    static const Color color = Color::fromHex(u"#777777").value_or(Color::black());
    return color;
}
