/*
 * Checks the path from a Radiance picture to a blurred lighting map in three stages. Hand-built
 * bytes go through the picture reader, a plain picture goes through the map's filter, and the
 * shipped studio is loaded by name and sampled through the rig's rotation. The last test covers
 * the disk cache. It compares a freshly made map with what the resource loader returns, then edits
 * the cached file to tell a read from a rebuild. The cache lives in a temporary folder, so runs do
 * not affect each other.
 */
#include "platform/FileLocations.h"
#include "platform/scene3d/Scene3DEnvironmentImage.h"
#include "platform/scene3d/Scene3DEnvironmentMap.h"
#include "platform/scene3d/Scene3DEnvironmentResource.h"
#include "render/lighting/LightingConfig.h"
#include "render/lighting/RenderLightingRig.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The resolution line names the height first, the reverse of the parameters: header(2, 1) ends in
// "-Y 1 +X 2". The blank line before it closes the header, and pixel bytes start right after its
// newline.
QByteArray header(int width, int height)
{
    return "#?RADIANCE\n# made by hand\nFORMAT=32-bit_rle_rgbe\n\n-Y " + QByteArray::number(height) + " +X "
        + QByteArray::number(width) + "\n";
}

// The weights add up to 1, so a grey of value v has luminance v.
float luminance(Float3 c)
{
    return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z;
}

} // namespace

TEST(Scene3DEnvironmentImage, ReadsFlatAndRunLengthRadianceScanlines)
{
    // Flat: two pixels, 1.0 white (128, 128, 128 at exponent 129) and black.
    const QByteArray flat = header(2, 1) + QByteArray("\x80\x80\x80\x81\x00\x00\x00\x00", 8);
    // The decoder adds half a step to each component: (128 + 0.5) × 2^(129 - 136) is 1.0039, hence
    // the tolerance of 0.01. Exponent 0 is a special case that gives exact black, without the half
    // step.
    const auto small = Scene3DEnvironmentImage::fromRadiance(flat);
    ASSERT_TRUE(small);
    ASSERT_EQ(small->pixels.size(), 2u);
    EXPECT_NEAR(small->pixel(0, 0).x, 1.0f, 0.01f);
    EXPECT_EQ(small->pixel(1, 0), (Float3 {}));

    // Run-length: 8 pixels a row, each component as runs (count > 128) and literals.
    QByteArray rle = header(8, 1);
    // The row marker is 2, 2 and then the width as two bytes, high byte first: 0 × 256 + 8. The
    // explicit length is needed because the literal holds a zero byte, where a plain C string
    // would end after two bytes.
    rle += QByteArray("\x02\x02\x00\x08", 4);
    rle += QByteArray("\x88\x40", 2); // red: 8 × 64
    rle += QByteArray("\x04\x10\x20\x30\x40\x84\x00", 7); // green: 4 literals, then 4 × 0
    rle += QByteArray("\x88\x00", 2); // blue: 8 × 0
    rle += QByteArray("\x88\x82", 2); // exponent: 8 × 130
    const auto image = Scene3DEnvironmentImage::fromRadiance(rle);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 8);
    // Green of pixel 2 is the third literal, 0x30 = 48, so 48.5 / 64 = 0.758. Pixel 6 lies in the
    // run of zeros but still reads 0.5 / 64, because its exponent is not 0.
    const float unit = 4.0f / 256; // 2^(130 - 136)
    EXPECT_NEAR(image->pixel(5, 0).x, 64.5f * unit, 1e-5f);
    EXPECT_NEAR(image->pixel(2, 0).y, 0x30 * unit + 0.5f * unit, 1e-5f);
    EXPECT_NEAR(image->pixel(6, 0).y, 0.5f * unit, 1e-5f);

    // Each entry breaks one thing the reader has to notice. The short picture needs 2 × 2 × 4 = 16
    // bytes and has 8. In the overlong run 0x89 means 137 - 128 = 9 pixels in a row of 8. The last
    // entry announces 100000 pixels and brings no data.
    const QByteArray broken[] = {
        QByteArray("P6\n2 1\n255\n"),
        header(2, 2) + QByteArray(8, '\x80'), // one row short
        "#?RADIANCE\nFORMAT=32-bit_rle_xyze\n\n-Y 1 +X 1\n" + QByteArray(4, '\x80'), // other encoding
        "#?RADIANCE\n\n+X 1 -Y 1\n" + QByteArray(4, '\x80'), // other orientation
        header(8, 1) + QByteArray("\x02\x02\x00\x08\x89\x40", 6), // run past the row
        header(100000, 1),
    };
    for (const QByteArray &data : broken)
        EXPECT_FALSE(Scene3DEnvironmentImage::fromRadiance(data)) << data.left(40).toStdString();
}

TEST(Scene3DEnvironmentMap, AUniformEnvironmentStaysUniformAtEveryBlur)
{
    Scene3DEnvironmentImage image;
    image.width = 16;
    image.height = 8;
    image.pixels.assign(16 * 8, Float3 { 0.5f, 1.0f, 2.0f });
    const auto map = Scene3DEnvironmentMap::make(image);
    // Blurring is a weighted average, so a constant picture must come back unchanged. Weights that
    // do not add up to 1, or a seam at a pole or an edge, would shift the result. The directions
    // include both poles, and the last one is not of unit length.
    for (float blur : { 0.0f, 0.3f, 0.7f, 1.0f })
        for (Float3 d :
            { Float3 { 0, 1, 0 }, Float3 { 0, -1, 0 }, Float3 { 1, 0, 0 }, Float3 { 0.3f, -0.2f, -0.9f } }) {
            const Float3 c = map->sample(d, blur);
            EXPECT_NEAR(c.x, 0.5f, 1e-4f);
            EXPECT_NEAR(c.z, 2.0f, 1e-4f);
        }
}

// The shipped studio, as the engine's rig turns it, lights devices from above and from the front.
TEST(Scene3DEnvironmentResource, TheStudioSeenThroughTheRigLightsFromAboveAndTheFront)
{
    const auto loaded = Scene3DEnvironmentResource::load(QStringLiteral("studio"));
    ASSERT_TRUE(std::holds_alternative<Scene3DEnvironment>(loaded));
    const auto &map = std::get<Scene3DEnvironment>(loaded).map;
    ASSERT_TRUE(map);
    // The default angles amount to a half turn about z. World up (0, 1, 0) is therefore looked up
    // at (0, -1, 0) in the map, while the front (0, 0, 1) stays where it is. Without the conjugate
    // a turn that is not its own inverse would be applied the wrong way round.
    const Quatf turn = RenderLightingRig::quaternion(LightingConfig::defaultConfig().eulerDegrees);
    // The renderer looks a world direction up in the light entity's own frame.
    auto diffuse = [&](Float3 world) { return luminance(map->sample(turn.conjugate().act(world), 1)); };
    EXPECT_GT(diffuse({ 0, 1, 0 }), 3 * diffuse({ 0, -1, 0 }));
    EXPECT_GT(diffuse({ 0, 0, 1 }), diffuse({ 0, 0, -1 }));
    EXPECT_GT(diffuse({ 0.6f, 0.3f, 0.75f }), diffuse({ -0.6f, -0.3f, 0.75f }));
    EXPECT_GT(luminance(map->sample(turn.conjugate().act({ 0.35f, 0.75f, 0.55f }), 0)), 3.0f) << "the key light";

    // A name with a path step in it is answered as not found. If a map were loaded instead,
    // std::get would throw and the test would fail.
    EXPECT_EQ(std::get<Scene3DEnvironmentError>(Scene3DEnvironmentResource::load(QStringLiteral("../studio"))),
        Scene3DEnvironmentError::notFound);
}

namespace {

QString studioImage()
{
    return FileLocations::resources() + QStringLiteral("/studio.skybox/studio.hdr");
}

// A file that cannot be opened and an empty file both give an empty array, so callers check for
// emptiness before they use the bytes.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because the ASSERT macros leave the function with a plain return. A failure here
// ends only this helper, not the calling test. The file is closed on return, so the next reader
// sees the whole content.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Compares exactly, without a tolerance: a map read from disk must equal the computed one, not
// just resemble it.
bool sameLevels(const Scene3DEnvironmentMap &a, const Scene3DEnvironmentMap &b)
{
    for (int level = 0; level < Scene3DEnvironmentMap::levelCount; ++level)
        if (a.level(level) != b.level(level))
            return false;
    return true;
}

} // namespace

// A launch reads the map an earlier launch prefiltered instead of prefiltering again.
TEST(Scene3DEnvironmentResource, ThePrefilteredMapIsKeptOnDiskAndReadBack)
{
    const QTemporaryDir cache;
    // The subfolder is not created here, so the first request has to cope with a cache folder that
    // does not exist yet.
    const QString cacheFolder = cache.filePath(QStringLiteral("Lighting"));
    const auto image = Scene3DEnvironmentImage::readRadianceFile(studioImage());
    ASSERT_TRUE(image);
    const auto fresh = Scene3DEnvironmentMap::make(*image);

    const auto first = Scene3DEnvironmentResource::prefilteredMap(studioImage(), cacheFolder);
    ASSERT_TRUE(first);
    EXPECT_TRUE(sameLevels(*first, *fresh));
    // The path is derived from the picture's content, not from its name, so an edited picture does
    // not pick up the map of its predecessor.
    const QString cached = Scene3DEnvironmentResource::cachedMapPath(fileBytes(studioImage()), cacheFolder);
    const QByteArray written = fileBytes(cached);
    ASSERT_FALSE(written.isEmpty());

    // A texel changed in the file shows in the map: it was read, not made again.
    QByteArray marked = written;
    const float seven = 7;
    // Counts back from the end, so the size of the file's header need not be known: three floats
    // of 4 bytes for each texel of each level. Two levels of 4 × 2 texels, for example, would take
    // 192 bytes. This relies on the texels coming last, with level 0 first.
    const qsizetype firstTexel = written.size()
        - qsizetype(Scene3DEnvironmentMap::levelCount) * Scene3DEnvironmentMap::levelWidth
            * Scene3DEnvironmentMap::levelHeight * 3 * 4;
    // Four bytes replace four, so the file keeps its length and still passes as a usable map.
    marked.replace(firstTexel, 4, QByteArray(reinterpret_cast<const char *>(&seven), 4));
    writeBytes(cached, marked);
    const auto read = Scene3DEnvironmentResource::prefilteredMap(studioImage(), cacheFolder);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->level(0)[0].x, 7.0f);

    // Files that are not a usable map are made again and replaced.
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    QByteArray withNaN = written;
    withNaN.replace(firstTexel, 4, QByteArray(reinterpret_cast<const char *>(&notANumber), 4));
    QByteArray otherVersion = written;
    // Only this header byte changes. The length and the texels stay valid, so the header itself
    // has to be checked for the file to be turned down.
    otherVersion[8] = char(otherVersion[8] + 1);
    const struct {
        const char *name;
        QByteArray bytes;
    } unusable[] = {
        { "empty", {} },
        { "cut short", written.left(written.size() - 4) },
        { "one byte more", written + 'x' },
        { "another layout version", otherVersion },
        { "not a number", withNaN },
    };
    for (const auto &file : unusable) {
        SCOPED_TRACE(file.name);
        writeBytes(cached, file.bytes);
        const auto made = Scene3DEnvironmentResource::prefilteredMap(studioImage(), cacheFolder);
        ASSERT_TRUE(made);
        EXPECT_TRUE(sameLevels(*made, *fresh));
        // The rebuilt file must match the first one byte for byte, which also means the next case
        // starts from a good cache.
        EXPECT_EQ(fileBytes(cached), written);
    }

    // Another image has its own file.
    EXPECT_NE(Scene3DEnvironmentResource::cachedMapPath(fileBytes(studioImage()) + ' ', cacheFolder), cached);
    // A picture that cannot be read gives a null map, which callers must check for.
    EXPECT_EQ(Scene3DEnvironmentResource::prefilteredMap(cache.filePath(QStringLiteral("missing.hdr")), cacheFolder),
        nullptr);
}
