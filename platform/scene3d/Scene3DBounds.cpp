/*
 * Grows, joins and transforms axis-aligned boxes, all through include().
 */
#include "platform/scene3d/Scene3DBounds.h"

#include "platform/scene3d/Float4x4.h"

#include <algorithm>

void Scene3DBounds::include(Float3 p)
{
    // The empty box's corners must not take part: min starts at 1, so including x = 5 would
    // wrongly leave min.x at 1.
    if (isEmpty()) {
        min = max = p;
        return;
    }
    min = { std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z) };
    max = { std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z) };
}

Scene3DBounds Scene3DBounds::united(const Scene3DBounds &other) const
{
    if (other.isEmpty())
        return *this;
    // If this box is empty, the first include replaces it.
    Scene3DBounds r = *this;
    r.include(other.min);
    r.include(other.max);
    return r;
}

Scene3DBounds Scene3DBounds::transformed(const Float4x4 &matrix) const
{
    if (isEmpty())
        return {};
    Scene3DBounds r;
    for (int i = 0; i < 8; ++i)
        r.include(matrix.transformPoint({ i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z }));
    return r;
}
