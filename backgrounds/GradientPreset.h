#pragma once

#include "model/core/StoredRecord.h"
#include "platform/Color.h"

#include <QStringList>
#include <QUuid>
#include <nlohmann/json_fwd.hpp>
#include <utility>
#include <vector>

// A named list of colour texts offered as a two-colour background gradient.
struct GradientPreset {
    // Identity for lists only: fresh for every preset made or decoded, never coded or compared.
    QUuid id = QUuid::createUuid();
    qint64 index = 0;
    QString name;
    // Top first, each in a form Color::fromHex reads.
    QStringList colors;

    // The colours that parse, in order.
    [[nodiscard]] std::vector<Color> parsedColors() const;
    // Top and bottom: the first two parsed colours, one colour twice, or blue over purple.
    [[nodiscard]] std::pair<Color, Color> endColors() const;

    friend bool operator==(const GradientPreset &a, const GradientPreset &b)
    {
        return a.index == b.index && a.name == b.name && a.colors == b.colors;
    }
};

// The key that ties a background gradient to the preset it came from: the two end colours
// as lower-case "#rrggbb", top first, joined by "|"; alpha never counts, and a colour
// outside sRGB reads as white.
[[nodiscard]] QString gradientSignature(const Color &top, const Color &bottom);

// {"index", "name", "colors"}; reading requires all three and throws JsonDecodingError.
GLIMMET_STORED_RECORD(GradientPreset)
