#pragma once

#include <QString>
#include <array>

// The nine named font weights of a text block.
enum class FontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

inline constexpr std::array<FontWeight, 9> allFontWeights { FontWeight::ultraLight, FontWeight::thin, FontWeight::light,
    FontWeight::regular, FontWeight::medium, FontWeight::semibold, FontWeight::bold, FontWeight::heavy,
    FontWeight::black };

// "ultraLight", "thin", ... "black".
QString toString(FontWeight weight);
// "Ultra Light", "Thin", ... "Black", as weight menus show them.
QString fontWeightTitle(FontWeight weight);
// Case-insensitive weight name; any other name gives regular.
FontWeight fontWeight(QStringView name);
size_t qHash(FontWeight weight, size_t seed = 0);
