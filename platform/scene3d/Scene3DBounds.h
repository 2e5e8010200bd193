#pragma once

#include "platform/SimdTypes.h"

struct Float4x4;

// An axis-aligned box; the empty box (min above max) is the identity of union.
struct Scene3DBounds {
    Float3 min { 1, 1, 1 };
    Float3 max { -1, -1, -1 };
    friend bool operator==(const Scene3DBounds &, const Scene3DBounds &) = default;

    static Scene3DBounds empty() { return {}; }
    [[nodiscard]] bool isEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    [[nodiscard]] Float3 center() const { return (min + max) * 0.5f; }
    [[nodiscard]] Float3 extents() const { return isEmpty() ? Float3 {} : max - min; }
    void include(Float3 p);
    [[nodiscard]] Scene3DBounds united(const Scene3DBounds &other) const;
    // The box around the eight transformed corners.
    [[nodiscard]] Scene3DBounds transformed(const Float4x4 &matrix) const;
};
