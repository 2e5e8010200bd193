/*
 * Searches model records for a NaN or infinite number and returns the key path of the first one
 * found, or nullopt when there is none. The record checks list their plain numbers through
 * firstNonFinite and their vectors through vectorField; within and listField then prefix the outer
 * key as the result travels back up. The artboard check runs the device and block checks and
 * appends the owner's name. Each search stops at its first hit, so the order of the checks decides
 * which field is reported.
 */
#include "model/core/FiniteValues.h"

#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"

#include <cmath>
#include <initializer_list>

namespace FiniteValues {

namespace {

// Holds float and double fields alike: widening a float to double keeps NaN and infinity as they
// are, so the check on the double still holds for the float.
struct Number {
    const char *key;
    double value;
};

std::optional<QString> firstNonFinite(std::initializer_list<Number> numbers)
{
    for (const Number &number : numbers)
        if (!std::isfinite(number.value))
            return QString::fromLatin1(number.key);
    return std::nullopt;
}

// Names the vector as a whole, not the component: a NaN in size.y is reported as "size".
std::optional<QString> vectorField(const char *key, Float3 v)
{
    return isFinite(v) ? std::nullopt : std::optional(QString::fromLatin1(key));
}

std::optional<QString> vectorField(const char *key, Float2 v)
{
    return isFinite(v) ? std::nullopt : std::optional(QString::fromLatin1(key));
}

// "key.field", or "key[i].field" for an element of a list.
std::optional<QString> within(const char *key, const std::optional<QString> &field, std::optional<size_t> index = {})
{
    // An empty field passes straight through, so callers can wrap a check's result without testing
    // it first.
    if (!field)
        return std::nullopt;
    QString outer = QString::fromLatin1(key);
    // Tests whether an index was given, not its value, so element 0 still gets its "[0]".
    if (index)
        outer += QStringLiteral("[%1]").arg(*index);
    return outer + u'.' + *field;
}

std::optional<QString> strokeField(const VXTextStroke &s)
{
    return firstNonFinite({ { "width", s.width } });
}

std::optional<QString> shadowField(const VXTextShadow &s)
{
    return firstNonFinite({ { "radius", s.radius }, { "x", s.x }, { "y", s.y } });
}

// T must match in the list and in the check's parameter. When the overloaded name nonFiniteField
// is passed, T is settled by the list alone and then selects the overload, so a new element type
// needs an overload taking exactly const T &.
template <typename T>
std::optional<QString> listField(
    const char *key, const std::vector<T> &list, std::optional<QString> (*check)(const T &))
{
    for (size_t i = 0; i < list.size(); ++i)
        if (auto field = within(key, check(list[i]), i))
            return field;
    return std::nullopt;
}

// The result already carries one level of path, and a caller may add another: a NaN in the red of
// a shape's stroke comes out as "strokeColor.r" here and as "shape.strokeColor.r" from the image
// block check.
std::optional<QString> colorField(const char *key, const VXShapeColor &c)
{
    return within(key, firstNonFinite({ { "r", c.r }, { "g", c.g }, { "b", c.b }, { "a", c.a } }));
}

// “name”, as the user reads it in a message.
QString quoted(const QString &name)
{
    return u'\u201C' + name + u'\u201D';
}

} // namespace

bool isFinite(float value)
{
    return std::isfinite(value);
}

bool isFinite(double value)
{
    return std::isfinite(value);
}

bool isFinite(Float2 value)
{
    return std::isfinite(value.x) && std::isfinite(value.y);
}

bool isFinite(Float3 value)
{
    return std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z);
}

std::optional<QString> nonFiniteField(const VXTextBlock &b)
{
    if (auto field = firstNonFinite({ { "sizePt", b.sizePt }, { "paddingTop", b.paddingTop },
            { "paddingSides", b.paddingSides }, { "paddingLeft", b.paddingLeft }, { "paddingRight", b.paddingRight },
            { "lineSpacingMultiple", b.lineSpacingMultiple } }))
        return field;
    if (auto field = listField("textStrokes", b.textStrokes, strokeField))
        return field;
    if (auto field = listField("textShadows", b.textShadows, shadowField))
        return field;
    // A missing background holds no numbers, so it counts as finite.
    if (!b.textBackground)
        return std::nullopt;
    const VXTextBackground &box = *b.textBackground;
    return within("textBackground",
        firstNonFinite(
            { { "hPadding", box.hPadding }, { "vPadding", box.vPadding }, { "cornerRadius", box.cornerRadius } }));
}

std::optional<QString> nonFiniteField(const VXImageBlock &b)
{
    if (auto field = firstNonFinite({ { "xPct", b.xPct }, { "yPct", b.yPct }, { "scalePct", b.scalePct },
            { "opacity", b.opacity }, { "rotationDeg", b.rotationDeg } }))
        return field;
    // A block without a shape is done here; the artboard check uses the same test to call it an
    // image.
    if (!b.shape)
        return std::nullopt;
    const VXShapeRecipe &shape = *b.shape;
    if (auto field = within("shape",
            firstNonFinite({ { "aspect", shape.aspect }, { "strokeWidthPx", shape.strokeWidthPx },
                { "cornerRadiusPx", shape.cornerRadiusPx } })))
        return field;
    if (auto field = within("shape", colorField("strokeColor", shape.strokeColor)))
        return field;
    // The fill is optional within the shape, and its absence is not an error.
    return shape.fill ? within("shape", colorField("fill", *shape.fill)) : std::nullopt;
}

std::optional<QString> nonFiniteField(const VXShadowStyle &s)
{
    return firstNonFinite({ { "angleDeg", s.angleDeg }, { "distance", s.distance }, { "softness", s.softness },
        { "opacity", s.opacity } });
}

std::optional<QString> nonFiniteField(const DynamicBackgroundRecipe &r)
{
    // The brackets hold the entry's own key rather than a position, unlike the paths listField
    // builds.
    for (const auto &[key, color] : r.colors)
        if (!std::isfinite(color.opacity))
            return QStringLiteral("colors[%1].opacity").arg(key);
    for (const auto &[key, value] : r.props)
        if (!std::isfinite(value))
            return QStringLiteral("props[%1]").arg(key);
    if (!r.bakedGiant)
        return std::nullopt;
    return within(
        "bakedGiant", firstNonFinite({ { "width", r.bakedGiant->width }, { "height", r.bakedGiant->height } }));
}

std::optional<QString> nonFiniteField(const VXCallout &c)
{
    // The rectangle is checked as its four stored numbers, x, y, width and height, so the path
    // names the one at fault, as in "sourceRect.width".
    const QRectF &r = c.sourceRect;
    if (auto field = within("sourceRect",
            firstNonFinite({ { "x", r.x() }, { "y", r.y() }, { "width", r.width() }, { "height", r.height() } })))
        return field;
    if (auto field = firstNonFinite({ { "magnification", c.magnification }, { "cornerRadius", c.cornerRadius },
            { "borderWidth", c.borderWidth }, { "scale", c.scale } }))
        return field;
    return vectorField("positionOffset", c.positionOffset);
}

std::optional<QString> nonFiniteField(const VXModelTransforms::OverlayPlaneConfig &o)
{
    if (auto field = vectorField("size", o.size))
        return field;
    if (auto field = vectorField("positionOffset", o.positionOffset))
        return field;
    if (auto field = vectorField("normalAxis", o.normalAxis))
        return field;
    return firstNonFinite({ { "zOffset", o.zOffset }, { "cornerRadiusFactor", o.cornerRadiusFactor },
        { "overscanFactor", o.overscanFactor }, { "bezelSize", o.bezelSize } });
}

std::optional<QString> nonFiniteField(const LangPayload &payload)
{
    return listField("textBlocks", payload.textBlocks, nonFiniteField);
}

// Covers the device's own numbers first, then its overlay config and callouts through their own
// overloads, so one call answers for the whole device.
std::optional<QString> nonFiniteField(const VXModelInstance &d)
{
    // The braced list compiles only while all three pairs have the same type, so a property with
    // another vector type needs its own vectorField call.
    for (const auto &[key, value] : { std::pair("rotationEuler", d.rotationEuler()), std::pair("scale", d.scale()),
             std::pair("positionOffset", d.positionOffset()) })
        if (auto field = vectorField(key, value))
            return field;
    // An unset hinge angle is replaced by 0, which is finite, so only an angle that is present can
    // be reported.
    if (auto field = firstNonFinite({ { "uiOnlyOverlayCornerRadiusFactor", d.uiOnlyOverlayCornerRadiusFactor() },
            { "hingeAngleDeg", d.hingeAngleDeg().value_or(0) } }))
        return field;
    if (const auto overlay = d.dynamicOverlayConfig())
        if (auto field = within("dynamicOverlayConfig", nonFiniteField(*overlay)))
            return field;
    return listField("callouts", d.callouts(), nonFiniteField);
}

// Unlike the other checks, this one returns text that may end in an owner's name. A field of the
// artboard itself comes back as a bare path such as "shadowStyle.opacity", so a bare path means
// that no device or block is involved.
std::optional<QString> nonFiniteField(const VXArtboard &a)
{
    if (auto field = vectorField("position", a.position()))
        return field;
    if (auto field = vectorField("size", a.size()))
        return field;
    if (auto field
        = firstNonFinite({ { "perspectiveFOVDeg", a.perspectiveFOVDeg() }, { "orthoHeight", a.orthoHeight() } }))
        return field;
    if (a.shadowStyle())
        if (auto field = within("shadowStyle", nonFiniteField(*a.shadowStyle())))
            return field;
    if (a.dynamicBackground())
        if (auto field = within("dynamicBackground", nonFiniteField(*a.dynamicBackground())))
            return field;
    // A null entry in the list is skipped as having nothing to check. The label is read only after
    // a hit, when the device is known to exist.
    for (const auto &device : a.models())
        if (auto field = device ? nonFiniteField(*device) : std::nullopt)
            return *field + QStringLiteral(" of the device ") + quoted(device->instanceLabel());
    for (const VXTextBlock &block : a.textBlocks())
        if (auto field = nonFiniteField(block))
            return *field + QStringLiteral(" of the text block ") + quoted(block.role);
    // Shapes and images share one block type, so the word in the message is chosen by whether the
    // block has a shape.
    for (const VXImageBlock &block : a.imageBlocks())
        if (auto field = nonFiniteField(block))
            return *field + (block.shape ? QStringLiteral(" of the shape ") : QStringLiteral(" of the image "))
                + quoted(block.role);
    return std::nullopt;
}

// The test has to follow the cast, because a finite double can overflow to infinity as a float.
// NaN and infinity survive the cast and are refused too. Lost precision is accepted: 1e-50 is too
// small for a float, becomes 0 and is returned as 0.
std::optional<float> singlePrecision(double value)
{
    const auto narrowed = float(value);
    if (!std::isfinite(narrowed))
        return std::nullopt;
    return narrowed;
}

} // namespace FiniteValues
