#pragma once

#include <QString>

// Paragraph alignment carried by a text block.
enum class TextAlignment { leading, center, trailing };

// Case-insensitive: "leading"/"left", "center", "trailing"/"right"; anything else is center.
TextAlignment textAlignment(QStringView name);
size_t qHash(TextAlignment alignment, size_t seed = 0);
