/*
 * Reads one value out of the edited artboards for each inspector row and turns committed input
 * into edits. The reads look the ids up in the view model at call time, so an id without an
 * artboard drops out, and they reduce the found artboards to a shared value or none. The mixed
 * flags combine that missing value with the number of ids. The writes check their input first and
 * then hand the id list to an edit object built on the undo coordinator; no artboard is changed
 * directly here. A size picked from the preset list also schedules a delayed focus of the first
 * artboard.
 */
#include "inspector/basics/ArtboardBasicsController.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/ArtboardListEdits.h"
#include "canvas/undo/ArtboardSizeEdits.h"
#include "canvas/undo/EditingCoordinator.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/core/VXArtboard.h"
#include "model/templates/IPhoneScreenshotResize.h"

#include <algorithm>
#include <limits>

namespace {

// The value all of them share; none for no artboards or any two that differ.
template <typename T, typename Read>
std::optional<T> sharedBasicsValue(const std::vector<std::shared_ptr<VXArtboard>> &artboards, Read read)
{
    // Without this check front() would be called on an empty vector, which is undefined.
    if (artboards.empty())
        return std::nullopt;
    T first = read(*artboards.front());
    for (const auto &artboard : artboards) {
        // Written as a negated equality so that T needs no operator other than ==.
        if (!(read(*artboard) == first))
            return std::nullopt;
    }
    return first;
}

} // namespace

// The initialisers depend on the order in which the members are declared: m_viewModel comes first
// because both the coordinator and the asset cache are built from it. The view model must not be
// null, as the cache takes it by reference.
ArtboardBasicsController::ArtboardBasicsController(
    std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo, QList<QUuid> artboardIDs)
    : m_viewModel(std::move(viewModel))
    , m_undo(editingCoordinator(std::move(undo), m_viewModel))
    , m_artboardIDs(std::move(artboardIDs))
    , m_creativeAssets(*m_viewModel)
{
}

// Accepts plain digits after an optional sign. "+1200" gives 1200, while "", "+", "-5", "0",
// "12px" and "16385" give nothing. Spaces are not trimmed, so " 12" is refused as well.
std::optional<qint64> ArtboardBasicsController::parseSizeText(QStringView text)
{
    qsizetype at = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        at = 1;
    }
    // Catches the empty text and a lone sign, which would otherwise leave the loop with nothing to
    // read.
    if (at >= text.size())
        return std::nullopt;
    // Growth stops once the value has passed 16384, so a long run of digits cannot overflow.
    // "999999999" climbs to 99999, stays there while the remaining digits are checked, and is then
    // refused by the range test.
    qint64 value = 0;
    for (; at < text.size(); ++at) {
        const QChar c = text[at];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Far past the maximum already: the rest only has to be digits.
        if (value <= maximumPixelDimension)
            value = value * 10 + (c.unicode() - u'0');
    }
    if (negative || value <= 0 || value > maximumPixelDimension)
        return std::nullopt;
    return value;
}

std::shared_ptr<VXArtboard> ArtboardBasicsController::primaryArtboard() const
{
    if (m_artboardIDs.isEmpty())
        return nullptr;
    return m_viewModel->artboard(m_artboardIDs.front());
}

// Keeps the order of the ids. The result can be shorter than the id list, and empty, when the view
// model has no artboard for an id.
std::vector<std::shared_ptr<VXArtboard>> ArtboardBasicsController::selectedArtboards() const
{
    std::vector<std::shared_ptr<VXArtboard>> found;
    for (const QUuid &id : m_artboardIDs) {
        if (auto artboard = m_viewModel->artboard(id))
            found.push_back(std::move(artboard));
    }
    return found;
}

std::optional<QString> ArtboardBasicsController::sharedName() const
{
    return sharedBasicsValue<QString>(selectedArtboards(), [](const VXArtboard &a) { return a.name(); });
}

// Compares whole pixels as the resize helper derives them from the stored size, so artboards agree
// here if their pixel widths do.
std::optional<qint64> ArtboardBasicsController::sharedPixelWidth() const
{
    return sharedBasicsValue<qint64>(selectedArtboards(),
        [](const VXArtboard &a) { return qint64(IPhoneScreenshotResize::pixelSize(a.size()).first); });
}

std::optional<qint64> ArtboardBasicsController::sharedPixelHeight() const
{
    return sharedBasicsValue<qint64>(selectedArtboards(),
        [](const VXArtboard &a) { return qint64(IPhoneScreenshotResize::pixelSize(a.size()).second); });
}

std::optional<QString> ArtboardBasicsController::sharedSizePresetID() const
{
    // The optional is nested on purpose: the outer one is empty when the artboards differ or there
    // are none, the inner one when they agree on having no preset. The return flattens both cases
    // to none.
    const auto shared = sharedBasicsValue<std::optional<QString>>(
        selectedArtboards(), [](const VXArtboard &a) { return a.sizePresetID(); });
    return shared ? *shared : std::nullopt;
}

std::optional<VXCameraProjection> ArtboardBasicsController::sharedCameraProjection() const
{
    return sharedBasicsValue<VXCameraProjection>(
        selectedArtboards(), [](const VXArtboard &a) { return a.cameraProjection(); });
}

std::optional<bool> ArtboardBasicsController::sharedSpanDevicesEnabled() const
{
    return sharedBasicsValue<bool>(selectedArtboards(), [](const VXArtboard &a) { return a.spanDevicesEnabled(); });
}

// A comparable summary of purpose and preset, one entry per edited artboard, such as
// "inferred:custom" for one that has neither. Two artboards with the same pair leave two entries.
QStringList ArtboardBasicsController::selectedIntentSignature() const
{
    QStringList signature;
    for (const auto &artboard : m_viewModel->artboards()) {
        if (!m_artboardIDs.contains(artboard->id()))
            continue;
        signature << artboard->assetPurpose().value_or(QStringLiteral("inferred")) + u':'
                + artboard->sizePresetID().value_or(customPresetTag);
    }
    // Sorting makes the signature independent of the canvas order, so moving artboards about does
    // not count as a change.
    signature.sort();
    return signature;
}

// Takes the shared preset's ratio first, then the first artboard's own pixels, then 1. The height
// checks keep a zero height from being divided by. A 1000 by 2000 artboard without a preset gives
// 0.5.
double ArtboardBasicsController::artboardAspectRatio() const
{
    if (const auto presetID = sharedSizePresetID()) {
        if (const auto preset = ArtboardSizePreset::withID(*presetID); preset && preset->height > 0)
            return double(preset->width) / double(preset->height);
    }
    if (const auto primary = primaryArtboard()) {
        const auto [width, height] = IPhoneScreenshotResize::pixelSize(primary->size());
        if (height > 0)
            return double(width) / double(height);
    }
    return 1;
}

// A lone artboard cannot disagree with itself, so a missing value counts as mixed just from two
// ids on. The count is of ids, not of artboards found.
bool ArtboardBasicsController::isNameMixed() const
{
    return several() && !sharedName();
}

bool ArtboardBasicsController::isPresetMixed() const
{
    return several() && !sharedSizePresetID();
}

bool ArtboardBasicsController::isWidthMixed() const
{
    return several() && !sharedPixelWidth();
}

bool ArtboardBasicsController::isHeightMixed() const
{
    return several() && !sharedPixelHeight();
}

bool ArtboardBasicsController::isOverflowMixed() const
{
    return several() && !sharedSpanDevicesEnabled();
}

bool ArtboardBasicsController::showsTemplateLibrary() const
{
    return sharedSizePresetID().has_value() || m_artboardIDs.size() == 1;
}

QString ArtboardBasicsController::presetSelection() const
{
    if (isPresetMixed())
        return mixedPresetTag;
    if (const auto primary = primaryArtboard()) {
        // A stored id that the catalog does not know falls through to the custom tag. The
        // dereference below is reached after a successful lookup.
        if (ArtboardSizePreset::withID(primary->sizePresetID()))
            return *primary->sizePresetID();
    }
    return customPresetTag;
}

bool ArtboardBasicsController::isPresetBlocked(const QString &presetID) const
{
    return m_creativeAssets.wouldDuplicate(presetID, m_artboardIDs);
}

// The mixed tag and an unknown tag do nothing. Custom is applied to the first artboard alone,
// whereas a catalog preset goes to the whole id list.
std::optional<std::pair<qint64, qint64>> ArtboardBasicsController::applyPresetSelection(const QString &tag)
{
    if (tag == mixedPresetTag)
        return std::nullopt;
    if (tag == customPresetTag) {
        const auto primary = primaryArtboard();
        if (!primary)
            return std::nullopt;
        ArtboardSizeEdits(*m_undo).applyCustomSize(primary->id());
        focusPrimaryArtboardSoon();
        return std::nullopt;
    }
    const auto preset = ArtboardSizePreset::withID(tag);
    if (!preset)
        return std::nullopt;
    ArtboardSizeEdits(*m_undo).applyPreset(*preset, m_artboardIDs);
    focusPrimaryArtboardSoon();
    return std::pair { preset->width, preset->height };
}

// The delayed call captures the id, not the artboard or this controller, so neither has to outlive
// the delay. The view model is handed in when the call runs, and the callback is tested then
// because it may be unset.
void ArtboardBasicsController::focusPrimaryArtboardSoon()
{
    const auto primary = primaryArtboard();
    if (!primary)
        return;
    m_viewModel->runLater(focusDelay, [id = primary->id()](VXCanvasViewModel &viewModel) {
        if (const auto &focus = viewModel.focusCallback())
            focus(id);
    });
}

// Surrounding space is dropped, so "  Home " becomes "Home" and a text of blanks is refused. True
// means the rename was handed on; the text is not compared with the present name.
bool ArtboardBasicsController::commitName(const QString &text)
{
    const QString name = text.trimmed();
    if (name.isEmpty())
        return false;
    ArtboardListEdits(*m_undo).renameArtboards(m_artboardIDs, name);
    return true;
}

// Leaves the height empty in the request, so several artboards of different heights are not given
// a common one by typing a width.
bool ArtboardBasicsController::commitWidth(const QString &text)
{
    const auto width = parseSizeText(text);
    return width && commitSize(width, std::nullopt);
}

bool ArtboardBasicsController::commitHeight(const QString &text)
{
    const auto height = parseSizeText(text);
    return height && commitSize(std::nullopt, height);
}

bool ArtboardBasicsController::commitSize(std::optional<qint64> width, std::optional<qint64> height)
{
    ArtboardSizeEdits(*m_undo).resizeArtboards(m_artboardIDs, width, height);
    return true;
}

// An empty choice stands for no decision and leaves the projections alone.
void ArtboardBasicsController::chooseCamera(std::optional<VXCameraProjection> projection)
{
    if (!projection)
        return;
    ArtboardSizeEdits(*m_undo).changeCamera(m_artboardIDs, *projection);
}

void ArtboardBasicsController::setDeviceOverflow(bool enabled)
{
    ArtboardSizeEdits(*m_undo).setDeviceOverflow(m_artboardIDs, enabled);
}
