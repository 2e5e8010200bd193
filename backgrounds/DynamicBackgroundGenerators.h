#pragma once

#include "backgrounds/DynamicBackgroundDesign.h"
#include "backgrounds/DynamicBackgroundPaint.h"
#include "model/core/DynamicBackgroundRecipe.h"

#include <QString>
#include <cstdint>
#include <map>

// The artwork generators of design slots and the seeded random numbers that they and
// the grain noise share. Everything here depends only on its arguments.
class DynamicBackgroundGenerators
{
public:
    using Paint = DynamicBackgroundPaint;
    using Parameters = std::map<QString, double>;

    // The seeded 32-bit generator; arithmetic wraps modulo 2^32.
    class Mulberry32
    {
    public:
        explicit Mulberry32(std::uint32_t state)
            : m_state(state)
        {
        }
        // A number in [0, 1).
        double next();

    private:
        std::uint32_t m_state;
    };

    // The slot's declared defaults, each replaced by the recipe's value under "slot.name".
    static Parameters slotParameters(const DynamicBackgroundDesign::Slot &slot, const DynamicBackgroundRecipe &recipe);
    // FNV-1a over the UTF-16 code units.
    static std::uint32_t slotHash(const QString &slotID);
    static std::uint32_t slotSeed(const QString &slotID, quint64 recipeSeed);

    // The SVG fragment of a "waves" slot across width × height pixels; ids start with `id`.
    static QString waves(const Parameters &parameters, std::uint32_t seed, const QString &id, const Paint &paint,
        double width, double height);
    // "amount" clamped to 0...1.
    static double grainAmount(const Parameters &parameters);

    DynamicBackgroundGenerators() = delete;
};
