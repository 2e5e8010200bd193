/*
 * Decides whether an image block still counts as a shape, and hashes a block over the fields its
 * equality compares.
 */
#include "model/core/VXImageBlock.h"

#include "model/core/VXShapeKind.h"

#include <QHashFunctions>

namespace {
size_t hashImageNumber(double value, size_t seed)
{
    // Both zeros compare equal, so -0.0 is fed as 0.0 to keep equal blocks hashing alike.
    return qHash(value == 0 ? 0.0 : value, seed);
}
} // namespace

std::optional<VXShapeRecipe> VXImageBlock::shapeRecipe() const
{
    if (!shape || !shapeKindFromString(shape->kindRaw))
        return std::nullopt;
    // A recipe baked as "a.png" on a block whose ref now names "b.png" gives none, as does one
    // never baked.
    if (!shape->bakedAssetName || *shape->bakedAssetName != ref.fileName())
        return std::nullopt;
    return shape;
}

size_t qHash(const VXImageBlock &block, size_t seed)
{
    seed = qHashMulti(seed, block.id, block.role, block.index, block.ref);
    for (const double v : { block.xPct, block.yPct, block.scalePct, block.opacity, block.rotationDeg })
        seed = hashImageNumber(v, seed);
    seed = qHash(block.shape.has_value(), seed);
    return block.shape ? qHash(*block.shape, seed) : seed;
}
