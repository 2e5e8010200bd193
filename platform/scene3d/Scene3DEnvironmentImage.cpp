/*
 * Decodes a Radiance picture held in memory into linear floats, and defines which way each texel
 * faces. Decoding runs forward through a single read position: signature, header lines up to an
 * empty one, resolution line, then the rows, each either flat or run-length coded. Reads are
 * checked against the data's end, and a mismatch yields no image rather than a partial one.
 */
#include "platform/scene3d/Scene3DEnvironmentImage.h"

#include <QFile>
#include <cmath>
#include <numbers>

namespace {

// Larger pictures than this are not lighting environments; refusing them keeps a
// damaged header from asking for gigabytes.
constexpr int maximumSide = 16384;

// Three mantissas share the exponent in the fourth byte, and exponent 0 means black. The bytes
// 128, 64, 0, 129 give a scale of 2^-7, so red is 128.5 / 128, about 1.004; the added half takes
// the middle of each mantissa step.
Float3 decodeRGBE(const unsigned char *rgbe)
{
    if (rgbe[3] == 0)
        return {};
    const float scale = std::ldexp(1.0f, int(rgbe[3]) - (128 + 8));
    return { (rgbe[0] + 0.5f) * scale, (rgbe[1] + 0.5f) * scale, (rgbe[2] + 0.5f) * scale };
}

} // namespace

Float3 Scene3DEnvironmentImage::direction(int x, int y, int width, int height)
{
    constexpr float pi = std::numbers::pi_v<float>;
    // The half offsets aim at texel centres, so no row lies exactly on a pole. In a 4 × 2 image,
    // texel (2, 0) has theta and phi of 45°, which gives about (0.5, 0.71, -0.5).
    const float theta = pi * (float(y) + 0.5f) / float(height);
    const float phi = 2 * pi * ((float(x) + 0.5f) / float(width) - 0.5f);
    return { std::sin(theta) * std::sin(phi), std::cos(theta), -std::sin(theta) * std::cos(phi) };
}

std::optional<Scene3DEnvironmentImage> Scene3DEnvironmentImage::fromRadiance(const QByteArray &data)
{
    qsizetype position = 0;
    auto readLine = [&](QByteArray &line) {
        const qsizetype end = data.indexOf('\n', position);
        // A line counts only when its newline is present, so a header cut short fails here.
        if (end < 0)
            return false;
        line = data.mid(position, end - position);
        position = end + 1;
        return true;
    };
    QByteArray line;
    if (!readLine(line) || !line.startsWith("#?"))
        return std::nullopt;
    for (;;) {
        if (!readLine(line))
            return std::nullopt;
        if (line.isEmpty())
            break;
        // Without a FORMAT line the data is taken as RGBE; other header lines are skipped.
        if (line.startsWith("FORMAT=") && line != "FORMAT=32-bit_rle_rgbe")
            return std::nullopt;
    }
    if (!readLine(line))
        return std::nullopt;
    const QList<QByteArray> resolution = line.simplified().split(' ');
    // Only rows from the top and columns from the left are accepted, as pixels are appended in
    // file order.
    if (resolution.size() != 4 || resolution[0] != "-Y" || resolution[2] != "+X")
        return std::nullopt;
    bool heightOK = false, widthOK = false;
    const int height = resolution[1].toInt(&heightOK);
    const int width = resolution[3].toInt(&widthOK);
    if (!heightOK || !widthOK || width < 1 || height < 1 || width > maximumSide || height > maximumSide)
        return std::nullopt;

    Scene3DEnvironmentImage image;
    image.width = width;
    image.height = height;
    image.pixels.reserve(std::size_t(width) * std::size_t(height));
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    const qsizetype size = data.size();
    std::vector<unsigned char> scanline(std::size_t(width) * 4);
    for (int y = 0; y < height; ++y) {
        // A coded row opens with 2, 2 and its width, high byte first: 1024 is 2, 2, 4, 0. Anything
        // else is read as flat pixels.
        const bool runLength = width >= 8 && width < 32768 && position + 4 <= size && bytes[position] == 2
            && bytes[position + 1] == 2 && ((bytes[position + 2] << 8) | bytes[position + 3]) == width;
        if (runLength) {
            position += 4;
            // Each of the four components comes as its own sequence of runs and literals.
            for (int component = 0; component < 4; ++component) {
                int x = 0;
                while (x < width) {
                    if (position >= size)
                        return std::nullopt;
                    int count = bytes[position++];
                    // A count of 131 repeats the next byte 3 times, while a count of 3 is followed
                    // by 3 literal bytes.
                    const bool run = count > 128;
                    if (run)
                        count -= 128;
                    // Checked before copying, so that a count can neither write past the row nor
                    // read past the data.
                    if (count == 0 || x + count > width || position + (run ? 1 : count) > size)
                        return std::nullopt;
                    // Components are interleaved again here, leaving the same four bytes per pixel
                    // as a flat row.
                    for (int i = 0; i < count; ++i)
                        scanline[std::size_t(x + i) * 4 + std::size_t(component)]
                            = bytes[run ? position : position + i];
                    position += run ? 1 : count;
                    x += count;
                }
            }
        } else {
            if (position + qsizetype(width) * 4 > size)
                return std::nullopt;
            std::copy(bytes + position, bytes + position + qsizetype(width) * 4, scanline.begin());
            position += qsizetype(width) * 4;
        }
        for (int x = 0; x < width; ++x)
            image.pixels.push_back(decodeRGBE(&scanline[std::size_t(x) * 4]));
    }
    return image;
}

std::optional<Scene3DEnvironmentImage> Scene3DEnvironmentImage::readRadianceFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return fromRadiance(file.readAll());
}
