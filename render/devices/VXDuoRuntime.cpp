/*
 * Builds a foldable device from a model and a calibration file, refusing input that breaks the
 * expected contract. The constructor reads the joint poses for 0 and 180 degrees, checks them
 * along with the rig's joints and materials, and records material slots and pose lists for the
 * pose and material methods. Only then does it alter the model: it stops animations, places it
 * under a new root with a corrected orientation, attaches three anchors to the rig and opens the
 * hinge flat. File, JSON and decoding errors come from the reader as exceptions; broken rules
 * about poses, joints and materials throw `ContractError`.
 */
#include "render/devices/VXDuoRuntime.h"

#include "model/core/JsonDecodingError.h"
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DEntity.h"

#include <QFile>
#include <QSet>
#include <cfloat>
#include <cmath>
#include <nlohmann/json.hpp>
#include <variant>

namespace {

using Table = std::map<QString, Scene3DTransform>;

std::vector<float> floats(const nlohmann::json &object, const char *key)
{
    const nlohmann::json &value = JsonRead::member(object, key);
    if (!value.is_array())
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, key, "expected an array of numbers");
    std::vector<float> result;
    for (const auto &element : value) {
        if (!element.is_number())
            throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, key, "expected a number");
        const double number = element.get<double>();
        // Casting a double outside the float range is undefined, so 1e39 is refused here. Values
        // that are not finite are left to `transform`, which refuses them in the poses that are
        // used.
        if (std::isfinite(number) && std::fabs(number) > FLT_MAX)
            throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, key, "number does not fit a float");
        result.push_back(float(number));
    }
    return result;
}

VXDuoRuntime::JointPose jointPose(const nlohmann::json &object)
{
    if (!object.is_object())
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, "", "expected a joint pose object");
    return { JsonRead::string(object, "name"), floats(object, "translation"), floats(object, "rotation"),
        floats(object, "scale") };
}

// Every key is decoded, also those that are not read afterwards.
std::map<QString, std::vector<VXDuoRuntime::JointPose>> readCalibration(const QUrl &url)
{
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            "cannot read " + file.fileName().toStdString() + ": " + file.errorString().toStdString());
    const nlohmann::json json = nlohmann::json::parse(file.readAll().toStdString());
    if (!json.is_object())
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, "", "expected an object of joint poses");
    std::map<QString, std::vector<VXDuoRuntime::JointPose>> poses;
    for (const auto &[key, value] : json.items()) {
        if (!value.is_array())
            throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, key, "expected an array of joint poses");
        auto &list = poses[QString::fromStdString(key)];
        for (const auto &element : value)
            list.push_back(jointPose(element));
    }
    return poses;
}

// Checks the sizes before indexing: three numbers each for translation and scale, four for the
// rotation in the order x, y, z, w.
Scene3DTransform transform(const VXDuoRuntime::JointPose &pose)
{
    using Error = VXDuoRuntime::ContractError;
    if (pose.translation.size() != 3 || pose.rotation.size() != 4 || pose.scale.size() != 3)
        throw Error(Error::Kind::invalidCalibration);
    for (const auto *values : { &pose.translation, &pose.rotation, &pose.scale }) {
        for (float v : *values) {
            if (!std::isfinite(v))
                throw Error(Error::Kind::invalidCalibration);
        }
    }
    const auto &r = pose.rotation;
    const float squared = r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3];
    // A zero quaternion has no direction to normalise. Otherwise the length is divided out: (0, 0,
    // 0, 2) has squared length 4 and becomes (0, 0, 0, 1).
    if (!(squared > 0))
        throw Error(Error::Kind::invalidCalibration);
    const float length = std::sqrt(squared);
    Scene3DTransform t;
    t.scale = { pose.scale[0], pose.scale[1], pose.scale[2] };
    t.rotation = { r[0] / length, r[1] / length, r[2] / length, r[3] / length };
    t.translation = { pose.translation[0], pose.translation[1], pose.translation[2] };
    return t;
}

// Accepts exactly five poses without a repeated name; whether they are the right names is checked
// by the constructor.
Table table(const std::map<QString, std::vector<VXDuoRuntime::JointPose>> &poses, const QString &key)
{
    using Error = VXDuoRuntime::ContractError;
    const auto found = poses.find(key);
    if (found == poses.end() || found->second.size() != 5)
        throw Error(Error::Kind::invalidCalibration);
    Table result;
    for (const auto &pose : found->second) {
        if (result.count(pose.name))
            throw Error(Error::Kind::invalidCalibration);
        result[pose.name] = transform(pose);
    }
    return result;
}

// Compares as sets, so order does not matter and repeats go unnoticed. The constructor therefore
// tests the mesh's names for repeats separately.
template <typename Names> bool isRequiredSet(const Names &names)
{
    QSet<QString> set;
    for (const QString &name : names)
        set.insert(name);
    const QStringList &required = VXDuoRuntime::requiredJointNames;
    return set == QSet<QString>(required.begin(), required.end());
}

QString materialName(const Scene3DMaterial &material)
{
    return std::visit([](const auto &m) { return m.name; }, material);
}

// Exactly one material must bear the name.
int slotOf(const std::vector<QString> &names, const QString &wanted)
{
    // -1 means not found yet, -2 found more than once. For the names A, B, A and wanted A the slot
    // goes from -1 to 0 to -2, and a further A leaves it at -2, so both failures end up negative.
    int slot = -1;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] != wanted)
            continue;
        if (slot >= 0)
            slot = -2;
        else if (slot == -1)
            slot = int(i);
    }
    if (slot < 0)
        throw VXDuoRuntime::ContractError(VXDuoRuntime::ContractError::Kind::missingMaterial, wanted);
    return slot;
}

} // namespace

VXDuoRuntime::ContractError::ContractError(Kind kind, QString materialName)
    : std::runtime_error(kind == Kind::missingMaterial ? "foldable device: missing material"
            : kind == Kind::invalidCalibration         ? "foldable device: invalid joint poses"
            : kind == Kind::missingRig                 ? "foldable device: missing rig"
                                                       : "foldable device: unexpected joints")
    , m_kind(kind)
    , m_materialName(std::move(materialName))
{
}

// The rotation is a half turn about y, up to rounding. `applyHingeAngle` multiplies this offset on
// the right of the hinge's movement, so it takes effect before that movement.
Scene3DTransform VXDuoRuntime::coverAnchorOffset()
{
    Scene3DTransform t;
    t.scale = { 1, 1, 1 };
    t.rotation = { 0, 1, 0, 7.54979e-08f };
    t.translation = { -0.041232225f, 0, 0.0054670088f };
    return t;
}

Scene3DTextureTransform VXDuoRuntime::innerScreenTextureTransform()
{
    // The inner display's rectangle in the model's texture space, v measured from the top.
    const float uMin = 0.0035334309f, uMax = 0.99822176f;
    const float vMin = 0.011277437f, vMax = 0.99812067f;
    const float du = uMax - uMin, dv = vMax - vMin;
    Scene3DTextureTransform t;
    // Maps uMin to 0 and uMax to 1: u / du - uMin / du. The v offset uses 1 - vMax because the
    // transform counts v from the bottom, where the rectangle begins at 1 - 0.99812 = 0.00188;
    // scale and offset bring that to 0.
    t.offset = { -uMin / du, (vMax - 1) / dv };
    t.scale = { 1 / du, 1 / dv };
    t.rotation = 0;
    return t;
}

VXDuoRuntime::VXDuoRuntime(std::shared_ptr<Scene3DEntity> model, Source source)
    : m_source(std::move(source))
    , m_root(Scene3DEntity::make())
    , m_leftAnchor(Scene3DEntity::make())
    , m_rightAnchor(Scene3DEntity::make())
    , m_coverAnchor(Scene3DEntity::make())
    , m_screenRequest(QUuid::createUuid())
{
    // The calibration is checked before the model, so a bad file fails alike for any model.
    const auto poses = readCalibration(m_source.calibrationURL);
    const Table closed = table(poses, QStringLiteral("0"));
    const Table flat = table(poses, QStringLiteral("180"));

    // A null model is reported as a missing rig.
    m_rig = model ? model->findEntity(QStringLiteral("Rig")) : nullptr;
    if (!m_rig || !m_rig->model)
        throw ContractError(ContractError::Kind::missingRig);

    const ModelComponent &component = *m_rig->model;
    // Without a mesh or skin the list stays empty and is refused below as unexpected joints.
    if (component.mesh && component.mesh->skin)
        m_jointNames = component.mesh->skin->jointNames;
    const auto mapNames = [](const Table &t) {
        std::vector<QString> names;
        for (const auto &entry : t)
            names.push_back(entry.first);
        return names;
    };
    const bool repeated
        = QSet<QString>(m_jointNames.begin(), m_jointNames.end()).size() != qsizetype(m_jointNames.size());
    if (repeated || !isRequiredSet(m_jointNames) || !isRequiredSet(mapNames(closed)) || !isRequiredSet(mapNames(flat)))
        throw ContractError(ContractError::Kind::unexpectedJoints);

    m_originalMaterials = component.materials;
    for (const auto &material : m_originalMaterials)
        m_materialNames.push_back(materialName(material));
    // These slots index the original material list; `applyStyle` uses them on a copy of it, so
    // length and order must stay the same.
    m_innerIndex = slotOf(m_materialNames, innerMaterialName);
    m_coverIndex = slotOf(m_materialNames, coverMaterialName);
    m_fillIndex = slotOf(m_materialNames, fillMaterialName);
    for (const QString &name : cameraMaterialNames)
        m_cameraIndices.insert(slotOf(m_materialNames, name));

    // Puts the poses into the mesh's joint order, since the tables are sorted by name. `at` finds
    // every name because the three name sets were found equal above.
    for (const QString &name : m_jointNames) {
        m_closed.push_back(closed.at(name));
        m_flat.push_back(flat.at(name));
    }
    m_flatWorld = modelMatrices(m_jointNames, m_flat);
    // A model handed over mid-move would drift away from the poses set below.
    model->stopAllAnimations();

    auto correction = Scene3DEntity::make(QStringLiteral("DuoOrientationCorrection"));
    // A quarter turn about x: the sine and cosine of 45 degrees are both about 0.7071.
    correction->setOrientation({ 0.70710677f, 0, 0, 0.70710683f });
    correction->addChild(model);
    m_root->setName(QStringLiteral("DuoDevice"));
    m_root->addChild(correction);

    m_leftAnchor->setName(QStringLiteral("DuoCallouts_Left"));
    m_rightAnchor->setName(QStringLiteral("DuoCallouts_Right"));
    m_coverAnchor->setName(QStringLiteral("DuoCallouts_Cover"));
    for (const auto &anchor : { m_leftAnchor, m_rightAnchor, m_coverAnchor })
        m_rig->addChild(anchor);

    // Comes last because it needs the pose lists, the flat matrices and the anchors. It gives the
    // device a defined first pose, fully open.
    applyHingeAngle(180);
}

VXDuoRuntime::~VXDuoRuntime() = default;
