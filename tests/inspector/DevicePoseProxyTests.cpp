#include "inspector/devices/DevicePoseProxy.h"
#include "inspector/devices/ui/DevicePoseThumbnail.h"
#include "model/devices/VXDevicePoseCatalog.h"
#include "model/devices/VXDevicePosePreset.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

namespace {

VXDevicePosePreset frontPreset(const QString &assetName)
{
    for (const VXDevicePosePreset &preset : VXDevicePoseCatalog::presets(assetName)) {
        if (preset.kind == VXDevicePosePreset::Kind::front)
            return preset;
    }
    return {};
}

int countSurface(const std::vector<DevicePoseProxy::Face> &faces, DevicePoseProxy::Surface surface)
{
    return int(std::count_if(faces.begin(), faces.end(), [&](const auto &face) { return face.surface == surface; }));
}

} // namespace

TEST(DevicePoseProxyTest, AspectsOutsideTheRangeAreClampedAndBadOnesAreHalf)
{
    const std::pair<float, float> cases[] = { { 0, 0.5f }, { -2, 0.5f }, { NAN, 0.5f }, { INFINITY, 0.5f },
        { 1000, 100 }, { 0.001f, 0.01f }, { 0.46f, 0.46f } };
    for (const auto &[given, used] : cases)
        EXPECT_EQ(DevicePoseProxy::aspect(given), used) << given;
}

TEST(DevicePoseProxyTest, AFrontFacingPhoneShowsItsFrontPanelAndScreenAlone)
{
    const VXDevicePosePreset preset = frontPreset(QStringLiteral("iPhone16Pro"));
    ASSERT_EQ(preset.kind, VXDevicePosePreset::Kind::front);
    const auto faces = DevicePoseProxy::faces(preset, 0.46f);
    EXPECT_EQ(countSurface(faces, DevicePoseProxy::Surface::screen), 1);
    EXPECT_GT(countSurface(faces, DevicePoseProxy::Surface::edge), 0);
    const auto visible = DevicePoseProxy::visibleFaces(faces);
    ASSERT_EQ(visible.size(), 2u) << "the back and every side facet are culled";
    EXPECT_EQ(visible[0].surface, DevicePoseProxy::Surface::body);
    EXPECT_EQ(visible[1].surface, DevicePoseProxy::Surface::screen) << "the screen floats in front, drawn last";
    EXPECT_EQ(visible[0].points.size(), 20u);
}

TEST(DevicePoseProxyTest, TheFoldableOpensFlatAndClosesIntoTwoFacingHalvesWithOneCover)
{
    VXDevicePosePreset preset = frontPreset(QStringLiteral("iPhoneDuo"));
    preset.rotationDegrees = {};
    preset.assetName = QStringLiteral("NoSuchAsset"); // no profile: the front turn is none
    preset.family = VXDevicePoseCatalog::Family::duo;
    for (const std::optional<float> hinge : { std::optional<float>(), std::optional<float>(180) }) {
        preset.hingeAngleDegrees = hinge;
        const auto faces = DevicePoseProxy::faces(preset, 1);
        EXPECT_EQ(countSurface(faces, DevicePoseProxy::Surface::screen), 1) << "one open body";
    }
    preset.hingeAngleDegrees = 0;
    const auto faces = DevicePoseProxy::faces(preset, 1);
    const int perHalf = int(faces.size() - 1) / 2;
    ASSERT_EQ(countSurface(faces, DevicePoseProxy::Surface::screen), 3) << "two displays and the left cover";
    // The left half comes first: its display faces +x, its cover −x; the right one's −x.
    EXPECT_NEAR(faces[2].normal.x, 1, 1e-5);
    EXPECT_NEAR(faces[3].normal.x, -1, 1e-5);
    EXPECT_EQ(faces[3].surface, DevicePoseProxy::Surface::screen);
    EXPECT_NEAR(faces[size_t(perHalf) + 1 + 2].normal.x, -1, 1e-5);
    for (const auto &face : faces) {
        for (const Float3 &p : face.points)
            EXPECT_LT(std::fabs(p.x), 0.05f) << "both halves stand in the plane x = 0";
    }
}

TEST(DevicePoseThumbnailTest, ThePictureFitsTheMarginsAndTheDarkBodyIsDarker)
{
    VXDevicePosePreset preset = frontPreset(QStringLiteral("iPhone16Pro"));
    const QImage picture = DevicePoseThumbnail::render(preset, 0.5f, QSize(80, 60), false);
    // The phone is taller than wide here: it touches the 5-point top and bottom margins.
    EXPECT_EQ(qAlpha(picture.pixel(40, 3)), 0);
    EXPECT_GT(qAlpha(picture.pixel(40, 7)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(3, 30)), 0);
    EXPECT_GT(qAlpha(picture.pixel(40, 30)), 0);
    // Light and dark appearances give the body different tones.
    const QImage dark = DevicePoseThumbnail::render(preset, 0.5f, QSize(80, 60), true);
    EXPECT_LT(qRed(dark.pixel(40, 8)), qRed(picture.pixel(40, 8)));
}
