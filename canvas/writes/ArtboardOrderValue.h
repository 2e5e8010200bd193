#pragma once

#include "platform/SimdTypes.h"

#include <QUuid>
#include <optional>

// An artboard's place in its screenshot order and on the canvas, captured so that a
// reorder can be undone.
struct ArtboardOrderValue {
    QUuid id;
    std::optional<qint64> sequenceIndex;
    Float3 position {};

    friend bool operator==(const ArtboardOrderValue &, const ArtboardOrderValue &) = default;
};
