/*
 * Checks how the model cache chooses its keys, what it keeps and what it hands out. Several tests
 * give the cache a loader that records its calls, so a load that adds no record was answered from
 * a kept entry, while count() and contains() show which entry that was. Others use real models,
 * either to edit one loaded copy and look for traces in the rest, or to go through the engine's
 * own cache. A load answers with an entity or an error, and entityOf() reduces that to a pointer
 * the tests can assert on.
 */
#include "DeviceTreeSupport.h"
#include "platform/scene3d/PhysicallyBasedMaterial.h"
#include "render/core/RenderEngineCore.h"
#include "render/devices/DeviceModelCache.h"

#include <QUrl>
#include <gtest/gtest.h>
#include <set>

using namespace DeviceTreeSupport;

namespace {

using EntityPointer = std::shared_ptr<Scene3DEntity>;

// A loader that builds a small named tree and records what it was asked for.
struct CountingLoader {
    struct Call {
        QString name;
        std::optional<QUrl> url;
    };
    std::vector<Call> calls;
    // Names that fail.
    std::set<QString> missing;

    // The returned lambda holds a plain pointer to this struct, so the struct must outlive the
    // cache that calls it. The tests declare it before the cache, and locals are destroyed in
    // reverse order.
    DeviceModelCache::Loader loader()
    {
        return [this](const QString &name, const std::optional<QUrl> &url) -> DeviceModelLoadResult {
            // Recorded before the check for missing names, so that failed attempts are counted as
            // well.
            calls.push_back({ name, url });
            if (missing.count(name))
                return DeviceModelLoadError::resourceNotFound;
            auto root = Scene3DEntity::make(name);
            auto body = Scene3DEntity::make(QStringLiteral("BodyMesh"));
            body->model.emplace();
            body->model->mesh = Mesh3D::makeBox({ 1, 1, 1 });
            body->model->materials = { PhysicallyBasedMaterial {} };
            root->addChild(body);
            return root;
        };
    }
};

// Null stands both for an error and for a result that holds an empty pointer, so one ASSERT_TRUE
// on the return value covers the two cases.
EntityPointer entityOf(const DeviceModelLoadResult &result)
{
    const auto *entity = std::get_if<EntityPointer>(&result);
    return entity ? *entity : nullptr;
}

std::vector<std::uint64_t> ids(const EntityPointer &root)
{
    std::vector<std::uint64_t> out;
    forEachEntity(root, [&](const Scene3DEntity &e) { out.push_back(e.id()); });
    return out;
}

} // namespace

TEST(DeviceModelCache, AliasesShareTheEntryOfTheModelTheyStandFor)
{
    // Both orders run against a new cache, because the name that comes first must not decide the
    // key. Starting with iPhone16, the loader is still asked for iPhone15ProMax, and the second
    // load finds that entry.
    for (const auto &[first, second] :
        { std::pair { "iPhone16", "iPhone15ProMax" }, std::pair { "iPhone15ProMax", "iPhone16" } }) {
        CountingLoader counting;
        DeviceModelCache cache(counting.loader());
        ASSERT_TRUE(entityOf(cache.load(QString::fromLatin1(first), std::nullopt)));
        ASSERT_TRUE(entityOf(cache.load(QString::fromLatin1(second), std::nullopt)));
        ASSERT_EQ(counting.calls.size(), 1u) << first;
        EXPECT_EQ(counting.calls[0].name, QStringLiteral("iPhone15ProMax"));
        EXPECT_FALSE(counting.calls[0].url);
        EXPECT_EQ(cache.count(), 1);
        EXPECT_TRUE(cache.contains(QStringLiteral("iPhone15ProMax")));
    }

    CountingLoader counting;
    // The recording loader builds a tree for a name unless it is listed as missing, so this alias
    // can be tested although the real library has no model for AppleWatch7.
    DeviceModelCache cache(counting.loader());
    (void)cache.load(QStringLiteral("AppleWatchSeries7"), std::nullopt);
    (void)cache.load(QStringLiteral("AppleWatch7"), std::nullopt);
    ASSERT_EQ(counting.calls.size(), 1u);
    EXPECT_EQ(counting.calls[0].name, QStringLiteral("AppleWatch7"));
    EXPECT_TRUE(cache.contains(QStringLiteral("AppleWatch7")));
}

TEST(DeviceModelCache, GenericIsBuiltAfreshEveryTimeAndNeverCached)
{
    CountingLoader counting;
    DeviceModelCache cache(counting.loader());
    const auto a = entityOf(cache.load(QStringLiteral("Generic"), std::nullopt));
    const auto b
        = entityOf(cache.load(QStringLiteral("Generic"), QUrl::fromLocalFile(QStringLiteral("/x/Generic.usdz"))));
    ASSERT_TRUE(a && b);
    // Both trees are still alive here, so different addresses do mean two separate trees.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->name(), QStringLiteral("GenericDeviceBody"));
    EXPECT_TRUE(b->findEntity(QStringLiteral("GenericDeviceBezel")));
    // The second load passed a URL, which for other names becomes the key. For Generic the name
    // decides, and the loader is asked for neither the name nor the file.
    EXPECT_TRUE(counting.calls.empty());
    EXPECT_EQ(cache.count(), 0);
}

TEST(DeviceModelCache, ACustomFileIsKeyedByItsUrlWhateverTheAssetName)
{
    CountingLoader counting;
    DeviceModelCache cache(counting.loader());
    const QUrl url = QUrl::fromLocalFile(QStringLiteral("/opt/glimmet/resources/iPhoneDuo.usdz"));
    ASSERT_TRUE(entityOf(cache.load(QStringLiteral("iPhoneDuo"), url)));
    ASSERT_TRUE(entityOf(cache.load(QStringLiteral("SomethingElse"), url)));
    // The second load differs in name but not in URL, so it is answered from the first one's
    // entry.
    ASSERT_EQ(counting.calls.size(), 1u);
    EXPECT_EQ(counting.calls[0].url, url);
    EXPECT_EQ(cache.count(), 1);
    EXPECT_TRUE(cache.contains(url.toString()));
    EXPECT_FALSE(cache.contains(QStringLiteral("iPhoneDuo")));

    // The same asset name from another file, or without one, is another entry.
    (void)cache.load(QStringLiteral("iPhoneDuo"), QUrl::fromLocalFile(QStringLiteral("/tmp/iPhoneDuo.usdz")));
    (void)cache.load(QStringLiteral("iPhoneDuo"), std::nullopt);
    // One call came from the two loads of the shared URL, one from the other file and one from the
    // bare name. The entries add up the same way: two URLs and one name.
    EXPECT_EQ(counting.calls.size(), 3u);
    EXPECT_EQ(cache.count(), 3);
}

TEST(DeviceModelCache, EveryCallerGetsItsOwnCopyThatSharesNoMutableState)
{
    // Without a loader argument the cache serves the real model, whose cutout, screen entity and
    // named finish material the edits below need.
    DeviceModelCache cache;
    const auto first = entityOf(cache.load(QStringLiteral("iPhone18ProMax"), std::nullopt));
    const auto second = entityOf(cache.load(QStringLiteral("iPhone18ProMax"), std::nullopt));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(cache.count(), 1);

    // An entity shared between the copies would show up with the same id in both lists. The sizes
    // are compared first, so that a copy lacking parts cannot pass.
    const auto firstIds = ids(first), secondIds = ids(second);
    ASSERT_EQ(firstIds.size(), secondIds.size());
    for (std::uint64_t id : firstIds)
        EXPECT_EQ(std::count(secondIds.begin(), secondIds.end(), id), 0);

    // Change everything a scene step may change on the first copy.
    first->setTransform({ { 1, 2, 3 }, Quatf::fromEulerRadians(0.5f, 0, 0), { 2, 2, 2 } });
    const auto body = first->findEntity(QStringLiteral("BodyMesh"));
    std::get<PhysicallyBasedMaterial>(body->model->materials[0]).baseColor = Color::rgba(1, 0, 0);
    body->model->materials.push_back(UnlitMaterial {});
    first->findEntity(QStringLiteral("DisplayCutout"))->setEnabled(false);
    first->findEntity(QStringLiteral("Screen"))->addChild(Scene3DEntity::make(QStringLiteral("OverlayPlane_1")));

    // Loaded after the edits, this copy shows whether they reached the kept template, while the
    // second one, handed out before them, shows whether two copies share state.
    const auto third = entityOf(cache.load(QStringLiteral("iPhone18ProMax"), std::nullopt));
    for (const auto &copy : { second, third }) {
        EXPECT_EQ(copy->transform(), Scene3DTransform {});
        const auto otherBody = copy->findEntity(QStringLiteral("BodyMesh"));
        ASSERT_EQ(otherBody->model->materials.size(), 1u);
        EXPECT_EQ(std::get<PhysicallyBasedMaterial>(otherBody->model->materials[0]).name, QStringLiteral("Case_Black"));
        EXPECT_NE(std::get<PhysicallyBasedMaterial>(otherBody->model->materials[0]).baseColor, Color::rgba(1, 0, 0));
        EXPECT_TRUE(copy->findEntity(QStringLiteral("DisplayCutout"))->isEnabled());
        EXPECT_TRUE(copy->findEntity(QStringLiteral("Screen"))->children().empty());
    }
}

TEST(DeviceModelCache, AFailedLoadLeavesNoEntryAndIsTriedAgain)
{
    CountingLoader counting;
    counting.missing = { QStringLiteral("NoSuchPhone") };
    DeviceModelCache cache(counting.loader());
    // If the failure were kept, the second attempt would be answered without the loader and the
    // call count would stay at 1.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto result = cache.load(QStringLiteral("NoSuchPhone"), std::nullopt);
        ASSERT_TRUE(std::holds_alternative<DeviceModelLoadError>(result));
        EXPECT_EQ(std::get<DeviceModelLoadError>(result), DeviceModelLoadError::resourceNotFound);
    }
    EXPECT_EQ(counting.calls.size(), 2u);
    EXPECT_EQ(cache.count(), 0);

    // A loader that answers with nothing is a failure too, not a cached empty template.
    DeviceModelCache empty(
        [](const QString &, const std::optional<QUrl> &) -> DeviceModelLoadResult { return EntityPointer {}; });
    EXPECT_TRUE(
        std::holds_alternative<DeviceModelLoadError>(empty.load(QStringLiteral("iPhone15ProMax"), std::nullopt)));
    EXPECT_EQ(empty.count(), 0);
}

TEST(DeviceModelCache, ModelsComeWithoutTheirLightsAtAnyDepth)
{
    DeviceModelCache cache([](const QString &, const std::optional<QUrl> &) -> DeviceModelLoadResult {
        auto root = Scene3DEntity::make(QStringLiteral("lamp"));
        root->directionalLight.emplace();
        auto child = Scene3DEntity::make(QStringLiteral("child"));
        child->pointLight.emplace();
        auto grandchild = Scene3DEntity::make(QStringLiteral("grandchild"));
        grandchild->spotLight.emplace();
        grandchild->imageBasedLightReceiver.emplace();
        child->addChild(grandchild);
        root->addChild(child);
        return root;
    });
    // The first round fills the cache and the second is served from it, so the lights must be gone
    // from a fresh load and from a repeated one.
    for (int call = 0; call < 2; ++call) {
        const auto model = entityOf(cache.load(QStringLiteral("lamp"), std::nullopt));
        ASSERT_TRUE(model);
        int entities = 0;
        forEachEntity(model, [&](const Scene3DEntity &e) {
            ++entities;
            EXPECT_FALSE(e.directionalLight || e.pointLight || e.spotLight) << e.name().toStdString();
        });
        // Root, child and grandchild each held a light, and all three must remain: the light is
        // taken off the entity, the entity is not dropped.
        EXPECT_EQ(entities, 3);
        // Only lights go.
        EXPECT_TRUE(model->findEntity(QStringLiteral("grandchild"))->imageBasedLightReceiver);
    }
}

TEST(DeviceModelCache, TheEngineLoadsThroughItsOwnCache)
{
    RenderEngineCore::Environment environment;
    environment.startLoop = false;
    RenderEngineCore engine(environment);
    const auto phone = entityOf(engine.loadDeviceModel(QStringLiteral("iPhone16")));
    ASSERT_TRUE(phone);
    // The root is named after the model that was built, so this shows that the alias was resolved
    // on the way through the engine.
    EXPECT_EQ(phone->name(), QStringLiteral("iPhone15ProMax"));
    EXPECT_TRUE(engine.modelCache().contains(QStringLiteral("iPhone15ProMax")));
    // The legacy watch has no model: the caller is told, and nothing is kept.
    EXPECT_EQ(std::get<DeviceModelLoadError>(engine.loadDeviceModel(QStringLiteral("AppleWatchSeries7"))),
        DeviceModelLoadError::resourceNotFound);
    // The one entry is the phone's.
    EXPECT_EQ(engine.modelCache().count(), 1);
}
