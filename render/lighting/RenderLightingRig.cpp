/*
 * Puts a single image-based light into a scene graph and takes out the lighting that would add to
 * it. install records the scene root and queues performInstall, which loads the environment, hangs
 * a light entity under the root and sets m_lightingRoot. The receiver, rotation and update methods
 * test that pointer before they touch the light. Installing hands out no receivers, so
 * addIBLReceivers or enforceExclusiveIBL has to run after the queued task has succeeded.
 */
#include "render/lighting/RenderLightingRig.h"

#include "platform/ThreadHandOff.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/Scene3DEnvironmentResource.h"
#include "render/RenderLogging.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <deque>

namespace {

QString describe(Float3 v)
{
    return QStringLiteral("(%1, %2, %3)")
        .arg(double(v.x), 0, 'f', 1)
        .arg(double(v.y), 0, 'f', 1)
        .arg(double(v.z), 0, 'f', 1);
}

// The queue holds plain pointers, so `visit` may change an entity's components but must not
// destroy entities still waiting. Children are read after their parent's visit.
template <typename F> void breadthFirst(Scene3DEntity &root, F &&visit)
{
    std::deque<Scene3DEntity *> queue { &root };
    while (!queue.empty()) {
        Scene3DEntity *entity = queue.front();
        queue.pop_front();
        visit(*entity);
        for (const auto &child : entity->children())
            queue.push_back(child.get());
    }
}

} // namespace

RenderLightingRig::RenderLightingRig(LightingConfig config, QString resourceFolder)
    : m_config(std::move(config))
    , m_resourceFolder(std::move(resourceFolder))
{
}

void RenderLightingRig::install(const Scene3DRenderer *renderer, const std::shared_ptr<Scene3DEntity> &sceneRoot)
{
    QElapsedTimer interval;
    interval.start();
    m_renderer = renderer;
    m_sceneRoot = sceneRoot;
    // Cleared before the task is queued, so diagnostics reports no installation until
    // performInstall has succeeded.
    m_installSucceeded = false;
    m_loadMethod.reset();
    m_resourceName.reset();
    qCInfo(lcRenderLighting, "🔆 IBL install begin (hdr: %s)", qUtf8Printable(m_config.hdrName));
    // The weak pointer lets the rig be destroyed while the task waits; the task then does nothing.
    // It is also empty when no shared pointer owns the rig, and nothing would be installed.
    auto task = [weak = weak_from_this()] {
        if (const auto rig = weak.lock())
            rig->performInstall();
    };
    // Without an application object there is no event loop to queue on, so the load runs inside
    // this call.
    if (QCoreApplication *application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, handedOver(std::move(task)), Qt::QueuedConnection);
    else
        task();
    // For a queued task this time covers only the queuing, not the load.
    qCDebug(lcRenderLighting, "InstallIBL hdr=%s (%lld ms)", qUtf8Printable(m_config.hdrName),
        static_cast<long long>(interval.elapsed()));
}

void RenderLightingRig::performInstall()
{
    // The configuration is read when the task runs, so an update made after install but before
    // this point still decides what is loaded. A scene root that has gone by now ends the task
    // with the state install left.
    const std::shared_ptr<Scene3DEntity> root = m_sceneRoot.lock();
    if (!root)
        return;
    const auto loaded = Scene3DEnvironmentResource::load(m_config.hdrName, m_resourceFolder);
    const auto *environment = std::get_if<Scene3DEnvironment>(&loaded);
    // On failure only the root's lighting weight changes: punctual lights stay, and
    // m_installSucceeded remains false, which makes diagnostics carry the fallback warning.
    if (!environment) {
        root->environmentLightingConfiguration
            = EnvironmentLightingConfigurationComponent { fallbackEnvironmentWeight };
        qCWarning(lcRenderLighting,
            "⚠️ IBL install failed: Ensure a folder reference \"%s.skybox\" with one EXR exists in the app "
            "target. Enabled ambient fallback at 0.01.",
            qUtf8Printable(m_config.hdrName));
        return;
    }
    m_loadMethod = QStringLiteral("skybox(named:%1)").arg(m_config.hdrName);
    m_resourceName = m_config.hdrName;
    auto light = Scene3DEntity::make(lightingRootName);
    light->imageBasedLight = ImageBasedLightComponent { *environment, m_config.intensityExponent };
    light->setOrientation(quaternion(m_config.eulerDegrees));
    root->addChild(light);
    m_lightingRoot = light;
    m_installSucceeded = true;

    // The default lighting goes to zero only once the new light is attached; the failure path has
    // already returned with its small weight instead.
    root->environmentLightingConfiguration = EnvironmentLightingConfigurationComponent { 0 };
    qCDebug(lcRenderLighting, "🌑 Disabled default environment lighting (weight=0)");
    const PunctualLightCounts counts = removePunctualLights(*root);
    if (counts.total > 0)
        qCDebug(lcRenderLighting, "🧽 Removed punctual lights → dir:%d point:%d spot:%d", counts.directional,
            counts.point, counts.spot);
    qCInfo(lcRenderLighting, "✅ IBL installed via %s, intensityExponent=%f, eulerDegrees=%s",
        qUtf8Printable(m_loadMethod.value_or(QStringLiteral("unknown"))), double(m_config.intensityExponent),
        qUtf8Printable(describe(m_config.eulerDegrees)));
}

void RenderLightingRig::addIBLReceivers(Scene3DEntity &root)
{
    if (!m_lightingRoot)
        return;
    int added = 0;
    breadthFirst(root, [&](Scene3DEntity &entity) {
        // Skipping entities that already have a receiver makes the call repeatable as models join
        // the tree: with five models, three of them already receiving, it adds two.
        if (entity.model && !entity.imageBasedLightReceiver) {
            entity.imageBasedLightReceiver = ImageBasedLightReceiverComponent { m_lightingRoot };
            ++added;
        }
    });
    if (added > 0)
        qCDebug(lcRenderLighting, "💡 Added IBL receiver to %d entities under %s", added, qUtf8Printable(root.name()));
}

void RenderLightingRig::tearDown()
{
    // The scene tree holds its own reference to the light, so dropping m_lightingRoot alone would
    // leave it shining. The configuration and scene root are kept, and diagnostics goes on
    // counting the receivers that remain.
    if (m_lightingRoot)
        m_lightingRoot->removeFromParent();
    m_lightingRoot.reset();
    m_installSucceeded = false;
    m_loadMethod.reset();
    m_resourceName.reset();
    qCInfo(lcRenderLighting, "🧹 IBL lighting torn down");
}

void RenderLightingRig::update(const LightingConfig &config)
{
    if (config == m_config)
        return;
    // Stored before the check for a light, so an installation still waiting in the queue picks up
    // the new values.
    m_config = config;
    if (m_lightingRoot && m_lightingRoot->imageBasedLight) {
        m_lightingRoot->imageBasedLight->intensityExponent = m_config.intensityExponent;
        m_lightingRoot->setOrientation(quaternion(m_config.eulerDegrees));
        qCInfo(lcRenderLighting, "🔧 IBL updated (intensityExponent=%f, eulerDegrees=%s)",
            double(m_config.intensityExponent), qUtf8Printable(describe(m_config.eulerDegrees)));
    } else {
        qCWarning(lcRenderLighting, "⚠️ update(config:) called before successful IBL install");
    }
}

void RenderLightingRig::setIBLRotation(Float3 degrees)
{
    // Unlike update, a rotation given before the light exists is dropped and leaves m_config as it
    // was.
    if (!m_lightingRoot) {
        qCWarning(lcRenderLighting, "⚠️ setIBLRotation called before successful IBL install");
        return;
    }
    m_config.eulerDegrees = degrees;
    m_lightingRoot->setOrientation(quaternion(degrees));
    qCInfo(lcRenderLighting, "🔧 IBL rotation set to %s degrees", qUtf8Printable(describe(degrees)));
}

void RenderLightingRig::nudgeIBLRotation(Float3 deltaDegrees)
{
    if (!m_lightingRoot) {
        qCWarning(lcRenderLighting, "⚠️ nudgeIBLRotation called before successful IBL install");
        return;
    }
    // Angles add up per axis in degrees and are not wrapped: (180, 180, 0) nudged by (0, 200, 0)
    // is kept as (180, 380, 0). The orientation is rebuilt from that sum rather than turned from
    // the current one.
    m_config.eulerDegrees = m_config.eulerDegrees + deltaDegrees;
    m_lightingRoot->setOrientation(quaternion(m_config.eulerDegrees));
    qCInfo(lcRenderLighting, "🔧 IBL rotation nudged by %s → now %s degrees", qUtf8Printable(describe(deltaDegrees)),
        qUtf8Printable(describe(m_config.eulerDegrees)));
}

// Can be repeated to strip lights and equip models that entered the tree after the installation.
void RenderLightingRig::enforceExclusiveIBL(Scene3DEntity &root)
{
    root.environmentLightingConfiguration = EnvironmentLightingConfigurationComponent { 0 };
    const PunctualLightCounts counts = removePunctualLights(root);
    if (counts.total > 0)
        qCDebug(lcRenderLighting, "🧽 enforceExclusiveIBL: removed punctual lights → dir:%d point:%d spot:%d",
            counts.directional, counts.point, counts.spot);
    if (m_lightingRoot)
        addIBLReceivers(root);
    qCInfo(lcRenderLighting, "🔒 Exclusive IBL enforced (env weight=0, receivers ensured)");
}

LightingDiagnostics RenderLightingRig::diagnostics() const
{
    LightingDiagnostics result;
    // Counted afresh from the tree, whoever added the receivers; the count is zero before install
    // or once the scene root is gone.
    if (const auto root = m_sceneRoot.lock())
        breadthFirst(*root, [&](Scene3DEntity &entity) {
            if (entity.imageBasedLightReceiver)
                ++result.receiverCount;
        });
    result.isInstalled = m_installSucceeded;
    result.resourceName = m_resourceName;
    result.loadMethod = m_loadMethod;
    if (m_installSucceeded)
        result.intensityExponent = m_config.intensityExponent;
    else
        result.warnings = { fallbackWarning };
    return result;
}

Quatf RenderLightingRig::quaternion(Float3 eulerDegrees)
{
    // One step below the Float nearest to π, multiplied before dividing.
    constexpr float pi = 3.1415925f;
    // The default (180, 180, 0) becomes about (3.14159, 3.14159, 0) radians. Regrouping the
    // arithmetic can change the last bits of the result.
    return Quatf::fromEulerRadians(eulerDegrees.x * pi / 180, eulerDegrees.y * pi / 180, eulerDegrees.z * pi / 180);
}

// Counts components, not entities: one entity with a point and a spot light adds one to each and
// two to the total. The entities stay in the tree, which keeps the walk valid.
RenderLightingRig::PunctualLightCounts RenderLightingRig::removePunctualLights(Scene3DEntity &root)
{
    PunctualLightCounts counts;
    breadthFirst(root, [&](Scene3DEntity &entity) {
        if (entity.directionalLight) {
            entity.directionalLight.reset();
            ++counts.directional;
        }
        if (entity.pointLight) {
            entity.pointLight.reset();
            ++counts.point;
        }
        if (entity.spotLight) {
            entity.spotLight.reset();
            ++counts.spot;
        }
    });
    counts.total = counts.directional + counts.point + counts.spot;
    return counts;
}
