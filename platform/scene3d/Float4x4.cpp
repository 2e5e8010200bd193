/*
 * Builds and applies the 4×4 transforms that place entities and project them for a camera. The
 * factories start from a default matrix, which is the identity, and write just the entries that
 * differ. Vectors are columns: the matrix stands on the left, and in a product the right-hand
 * factor acts first. All access goes through at(row, column), which hides the column-major
 * storage.
 */
#include "platform/scene3d/Float4x4.h"

#include <cmath>

Float4x4 Float4x4::fromTranslationRotationScale(Float3 translation, Quatf rotation, Float3 scale)
{
    // Normalised first, so a rotation of another length adds no scale of its own.
    const Quatf q = rotation.normalized();
    const Float3 columns[3]
        = { q.act({ 1, 0, 0 }) * scale.x, q.act({ 0, 1, 0 }) * scale.y, q.act({ 0, 0, 1 }) * scale.z };
    Float4x4 r;
    for (int c = 0; c < 3; ++c) {
        r.at(0, c) = columns[c].x;
        r.at(1, c) = columns[c].y;
        r.at(2, c) = columns[c].z;
    }
    r.at(0, 3) = translation.x;
    r.at(1, 3) = translation.y;
    r.at(2, 3) = translation.z;
    return r;
}

Float4x4 Float4x4::perspective(float verticalFovRadians, float aspect, float nearZ, float farZ)
{
    const float f = 1.0f / std::tan(verticalFovRadians / 2);
    Float4x4 r;
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    // Maps -nearZ to depth -1 and -farZ to 1 after the division by w. With near 1 and far 3 the
    // two entries are -2 and -3: z = -1 gives -1 over w = 1, and z = -3 gives 3 over w = 3.
    r.at(2, 2) = (farZ + nearZ) / (nearZ - farZ);
    r.at(2, 3) = 2 * farZ * nearZ / (nearZ - farZ);
    r.at(3, 2) = -1;
    // The default matrix holds 1 here; cleared, w is exactly -z.
    r.at(3, 3) = 0;
    return r;
}

Float4x4 Float4x4::orthographic(float left, float right, float bottom, float top, float nearZ, float farZ)
{
    Float4x4 r;
    r.at(0, 0) = 2 / (right - left);
    r.at(1, 1) = 2 / (top - bottom);
    r.at(2, 2) = -2 / (farZ - nearZ);
    r.at(0, 3) = -(right + left) / (right - left);
    r.at(1, 3) = -(top + bottom) / (top - bottom);
    r.at(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
    return r;
}

Float3 Float4x4::transformPoint(Float3 p) const
{
    const float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
    const float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
    const float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
    const float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    // Affine matrices give w = 1 and skip the division; at w = 0 the undivided coordinates are
    // returned.
    if (w != 0 && w != 1)
        return { x / w, y / w, z / w };
    return { x, y, z };
}

Float3 Float4x4::transformVector(Float3 v) const
{
    // The translation column is left out, and lengths change with the matrix's scale, so
    // directions need normalising afterwards.
    return { at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z, at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
        at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z };
}

Float4x4 Float4x4::transposed() const
{
    Float4x4 r;
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c)
            r.at(row, c) = at(c, row);
    return r;
}

Float4x4 Float4x4::inverted() const
{
    // Gauss-Jordan with partial pivoting, in double for headroom.
    double a[4][8];
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 8; ++c)
            a[row][c] = c < 4 ? at(row, c) : (c - 4 == row ? 1.0 : 0.0);
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int row = col + 1; row < 4; ++row)
            if (std::fabs(a[row][col]) > std::fabs(a[pivot][col]))
                pivot = row;
        // Even the largest entry left in the column is practically zero, so no pivot exists.
        if (std::fabs(a[pivot][col]) < 1e-12)
            return identity();
        if (pivot != col)
            for (int c = 0; c < 8; ++c)
                std::swap(a[pivot][c], a[col][c]);
        // Copied first, because the loop overwrites a[col][col] at c == col.
        const double d = a[col][col];
        for (int c = 0; c < 8; ++c)
            a[col][c] /= d;
        for (int row = 0; row < 4; ++row) {
            if (row == col)
                continue;
            const double f = a[row][col];
            for (int c = 0; c < 8; ++c)
                a[row][c] -= f * a[col][c];
        }
    }
    Float4x4 r;
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c)
            r.at(row, c) = float(a[row][c + 4]);
    return r;
}

// Applies b first, then a.
Float4x4 operator*(const Float4x4 &a, const Float4x4 &b)
{
    Float4x4 r;
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += a.at(row, k) * b.at(k, c);
            r.at(row, c) = s;
        }
    return r;
}
