/*
 * Tests the rig that lights a scene with a single environment picture. Installing only queues the
 * work, so the tests run the event loop before they look for the lighting entity among the root's
 * children. From there they follow the rig through its states: installed, fallen back to dim
 * studio light, torn down and installed again. The rig's log is captured where the number or the
 * text of its messages matters, and its diagnostics are compared with the state of the scene.
 */
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "render/lighting/RenderLightingRig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The rig's messages, captured while a test runs.
class LightingLog
{
public:
    // Emptying the list first drops what an earlier test left behind. The list is static because
    // Qt takes a plain function as its handler, with no way to pass an object.
    LightingLog()
    {
        messages().clear();
        m_previous = qInstallMessageHandler(&LightingLog::handle);
    }
    // Puts back the handler that was active before, so captures that nest must end in reverse
    // order, as local variables do.
    ~LightingLog() { qInstallMessageHandler(m_previous); }
    static QStringList &messages()
    {
        static QStringList list;
        return list;
    }
    void clear() { messages().clear(); }

private:
    // Keeps messages of the rig's own category and drops the rest. Nothing is passed on to the
    // previous handler, so other Qt output is silent while a log is alive.
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        if (QLatin1String(context.category) == QLatin1String("glimmet.render.lighting"))
            messages().push_back(message);
    }
    QtMessageHandler m_previous = nullptr;
};

// Has a mesh, which makes it something to be lit. The tests use a bare Scene3DEntity::make for an
// entity that should get no receiver.
Scene3DEntity::Pointer modelEntity(const QString &name)
{
    auto e = Scene3DEntity::make(name);
    e->model.emplace();
    e->model->mesh = Mesh3D::makeBox({ 0.1f, 0.1f, 0.1f });
    return e;
}

// Looks at direct children only, which is where the rig puts its light. Returning a list lets
// tests notice a second light after a repeated install.
std::vector<Scene3DEntity::Pointer> lightingRoots(const Scene3DEntity &root)
{
    std::vector<Scene3DEntity::Pointer> found;
    for (const auto &child : root.children())
        if (child->name() == RenderLightingRig::lightingRootName)
            found.push_back(child);
    return found;
}

// Returns once the queued installation has run. The caller must keep the pointer, because
// releasing the rig before that point cancels the work.
std::shared_ptr<RenderLightingRig> installedRig(
    const Scene3DEntity::Pointer &root, LightingConfig config = LightingConfig::defaultConfig())
{
    auto rig = std::make_shared<RenderLightingRig>(std::move(config));
    rig->install(nullptr, root);
    QCoreApplication::processEvents();
    return rig;
}

} // namespace

TEST(RenderLightingRig, InstallAddsOneLightSwitchesTheStudioOffAndStripsPunctualLights)
{
    auto root = Scene3DEntity::make(QStringLiteral("RenderVolume"));
    auto device = modelEntity(QStringLiteral("Device"));
    root->addChild(device);
    // The lights sit on the device and on a child below it, so stripping has to reach the whole
    // tree and not just the top level.
    device->directionalLight = DirectionalLightComponent {};
    device->pointLight = PointLightComponent {};
    auto lamp = Scene3DEntity::make(QStringLiteral("Lamp"));
    lamp->spotLight = SpotLightComponent {};
    device->addChild(lamp);

    auto rig = std::make_shared<RenderLightingRig>(LightingConfig::defaultConfig());
    rig->install(nullptr, root);
    EXPECT_TRUE(lightingRoots(*root).empty()) << "the environment loads in a queued task";
    QCoreApplication::processEvents();

    const auto lights = lightingRoots(*root);
    ASSERT_EQ(lights.size(), 1u);
    ASSERT_TRUE(lights[0]->imageBasedLight);
    EXPECT_TRUE(lights[0]->imageBasedLight->environment.map);
    EXPECT_FLOAT_EQ(lights[0]->imageBasedLight->intensityExponent, 0.01f);
    // Half turns about x and y, (1, 0, 0, 0) and (0, 1, 0, 0), combine to (0, 0, -1, 0) with x
    // applied first. The result is a half turn about z. The tolerance is there because the cosine
    // of 90 degrees is not exactly 0 in floating point.
    const Quatf turn = lights[0]->transform().rotation;
    EXPECT_NEAR(turn.x, 0, 1e-6);
    EXPECT_NEAR(turn.y, 0, 1e-6);
    EXPECT_NEAR(turn.z, -1, 1e-6);
    EXPECT_NEAR(turn.w, 0, 1e-6);
    ASSERT_TRUE(root->environmentLightingConfiguration);
    // Weight 0 switches the renderer's own studio light off. Otherwise it would add to the
    // environment light and brighten the scene twice.
    EXPECT_EQ(root->environmentLightingConfiguration->environmentLightingWeight, 0);
    EXPECT_FALSE(device->directionalLight || device->pointLight || lamp->spotLight);

    const LightingDiagnostics diagnostics = rig->diagnostics();
    EXPECT_TRUE(diagnostics.isInstalled);
    EXPECT_EQ(diagnostics.loadMethod, QStringLiteral("skybox(named:studio)"));
    EXPECT_EQ(diagnostics.resourceName, QStringLiteral("studio"));
    EXPECT_EQ(diagnostics.intensityExponent, 0.01f);
    EXPECT_TRUE(diagnostics.warnings.isEmpty());
}

// Covers three ways to fail: no folder at all, a picture cut off in its data, and a folder without
// a picture.
TEST(RenderLightingRig, AnEnvironmentThatCannotBeLoadedFallsBackToDimStudioLighting)
{
    QTemporaryDir resources;
    QDir(resources.path()).mkpath(QStringLiteral("broken.skybox"));
    QFile broken(resources.filePath(QStringLiteral("broken.skybox/broken.hdr")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The header promises 4 × 4 pixels and two bytes follow. The file is closed before the rig
    // starts so that the bytes have left the write buffer.
    broken.write("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 4 +X 4\n\x01\x02");
    broken.close();
    QDir(resources.path()).mkpath(QStringLiteral("empty.skybox"));

    for (const char *name : { "missing", "broken", "empty" }) {
        SCOPED_TRACE(name);
        LightingLog log;
        auto root = Scene3DEntity::make(QStringLiteral("RenderVolume"));
        auto rig = std::make_shared<RenderLightingRig>(
            LightingConfig { QString::fromLatin1(name), 0.01f, { 180, 180, 0 } }, resources.path());
        rig->install(nullptr, root);
        QCoreApplication::processEvents();

        EXPECT_TRUE(lightingRoots(*root).empty());
        ASSERT_TRUE(root->environmentLightingConfiguration);
        // The weight is small but not 0, so the scene stays faintly visible without the
        // environment, whereas a successful install sets 0.
        EXPECT_FLOAT_EQ(root->environmentLightingConfiguration->environmentLightingWeight, 0.01f);
        const LightingDiagnostics diagnostics = rig->diagnostics();
        EXPECT_FALSE(diagnostics.isInstalled);
        // Empty, not 0: with no light there is no exponent to report.
        EXPECT_FALSE(diagnostics.intensityExponent);
        EXPECT_EQ(diagnostics.warnings, QStringList { RenderLightingRig::fallbackWarning });
        // The message has to name the folder that failed, quoted and with its extension, such as
        // "broken.skybox".
        EXPECT_TRUE(log.messages().join('\n').contains(QStringLiteral("\"%1.skybox\"").arg(QLatin1String(name))));
    }
}

TEST(RenderLightingRig, ReceiversGoOnceOnModelEntitiesAndKeepExistingOnes)
{
    auto root = Scene3DEntity::make(QStringLiteral("RenderVolume"));
    auto device = modelEntity(QStringLiteral("Device"));
    auto group = Scene3DEntity::make(QStringLiteral("Group"));
    auto screen = modelEntity(QStringLiteral("Screen"));
    auto claimed = modelEntity(QStringLiteral("Claimed"));
    // Kept in a local variable because a receiver refers to its light weakly. If this entity were
    // released, lock() would give null and the check on the claimed entity would mean nothing.
    auto otherLight = Scene3DEntity::make(QStringLiteral("OtherLight"));
    claimed->imageBasedLightReceiver = ImageBasedLightReceiverComponent { otherLight };
    device->addChild(group);
    group->addChild(screen);
    device->addChild(claimed);

    auto rig = std::make_shared<RenderLightingRig>(LightingConfig::defaultConfig());
    rig->addIBLReceivers(*device);
    EXPECT_FALSE(device->imageBasedLightReceiver) << "nothing before the light is installed";

    root->addChild(device);
    rig->install(nullptr, root);
    QCoreApplication::processEvents();
    // Starts after the install so that the install's own messages do not count towards the one
    // expected below.
    LightingLog log;
    rig->addIBLReceivers(*device);
    EXPECT_EQ(log.messages().size(), 1);
    for (const auto &e : { device, screen }) {
        ASSERT_TRUE(e->imageBasedLightReceiver) << e->name().toStdString();
        EXPECT_EQ(e->imageBasedLightReceiver->imageBasedLight.lock(), rig->lightingRoot());
    }
    // The group has no mesh and gets no receiver, yet the walk goes on through it to the screen
    // below.
    EXPECT_FALSE(group->imageBasedLightReceiver);
    EXPECT_EQ(claimed->imageBasedLightReceiver->imageBasedLight.lock(), otherLight);
    // The device, the screen and the claimed entity make three. The claimed one counts although it
    // keeps its other light.
    EXPECT_EQ(rig->diagnostics().receiverCount, 3);

    log.clear();
    // A second pass finds nothing to add, so it stays silent, and the count is set anew instead of
    // growing to 6.
    rig->addIBLReceivers(*device);
    EXPECT_TRUE(log.messages().isEmpty());
    EXPECT_EQ(rig->diagnostics().receiverCount, 3);
}

TEST(RenderLightingRig, TearDownAndInstallAgainLeavesOneLight)
{
    auto root = Scene3DEntity::make(QStringLiteral("RenderVolume"));
    auto rig = installedRig(root);
    rig->tearDown();
    EXPECT_TRUE(lightingRoots(*root).empty());
    EXPECT_FALSE(rig->diagnostics().isInstalled);
    rig->install(nullptr, root);
    QCoreApplication::processEvents();
    EXPECT_EQ(lightingRoots(*root).size(), 1u);

    // A rig released before its task runs installs nothing.
    auto released = Scene3DEntity::make(QStringLiteral("RenderVolume"));
    // The task is still queued when the last pointer goes away, so it must find out that the rig
    // is gone before it touches the root.
    auto gone = std::make_shared<RenderLightingRig>(LightingConfig::defaultConfig());
    gone->install(nullptr, released);
    gone.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(lightingRoots(*released).empty());
}

TEST(RenderLightingRig, UpdatesAndRotationsBeforeAndAfterInstall)
{
    LightingLog log;
    auto root = Scene3DEntity::make(QStringLiteral("RenderVolume"));
    auto rig = std::make_shared<RenderLightingRig>(LightingConfig::defaultConfig());
    // An update to an equal configuration changes nothing and logs nothing.
    rig->update(LightingConfig::defaultConfig());
    EXPECT_TRUE(log.messages().isEmpty());

    // Before an install there is no light to turn, so both rotations are refused and the angles
    // stay at their defaults. An update is different: its configuration is kept for later.
    rig->setIBLRotation({ 0, 90, 0 });
    rig->nudgeIBLRotation({ 0, 90, 0 });
    EXPECT_EQ(rig->config().eulerDegrees, (Float3 { 180, 180, 0 }));
    const LightingConfig brighter { QStringLiteral("studio"), 1.5f, { 180, 180, 0 } };
    rig->update(brighter);
    // One message each for the refused rotation, the refused nudge and the early update.
    EXPECT_EQ(log.messages().size(), 3);
    EXPECT_EQ(rig->config(), brighter) << "kept for the next install";

    rig->install(nullptr, root);
    QCoreApplication::processEvents();
    ASSERT_TRUE(rig->lightingRoot());
    EXPECT_FLOAT_EQ(rig->lightingRoot()->imageBasedLight->intensityExponent, 1.5f);

    rig->nudgeIBLRotation({ 0, 90, 0 });
    // Nudges add to the stored angles: 180 + 90 = 270, then 270 + 180 = 450. Wrapping to 90 would
    // give the same direction but a different configuration.
    EXPECT_EQ(rig->config().eulerDegrees, (Float3 { 180, 270, 0 }));
    rig->nudgeIBLRotation({ 0, 180, 0 });
    EXPECT_EQ(rig->config().eulerDegrees, (Float3 { 180, 450, 0 })) << "angles are not wrapped";

    // Takes effect at once: the light is checked without running the event loop in between. Zero
    // angles give exactly the identity, so no tolerance is needed.
    rig->update({ QStringLiteral("studio"), 0.5f, { 0, 0, 0 } });
    EXPECT_FLOAT_EQ(rig->lightingRoot()->imageBasedLight->intensityExponent, 0.5f);
    EXPECT_EQ(rig->lightingRoot()->transform().rotation, Quatf::identity());
}

TEST(RenderLightingRig, ExclusiveLightingClearsPunctualLightsAndEnsuresReceivers)
{
    auto root = Scene3DEntity::make(QStringLiteral("RenderVolume"));
    auto rig = installedRig(root);
    // Joins the scene after the install, so it still has its own light and no receiver when the
    // rule is enforced.
    auto board = modelEntity(QStringLiteral("Board"));
    board->pointLight = PointLightComponent {};
    root->addChild(board);
    // Turns the studio light back on, so the 0 expected below can only come from the call and not
    // from the install.
    root->environmentLightingConfiguration = EnvironmentLightingConfigurationComponent { 1 };

    rig->enforceExclusiveIBL(*root);
    EXPECT_EQ(root->environmentLightingConfiguration->environmentLightingWeight, 0);
    EXPECT_FALSE(board->pointLight);
    EXPECT_TRUE(board->imageBasedLightReceiver);
}
