/*
 * Turns a slot's parameters and a seed into SVG wave bands, and works out the grain strength.
 * Callers merge the recipe into the slot's defaults with slotParameters and mix the seed with
 * slotSeed first. The same inputs draw the same bands, because the random numbers come only from
 * the seeded generator.
 */
#include "backgrounds/DynamicBackgroundGenerators.h"

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

double parameter(const DynamicBackgroundGenerators::Parameters &parameters, const char *name, double fallback)
{
    const auto found = parameters.find(QLatin1StringView(name));
    return found == parameters.end() ? fallback : found->second;
}

QString fixed(double value, int decimals)
{
    return QString::asprintf(decimals == 1 ? "%.1f" : "%.2f", value);
}

QString whole(double value)
{
    return QString::number(static_cast<qint64>(value));
}

} // namespace

double DynamicBackgroundGenerators::Mulberry32::next()
{
    // Unsigned arithmetic wraps by definition, so the sequence is the same on each platform.
    // Dividing by 2^32 gives values from 0 up to but not including 1.
    m_state += 0x6D2B79F5u;
    std::uint32_t t = m_state;
    t = (t ^ (t >> 15)) * (t | 1u);
    t ^= t + (t ^ (t >> 7)) * (t | 61u);
    return static_cast<double>(t ^ (t >> 14)) / 4294967296.0;
}

DynamicBackgroundGenerators::Parameters DynamicBackgroundGenerators::slotParameters(
    const DynamicBackgroundDesign::Slot &slot, const DynamicBackgroundRecipe &recipe)
{
    Parameters parameters = slot.defaults;
    // Only names among the slot's defaults are looked up, so recipe entries for unknown properties
    // have no effect.
    for (auto &[name, value] : parameters) {
        const auto override = recipe.props.find(slot.id + u'.' + name);
        if (override != recipe.props.end())
            value = override->second;
    }
    return parameters;
}

std::uint32_t DynamicBackgroundGenerators::slotHash(const QString &slotID)
{
    std::uint32_t h = 0x811C9DC5u;
    for (const QChar unit : slotID) {
        // The order of xor and multiplication is part of the result: changing it would alter the
        // waves that existing seeds draw.
        h ^= unit.unicode();
        h *= 0x01000193u;
    }
    return h;
}

std::uint32_t DynamicBackgroundGenerators::slotSeed(const QString &slotID, quint64 recipeSeed)
{
    // Only the low 32 bits of the recipe's seed count, so 1 and 2^32 + 1 draw the same waves. The
    // sum may wrap.
    return slotHash(slotID) + static_cast<std::uint32_t>(recipeSeed & 0xFFFFFFFFu);
}

QString DynamicBackgroundGenerators::waves(const Parameters &parameters, std::uint32_t seed, const QString &id,
    const Paint &paint, double width, double height)
{
    const double W = width;
    const double H = height;
    const double countValue = std::round(parameter(parameters, "count", 1));
    // Beyond any sensible stack; keeps a hostile value from looping for ever.
    const int n = !(countValue >= 2) ? 1 : static_cast<int>(std::min(countValue, 1000.0));
    const double h = parameter(parameters, "height", 0.3);
    const double s = parameter(parameters, "softness", 0);
    const double blur = s * H * 0.02;

    QString out;
    // A blur of half a pixel or less is left out. At height 2796, softness 0.5 gives 27.96 pixels.
    const bool filtered = blur > 0.5;
    if (filtered) {
        out += u"<filter id=\""_s + id + u"-f\" x=\"-5%\" y=\"-30%\" width=\"110%\" height=\"160%\">"_s
            + u"<feGaussianBlur stdDeviation=\""_s + fixed(blur, 1) + u"\"/></filter>"_s;
    }
    out += u"<g fill=\""_s + paint.fill + u"\" fill-opacity=\""_s + paint.fillOpacity + u"\" opacity=\""_s
        + paint.opacity + u'"';
    if (filtered)
        out += u" filter=\"url(#"_s + id + u"-f)\""_s;
    out += u'>';

    const double A = H * h * 0.22;
    Mulberry32 random(seed);
    for (int t = 0; t < n; ++t) {
        // Later bands sit lower and are painted over earlier ones. With three bands and height 0.3
        // the base lines lie at 0.70, 0.78 and 0.87 of H; the added 0.6 keeps the last one above
        // the bottom edge.
        const double base = (1 - (1 - t / (n + 0.6)) * h) * H;
        // Five draws per band, in separate statements, fix which number goes where; within one
        // expression the order of calls would not be guaranteed.
        const double r1 = random.next();
        const double r2 = random.next();
        const double r3 = random.next();
        const double r4 = random.next();
        const double r5 = random.next();
        const double amp = (r1 * 0.8 + 0.6) * A;
        // The first sine makes 1 to 2.5 waves across the width, the second 2.5 to 4.5 at 0.45 of
        // the amplitude.
        const double f1 = (r2 * 1.5 + 1) * 2 * std::numbers::pi / W;
        const double f2 = (r3 * 2 + 2.5) * 2 * std::numbers::pi / W;
        const double p1 = r4 * 6.283;
        const double p2 = r5 * 6.283;
        const auto y
            = [&](double x) { return (std::sin(f1 * x + p1) * amp + base) + std::sin(f2 * x + p2) * (amp * 0.45); };
        // The outline starts at the bottom left, follows the curve in 96 straight pieces and
        // closes along the bottom edge.
        QString path = u"M0 "_s + whole(H) + u" L0 "_s + fixed(y(0), 1);
        for (int i = 1; i <= 96; ++i) {
            const double x = i * W / 96;
            path += u" L"_s + fixed(x, 1) + u' ' + fixed(y(x), 1);
        }
        path += u" L"_s + whole(W) + u' ' + whole(H) + u" Z"_s;
        // Bands grow more opaque towards the front: three get 0.57, 0.78 and 1.00, and a single
        // one gets 1.00.
        const double bandOpacity = (t + 1) * 0.65 / n + 0.35;
        out += u"<path d=\""_s + path + u"\" opacity=\""_s + fixed(bandOpacity, 2) + u"\"/>"_s;
    }
    out += u"</g>"_s;
    return out;
}

double DynamicBackgroundGenerators::grainAmount(const Parameters &parameters)
{
    const double a = parameter(parameters, "amount", 0);
    // The negated test also turns NaN into 0.
    if (!(a > 0))
        return 0;
    return a > 1 ? 1 : a;
}
