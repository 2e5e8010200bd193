/*
 * Decides which device sections are visible and turns values from the controls into edits of the
 * model. Reads come from the first artboard in m_artboardIDs and its active device; shadow
 * switching and shadow records use the whole list, while placement and corner radius go to the
 * view model's current selection. Setters look their targets up at call time, convert shown units
 * to stored ones and hand the change to the undo layer. Activating a device is the exception, as
 * it goes directly to DeviceOperations.
 */
#include "inspector/devices/DevicesInspectorController.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/undo/DeviceEdits.h"
#include "canvas/undo/DeviceOperations.h"
#include "canvas/undo/DevicePoseEdits.h"
#include "canvas/undo/DeviceValueSteps.h"
#include "canvas/undo/EditingCoordinator.h"
#include "canvas/undo/SelectedArtboardOperations.h"
#include "canvas/undo/ShadowEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/core/FiniteValues.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXDeviceFinishCatalog.h"
#include "model/devices/VXDevicePoseCatalog.h"
#include "model/devices/VXDevicePosePreset.h"
#include "model/devices/VXModelInstance.h"
#include "model/templates/IPhoneScreenshotResize.h"
#include "platform/TextOrder.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float devicesAlmostPi = 3.1415925f;
// Values for the kind argument of setPlacement, which treats whatever is neither rotation nor
// scale as an offset.
constexpr int placementOffset = 0;
constexpr int placementRotation = 1;
constexpr int placementScale = 2;

// Returns a reference into the vector, so callers need a named, mutable copy that outlives its
// use. Axis 0 is x, 1 is y and every other number falls to z.
float &deviceComponent(Float3 &vector, int axis)
{
    return axis == 0 ? vector.x : axis == 1 ? vector.y : vector.z;
}

// Artboards with a sequence index come before those without one. Two indexed artboards compare by
// index, two without by title, so the result stays a consistent order for sorting: indexes 2 and 5
// come first, then "Alpha" and "Beta" without an index.
bool destinationArtboardPrecedes(const VXArtboard &a, const VXArtboard &b)
{
    const auto ia = a.sequenceIndex();
    const auto ib = b.sequenceIndex();
    if (ia && ib)
        return *ia < *ib;
    if (ia || ib)
        return ia.has_value();
    return TextOrder::localizedStandardCompare(a.displayTitle(), b.displayTitle()) < 0;
}

// The id alone decides which artboards share a group; the title and sort order only place and
// label it.
struct DestinationKey {
    QString id;
    QString title;
    qint64 sortOrder;
};

// Yields one of three kinds of key. A preset in the catalogue sorts by its position there, an
// unknown preset id gets the second highest sort order, and an artboard without a preset gets the
// highest. Unknown presets therefore follow all catalogue entries and custom sizes come last.
DestinationKey destinationGroupKey(const VXArtboard &artboard)
{
    // Built on the first call and kept for the life of the program, so a label that changes later
    // is not picked up.
    static const QHash<QString, std::pair<QString, qint64>> titles = [] {
        QHash<QString, std::pair<QString, qint64>> table;
        qint64 position = 0;
        for (const ArtboardSizePreset &preset : ArtboardSizePreset::all())
            table.insert(preset.id, { preset.label, position++ });
        return table;
    }();
    if (const auto &preset = artboard.sizePresetID()) {
        if (const auto found = titles.find(*preset); found != titles.end())
            return { QStringLiteral("preset:") + *preset, found->first, found->second };
        QString title = *preset;
        // An unknown id such as "my_tall-size" becomes "My Tall Size". Doubled separators leave
        // empty words, which the loop must skip and the join turns into extra spaces.
        title.replace(u'_', u' ').replace(u'-', u' ');
        QStringList words = title.split(u' ');
        // Capitalised as a title: the first letter of each word upper case, the rest lower.
        const QLocale locale;
        for (QString &word : words) {
            if (!word.isEmpty())
                word = locale.toUpper(word.left(1)) + locale.toLower(word.mid(1));
        }
        return { QStringLiteral("preset:") + *preset, words.join(u' '), std::numeric_limits<qint64>::max() - 1 };
    }
    // The key uses the computed pixel size, so artboards that come to the same pixels share a
    // group: 1000 by 2000 gives the id "custom:1000x2000".
    const auto [w, h] = IPhoneScreenshotResize::pixelSize(artboard.size());
    return { QStringLiteral("custom:%1x%2").arg(w).arg(h), QStringLiteral("%1\u00D7%2 px").arg(w).arg(h),
        std::numeric_limits<qint64>::max() };
}

} // namespace

// The coordinator is derived from the member, not from the moved-from parameter, so m_viewModel
// has to stay declared ahead of m_undo.
DevicesInspectorController::DevicesInspectorController(
    std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo, QList<QUuid> artboardIDs)
    : m_viewModel(std::move(viewModel))
    , m_undo(editingCoordinator(std::move(undo), m_viewModel))
    , m_artboardIDs(std::move(artboardIDs))
{
}

std::shared_ptr<VXArtboard> DevicesInspectorController::artboard() const
{
    return m_artboardIDs.isEmpty() ? nullptr : m_viewModel->artboard(m_artboardIDs.front());
}

// The choice of device is left to activeDeviceModelID. An id that matches none of the artboard's
// models gives null, which the callers treat as having no device.
std::shared_ptr<VXModelInstance> DevicesInspectorController::selectedModel() const
{
    const auto board = artboard();
    if (!board)
        return nullptr;
    const auto id = DeviceOperations(*m_viewModel).activeDeviceModelID(board->id());
    if (!id)
        return nullptr;
    for (const auto &model : board->models()) {
        if (model->id() == *id)
            return model;
    }
    return nullptr;
}

// Works in two tiers. The device list needs exactly one artboard and the shadow section needs a
// device on the first one; everything else needs both a single artboard and a selected device.
// With two artboards, the first holding a device, only the shadow section shows.
DevicesInspectorController::Sections DevicesInspectorController::sections() const
{
    Sections shown;
    const auto board = artboard();
    if (!board)
        return shown;
    const bool one = m_artboardIDs.size() == 1;
    const auto device = selectedModel();
    shown.devices = one;
    shown.shadow = !board->models().empty();
    if (!one || !device)
        return shown;
    const QString asset = device->assetName();
    const bool duo = asset == QStringLiteral("iPhoneDuo");
    shown.duoScreens = duo;
    shown.screenImages = !duo;
    shown.posePresets = !board->variation() && !VXDevicePoseCatalog::presets(asset).empty();
    shown.hinge = duo;
    shown.callouts = true;
    shown.deviceStyle = true;
    shown.cameraCutout = device->supportsDisplayCutout();
    const auto finishes = VXDeviceFinishCatalog::finishes(asset);
    // Finish, clay colour and corner radius each require a different style, so at most one of them
    // shows at a time. The bezel is tied to the generic asset instead and can appear beside finish
    // or clay colour.
    shown.finish = device->deviceStyle() == VXDeviceStyle::realistic && finishes && !finishes->finishes.empty();
    shown.clayColor = device->deviceStyle() == VXDeviceStyle::clay;
    shown.cornerRadius = device->deviceStyle() == VXDeviceStyle::uiOnly && !duo;
    shown.bezelSize = asset == QStringLiteral("Generic") && device->deviceStyle() != VXDeviceStyle::uiOnly;
    return shown;
}

// Computes in single precision with a slightly smaller π than radiansFromDegrees uses. A value
// sent both ways can differ in its last digits, so compare such results with a tolerance.
double DevicesInspectorController::degreesFromRadians(float radians)
{
    return double(radians * 180.0f / devicesAlmostPi);
}

float DevicesInspectorController::radiansFromDegrees(double degrees)
{
    return float(degrees * 3.141592653589793 / 180.0);
}

double DevicesInspectorController::shownPosition(int axis) const
{
    const auto device = selectedModel();
    if (!device)
        return 0;
    // A local copy is needed because deviceComponent takes a mutable reference.
    Float3 offset = device->positionOffset();
    const double value = deviceComponent(offset, axis);
    return axis == 0 ? -value : value;
}

void DevicesInspectorController::setShownPosition(int axis, double value)
{
    setPlacement(placementOffset, axis, float(axis == 0 ? -value : value));
}

double DevicesInspectorController::shownRotation(int axis) const
{
    const auto device = selectedModel();
    if (!device)
        return 0;
    Float3 rotation = device->rotationEuler();
    return degreesFromRadians(deviceComponent(rotation, axis));
}

void DevicesInspectorController::setShownRotation(int axis, double degrees)
{
    setPlacement(placementRotation, axis, radiansFromDegrees(degrees));
}

// The x component stands for the whole scale here, and setPlacement compares against that same
// component.
double DevicesInspectorController::shownScale() const
{
    const auto device = selectedModel();
    return device ? double(device->scale().x) : 1.0;
}

// Limits the value before the comparison with the old one: 7 becomes 5 and 0.05 becomes 0.1. A
// further push at the limit then counts as no change and leaves no step.
void DevicesInspectorController::setShownScale(double value)
{
    setPlacement(placementScale, 0, float(std::clamp(value, minimumScale, maximumScale)));
}

// Common end of the position, rotation and scale setters; value is already in stored units. The
// old value comes from the inspected device, and a difference below changeTolerance is dropped:
// going from 1.0 to 1.00005 does nothing. The finite check has to come first, because a NaN
// difference would not count as small and would pass through.
void DevicesInspectorController::setPlacement(int kind, int axis, float value)
{
    const auto board = artboard();
    const auto device = selectedModel();
    if (!board || !device || !std::isfinite(value))
        return;
    Float3 rotation = device->rotationEuler();
    Float3 offset = device->positionOffset();
    const float before = kind == placementScale ? device->scale().x
        : kind == placementRotation             ? deviceComponent(rotation, axis)
                                                : deviceComponent(offset, axis);
    if (std::fabs(value - before) < changeTolerance)
        return;
    // The edit is addressed to the artboards selected in the view model, not to m_artboardIDs,
    // together with the id and old value of the inspected device.
    const QList<QUuid> ids = SelectionReads(*m_viewModel).selectedArtboardIDs();
    DeviceValueSteps steps(*m_undo);
    if (kind == placementScale)
        steps.changeDeviceScale(ids, device->id(), before, value);
    else
        steps.changeDeviceComponent(
            kind == placementRotation ? DeviceValueSteps::Vector::rotation : DeviceValueSteps::Vector::offset, ids,
            device->id(), axis, before, value);
}

double DevicesInspectorController::cornerRadius() const
{
    const auto device = selectedModel();
    return device ? double(device->uiOnlyOverlayCornerRadiusFactor()) : 0.0;
}

void DevicesInspectorController::setCornerRadius(double value)
{
    const auto board = artboard();
    const auto device = selectedModel();
    if (!board || !device || std::isnan(value))
        return;
    const float before = device->uiOnlyOverlayCornerRadiusFactor();
    const float after = std::min(std::max(float(value), 0.0f), 0.5f);
    if (std::fabs(after - before) < changeTolerance)
        return;
    DeviceValueSteps(*m_undo).changeDeviceCornerRadius(
        SelectionReads(*m_viewModel).selectedArtboardIDs(), device->id(), before, after);
}

double DevicesInspectorController::bezelSize() const
{
    const auto device = selectedModel();
    return device ? double(device->effectiveOverlayConfig().bezelSize) : 0.01;
}

// Unlike the corner radius, this reaches the inspected artboard only and applies no range here. A
// value for which singlePrecision gives no result is dropped.
void DevicesInspectorController::setBezelSize(double value)
{
    const auto board = artboard();
    const auto device = selectedModel();
    const auto size = FiniteValues::singlePrecision(value);
    if (!board || !device || !size)
        return;
    DeviceEdits(*m_undo).setBezelSize(board->id(), device->id(), *size);
}

void DevicesInspectorController::setDeviceStyle(VXDeviceStyle style)
{
    const auto board = artboard();
    const auto device = selectedModel();
    if (!board || !device)
        return;
    DeviceEdits(*m_undo).setDeviceStyle(board->id(), device->id(), style);
}

Color DevicesInspectorController::clayColor() const
{
    const auto device = selectedModel();
    return device ? device->clayColor() : Color::rgba(0.8, 0.8, 0.8, 1);
}

void DevicesInspectorController::setClayColor(const Color &color)
{
    const auto board = artboard();
    const auto device = selectedModel();
    if (!board || !device)
        return;
    DeviceEdits(*m_undo).setClayColor(board->id(), device->id(), color);
}

// An empty optional is passed on as a finish choice of its own, not taken as a missing edit.
void DevicesInspectorController::setFinish(const std::optional<QString> &finish)
{
    const auto board = artboard();
    const auto device = selectedModel();
    if (!board || !device)
        return;
    DevicePoseEdits(*m_undo).changeDeviceFinish(board->id(), device->id(), finish);
}

void DevicesInspectorController::setCameraCutout(bool shows)
{
    const auto board = artboard();
    const auto device = selectedModel();
    if (!board || !device)
        return;
    DevicePoseEdits(*m_undo).changeCameraCutout(board->id(), device->id(), shows);
}

// Looks at the first edited artboard only. A style that exists but is disabled gives false here,
// while shownShadow still returns its values.
bool DevicesInspectorController::castsShadow() const
{
    const auto board = artboard();
    return board && board->shadowStyle() && board->shadowStyle()->enabled;
}

VXShadowStyle DevicesInspectorController::shownShadow() const
{
    const auto board = artboard();
    return board && board->shadowStyle() ? *board->shadowStyle() : VXShadowStyle::defaultStyle();
}

namespace {

// The stored range that corresponds to 0 to 100 percent. shadowPercent and shadowValue both read
// it, so a changed limit shifts both conversions together.
std::pair<float, float> shadowBounds(DevicesInspectorController::ShadowField field)
{
    switch (field) {
    case DevicesInspectorController::ShadowField::distance:
        return { 0.0f, 0.15f };
    case DevicesInspectorController::ShadowField::softness:
        return { 0.0f, 0.05f };
    case DevicesInspectorController::ShadowField::opacity:
        return { 0.0f, 1.0f };
    }
    return { 0.0f, 1.0f };
}

// Returns a reference into the given style, which lets setShadowPercent assign through it. Opacity
// doubles as the fallback after the switch.
float &shadowField(VXShadowStyle &style, DevicesInspectorController::ShadowField field)
{
    switch (field) {
    case DevicesInspectorController::ShadowField::distance:
        return style.distance;
    case DevicesInspectorController::ShadowField::softness:
        return style.softness;
    case DevicesInspectorController::ShadowField::opacity:
        break;
    }
    return style.opacity;
}

} // namespace

void DevicesInspectorController::setCastsShadow(bool on)
{
    ShadowEdits(*m_undo).setCastsShadow(m_artboardIDs, on);
}

// Maps the stored value linearly onto its range: a distance of 0.03 within 0 to 0.15 gives 20. The
// result is not limited, so a stored distance of 0.3 reads as 200.
double DevicesInspectorController::shadowPercent(const VXShadowStyle &style, ShadowField field)
{
    const auto [lower, upper] = shadowBounds(field);
    // Copied because shadowField needs a mutable style.
    VXShadowStyle copy = style;
    return double((shadowField(copy, field) - lower) / (upper - lower) * 100.0f);
}

// The inverse of shadowPercent, but limited to the range: a softness of 50 percent gives 0.025,
// and 150 percent stops at 0.05.
float DevicesInspectorController::shadowValue(ShadowField field, double percent)
{
    const auto [lower, upper] = shadowBounds(field);
    const float fraction = float(percent / 100.0);
    return std::clamp(lower + fraction * (upper - lower), lower, upper);
}

QString DevicesInspectorController::shadowActionName(ShadowField field)
{
    switch (field) {
    case ShadowField::distance:
        return QStringLiteral("Shadow Distance");
    case ShadowField::softness:
        return QStringLiteral("Shadow Softness");
    case ShadowField::opacity:
        break;
    }
    return QStringLiteral("Shadow Opacity");
}

// The records cover m_artboardIDs, while the change itself is applied by
// SelectedArtboardOperations to the view model's selection. Both have to name the same artboards
// for the recorded step to match what was changed.
void DevicesInspectorController::editShadow(const QString &actionName, const std::function<void(VXShadowStyle &)> &edit)
{
    // Recorded before and after: the first record of a burst keeps the style from before it.
    ShadowEdits(*m_undo).recordShadowEdit(m_artboardIDs, actionName);
    SelectedArtboardOperations(*m_viewModel).updateShadowStyle(edit);
    ShadowEdits(*m_undo).recordShadowEdit(m_artboardIDs, actionName);
}

void DevicesInspectorController::setShadowPercent(ShadowField field, double percent)
{
    if (!std::isfinite(percent))
        return;
    // Converted once and captured by value, so the edit writes the same stored number to whichever
    // style it is given.
    const float value = shadowValue(field, percent);
    editShadow(shadowActionName(field), [field, value](VXShadowStyle &style) { shadowField(style, field) = value; });
}

void DevicesInspectorController::setShadowAngle(double degrees)
{
    if (!std::isfinite(degrees))
        return;
    // Angles are cut off, not wrapped: 200 becomes 180, not -160.
    const float angle = float(std::clamp(degrees, -180.0, 180.0));
    editShadow(QStringLiteral("Shadow Angle"), [angle](VXShadowStyle &style) { style.angleDeg = angle; });
}

void DevicesInspectorController::setShadowColor(const Color &color)
{
    editShadow(QStringLiteral("Shadow Color"), [color](VXShadowStyle &style) { style.color = color; });
}

void DevicesInspectorController::addDevice(const QString &assetName)
{
    const auto board = artboard();
    if (!board)
        return;
    DeviceEdits(*m_undo).addDevice(board->id(), assetName);
    // The new device, last in the list, takes the canvas controls.
    if (const auto inspected = artboard(); inspected && !inspected->models().empty())
        activateDevice(inspected->models().back()->id());
}

// The active device is asked for after the deletion, so an active device other than the deleted
// one keeps the controls. When no device remains, nullopt is passed as the active one.
void DevicesInspectorController::deleteDevice(const QUuid &modelID)
{
    const auto board = artboard();
    if (!board)
        return;
    DeviceEdits(*m_undo).deleteDevice(modelID, board->id());
    // A removal that left the deleted device active hands the controls to the first one.
    const auto inspected = artboard();
    if (inspected && DeviceOperations(*m_viewModel).activeDeviceModelID(inspected->id()) == modelID) {
        const auto &models = inspected->models();
        DeviceOperations(*m_viewModel)
            .activateDevice(
                models.empty() ? std::nullopt : std::optional<QUuid>(models.front()->id()), inspected->id());
    }
}

// One device gives 66 instead of 33, three give 99, and four would need 132 but stop at 120.
int DevicesInspectorController::deviceListHeight(int deviceCount)
{
    return std::clamp(deviceCount * deviceRowHeight, 66, 120);
}

// Every id goes through deleteDevice separately, so the active device is settled again after each
// removal.
void DevicesInspectorController::deleteDevices(const QList<QUuid> &modelIDs)
{
    for (const QUuid &id : modelIDs)
        deleteDevice(id);
}

// Activates the last device of the artboard afterwards, which relies on the copy having been
// appended to the list.
void DevicesInspectorController::duplicateDevice(const QUuid &modelID)
{
    const auto board = artboard();
    if (!board)
        return;
    copyDevice(modelID, board->id());
    if (!board->models().empty())
        activateDevice(board->models().back()->id());
}

// The source is searched on the inspected artboard, and nothing happens if it or the destination
// cannot be found. The copy is not activated here; duplicateDevice does that for itself.
void DevicesInspectorController::copyDevice(const QUuid &modelID, const QUuid &destinationID)
{
    const auto board = artboard();
    const auto destination = m_viewModel->artboard(destinationID);
    if (!board || !destination)
        return;
    std::shared_ptr<VXModelInstance> source;
    for (const auto &model : board->models()) {
        if (model->id() == modelID)
            source = model;
    }
    if (!source)
        return;
    // Labels are gathered from the destination, because the new label only has to be unique there.
    // When duplicating in place they include the source's own label.
    QStringList labels;
    for (const auto &model : destination->models())
        labels << model->instanceLabel();
    // The copy gets a new identifier and its final label before it is handed to the undo layer.
    auto copy = source->duplicate(QUuid::createUuid());
    copy->setInstanceLabel(DeviceOperations::uniqueInstanceLabel(source->instanceLabel(), labels));
    DeviceEdits(*m_undo).copyDeviceToArtboard(*copy, destinationID);
}

// Bypasses m_undo, so changing the active device registers no step from here.
void DevicesInspectorController::activateDevice(const QUuid &modelID)
{
    if (const auto board = artboard())
        DeviceOperations(*m_viewModel).activateDevice(modelID, board->id());
}

// Filters, sorts, groups and then sorts the groups. Variations and the inspected artboard are left
// out; without an inspected artboard every base artboard is a candidate.
std::vector<DevicesInspectorController::DestinationGroup> DevicesInspectorController::destinationGroups() const
{
    const auto board = artboard();
    std::vector<std::shared_ptr<VXArtboard>> candidates;
    for (const auto &other : m_viewModel->artboards()) {
        if (!other->variation() && (!board || other->id() != board->id()))
            candidates.push_back(other);
    }
    const auto precedes = [](const std::shared_ptr<VXArtboard> &a, const std::shared_ptr<VXArtboard> &b) {
        return destinationArtboardPrecedes(*a, *b);
    };
    // Sorting before grouping is what orders the artboards inside each group, since they are
    // appended in this order. Equal artboards keep the view model's order.
    std::ranges::stable_sort(candidates, precedes);
    std::vector<DestinationGroup> groups;
    for (const auto &candidate : candidates) {
        const DestinationKey key = destinationGroupKey(*candidate);
        auto found = std::ranges::find_if(groups, [&](const DestinationGroup &g) { return g.id == key.id; });
        if (found == groups.end()) {
            groups.push_back({ key.id, key.title, {}, key.sortOrder });
            // push_back can move the groups in memory, so the iterator is taken anew before it is
            // used.
            found = groups.end() - 1;
        }
        found->artboards.push_back(candidate);
    }
    // Unknown presets share one sort order and custom sizes another, so the title decides among
    // them. The id settles equal titles and keeps the order definite.
    std::ranges::stable_sort(groups, [](const DestinationGroup &a, const DestinationGroup &b) {
        if (a.sortOrder != b.sortOrder)
            return a.sortOrder < b.sortOrder;
        if (const int order = TextOrder::localizedStandardCompare(a.title, b.title); order != 0)
            return order < 0;
        return a.id < b.id;
    });
    return groups;
}
