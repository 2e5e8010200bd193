/*
 * Pins down what the constructor of VXDuoRuntime accepts and which error it throws otherwise.
 * Calibrations are edited as JSON and models through their rig; failure() then builds a runtime
 * from the pair and reduces a contract error to its kind. Inputs with two faults at once show
 * which is judged first: the calibration before the rig, and the rig before its joints and
 * materials.
 */
#include "DuoTestSupport.h"
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DEntity.h"

namespace {

using Kind = VXDuoRuntime::ContractError::Kind;

// Gives nullopt when construction succeeds. Exceptions other than ContractError pass through to
// the caller, so a reading or decoding error is not mistaken for a contract kind. `material` is
// written only when a contract error is caught.
std::optional<Kind> failure(
    const std::shared_ptr<Scene3DEntity> &model, const VXDuoRuntime::Source &source, QString *material = nullptr)
{
    try {
        VXDuoRuntime runtime(model, source);
    } catch (const VXDuoRuntime::ContractError &error) {
        if (material)
            *material = error.materialName();
        return error.kind();
    }
    return std::nullopt;
}

// A model whose rig has been edited by `edit`.
std::shared_ptr<Scene3DEntity> editedModel(const std::function<void(ModelComponent &)> &edit)
{
    auto model = DuoDeviceModel::make();
    auto rig = model->findEntity("Rig");
    edit(*rig->model);
    return model;
}

} // namespace

TEST(DuoContract, TheShippedRigAndCalibrationMeetTheContract)
{
    // An ASSERT, because the next line dereferences the same optional.
    ASSERT_TRUE(VXDuoConfiguration::Source::main());
    EXPECT_EQ(DuoTest::shippedSource(), *VXDuoConfiguration::Source::main());
    EXPECT_NO_THROW(DuoTest::makeRuntime());
}

TEST(DuoContract, BadCalibrationsFailBeforeTheModelIsLookedAt)
{
    const auto base = DuoTest::shippedCalibration();
    struct Row {
        const char *what;
        std::function<void(nlohmann::json &)> edit;
    };
    // The "0" list starts with five poses: erase(4) drops the last and leaves four, push_back
    // makes six.
    const Row rows[] = {
        { "no flat pose", [](nlohmann::json &j) { j.erase("180"); } },
        { "four poses", [](nlohmann::json &j) { j["0"].erase(4); } },
        { "six poses", [](nlohmann::json &j) { j["0"].push_back(j["0"][0]); } },
        { "Root twice", [](nlohmann::json &j) { j["0"][1]["name"] = "Root"; } },
        { "zero rotation",
            [](nlohmann::json &j) {
                // Has the right count of numbers, but a quaternion of length 0 cannot be
                // normalised to a rotation.
                j["180"][2]["rotation"] = { 0, 0, 0, 0 };
            } },
        { "three rotation numbers",
            [](nlohmann::json &j) {
                j["180"][2]["rotation"] = { 0, 0, 1 };
            } },
        { "two scale numbers",
            [](nlohmann::json &j) {
                j["0"][3]["scale"] = { 1, 1 };
            } },
    };
    // A model without a rig, to show the calibration is judged first.
    const auto bare = Scene3DEntity::make("iPhoneDuo");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh copy for each row, so that edits do not add up.
        nlohmann::json json = base;
        row.edit(json);
        DuoTest::Calibration calibration(json);
        EXPECT_EQ(failure(bare, calibration.source()), Kind::invalidCalibration);
    }
}

TEST(DuoContract, UnreadableOrMalformedCalibrationsThrowTheirOwnErrors)
{
    const auto base = DuoTest::shippedCalibration();
    // In turn: no JSON at all, a string where the pose list belongs, a pose without its three
    // transforms, and a number too big for a float (1e39 against a maximum of about 3.4e38),
    // though a double holds it.
    for (const std::string &text :
        { std::string("not json"), std::string(R"({"0": "none"})"), std::string(R"({"0": [{"name": "Root"}]})"),
            std::string(
                R"({"0": [{"name": "Root", "translation": [1e39, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]}]})") }) {
        SCOPED_TRACE(text);
        DuoTest::Calibration calibration(text);
        // Not a contract error: the reading or decoding error itself.
        try {
            // A throw goes to the first handler that fits, so the contract case has to stand ahead
            // of the general one.
            VXDuoRuntime(DuoDeviceModel::make(), calibration.source());
            ADD_FAILURE() << "no error";
        } catch (const VXDuoRuntime::ContractError &) {
            ADD_FAILURE() << "a contract error";
        } catch (const std::exception &) {
        }
    }
    // Another key is decoded too, and ignored once it decodes.
    nlohmann::json extra = base;
    extra["90"] = base["0"];
    DuoTest::Calibration withExtra(extra);
    EXPECT_NO_THROW(VXDuoRuntime(DuoDeviceModel::make(), withExtra.source()));

    VXDuoRuntime::Source missing { QUrl::fromLocalFile("/nonexistent/iPhoneDuo.usdz"),
        QUrl::fromLocalFile("/nonexistent/iPhoneDuo-joint-poses.json") };
    EXPECT_THROW(VXDuoRuntime(DuoDeviceModel::make(), missing), std::exception);
}

TEST(DuoContract, RigJointsAndMaterialsAreCheckedInOrder)
{
    const auto source = DuoTest::shippedSource();
    // Unknown pose names fail on the joints, but only once a rig was found.
    nlohmann::json renamed = DuoTest::shippedCalibration();
    // Only the name changes, not the number of poses, so the calibration passes on its own and the
    // mismatch shows only against the joints of the rig.
    renamed["0"][4]["name"] = "Root/Screen_Middle";
    DuoTest::Calibration calibration(renamed);
    EXPECT_EQ(failure(DuoDeviceModel::make(), calibration.source()), Kind::unexpectedJoints);
    EXPECT_EQ(failure(Scene3DEntity::make("iPhoneDuo"), calibration.source()), Kind::missingRig);

    // No rig wins over wrong materials.
    auto noRig = editedModel([](ModelComponent &c) { c.materials.clear(); });
    // Renamed after the edit, since editedModel() finds the rig by this very name. The model now
    // has two faults, no rig and no materials.
    noRig->findEntity("Rig")->setName("Body");
    EXPECT_EQ(failure(noRig, source), Kind::missingRig);
    auto rigWithoutModel = DuoDeviceModel::make();
    // An entity with the right name but no model counts as no rig.
    rigWithoutModel->findEntity("Rig")->model.reset();
    EXPECT_EQ(failure(rigWithoutModel, source), Kind::missingRig);

    auto repeatedJoint = editedModel([](ModelComponent &c) {
        auto mesh = std::make_shared<Mesh3D>(*c.mesh);
        mesh->skin->jointNames.push_back("Root");
        // Keeps one matrix for each joint name, which leaves the repeated name as the only fault.
        mesh->skin->inverseBindMatrices.push_back({});
        c.mesh = mesh;
    });
    EXPECT_EQ(failure(repeatedJoint, source), Kind::unexpectedJoints);

    struct Row {
        const char *what;
        std::function<void(std::vector<Scene3DMaterial> &)> edit;
        QString material;
    };
    // Renames every material that matches, whichever type the variant holds, and does nothing when
    // none does.
    const auto rename = [](std::vector<Scene3DMaterial> &list, const QString &from, const QString &to) {
        for (auto &m : list)
            std::visit(
                [&](auto &x) {
                    if (x.name == from)
                        x.name = to;
                },
                m);
    };
    // A name must occur exactly once. In the first row the fill takes the cover's name, so the
    // cover is there twice and the fill not at all; the error names the cover.
    const Row rows[] = {
        { "two covers", [&](auto &l) { rename(l, "Display_Cover_Fill", "Display_Cover"); }, "Display_Cover" },
        { "no lens", [&](auto &l) { rename(l, "Camera_Cover_Lens", ""); }, "Camera_Cover_Lens" },
        // The inner display is looked up first.
        { "neither display",
            [&](auto &l) {
                rename(l, "Display_Cover", "");
                rename(l, "Display_Inner", "");
            },
            "Display_Inner" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        QString material;
        EXPECT_EQ(failure(editedModel([&](ModelComponent &c) { row.edit(c.materials); }), source, &material),
            Kind::missingMaterial);
        EXPECT_EQ(material, row.material);
    }
}

TEST(DuoContract, ConstructionStopsTheModelsRunningMoves)
{
    auto model = DuoDeviceModel::make();
    auto rig = model->findEntity(QStringLiteral("Rig"));
    ASSERT_TRUE(rig);
    // Both the model's root and the rig below it are set moving, so stopping only the root would
    // not be enough.
    model->animateTransform({ { 1, 0, 0 }, Quatf::identity(), { 1, 1, 1 } }, nullptr, 0.6);
    rig->animateTransform({ { 0, 1, 0 }, Quatf::identity(), { 1, 1, 1 } }, nullptr, 0.6);
    const VXDuoRuntime runtime(model, DuoTest::shippedSource());
    EXPECT_FALSE(model->isAnimatingTransform());
    EXPECT_FALSE(rig->isAnimatingTransform());
}
