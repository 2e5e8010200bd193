/*
 * Shows the selected text block's style in display units and writes edits back in stored units.
 * Values come from the first listed artboard, with lengths multiplied by displayScale() for
 * showing and converted back through storedValue(). commitSelected() writes to the selected block,
 * or passes the change to commitToAll() when several() holds, which covers the blocks of all
 * listed artboards; lengths are then rescaled for each artboard by ratioTo(). The selection is
 * shared with the canvas, and the stroke inputs must be reloaded whenever it changes, because they
 * hold their own copy of what the block stores.
 */
#include "inspector/text/TextInspectorController.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/EditingCoordinator.h"
#include "canvas/undo/TextBlockEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Factor from a stored length to a shown one. displayScale() and hasMixedStrokes() share it, so
// widths from different artboards are compared in the units the user sees.
double textInspectorPairedScale(const VXArtboard &artboard)
{
    return AssetPurpose::pairedGroupScale(artboard.sizePresetID(), artboard.assetPurpose());
}

const QString doNotTranslateActionName = QStringLiteral("Do Not Translate");

} // namespace

// The initializer of m_undo reads m_viewModel, so m_viewModel has to be declared before it in the
// class. The view model must not be null, as the methods dereference it unchecked.
TextInspectorController::TextInspectorController(
    std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo, QList<QUuid> artboardIDs)
    : m_viewModel(std::move(viewModel))
    , m_undo(editingCoordinator(std::move(undo), m_viewModel))
    , m_artboardIDs(std::move(artboardIDs))
{
}

// --- Numbers ---

double TextInspectorController::roundedToSignificantDigits(double value, int digits)
{
    // Zero has no finite logarithm, and infinities and NaN have no digits to round.
    if (value == 0 || !std::isfinite(value))
        return value;
    // The unit is the place value of the last digit kept. For 1234.5 and 3 digits the exponent is
    // 3 - 2 = 1, so the unit is 10 and the result 1230.
    const double unit = std::pow(10.0, std::floor(std::log10(std::abs(value))) - (digits - 1));
    return unit * std::nearbyint(value / unit);
}

// Under the default rounding mode ties go to the even digit, so 0.25 becomes 0.2.
double TextInspectorController::roundedToTenth(double value)
{
    return std::nearbyint(value * 10) / 10;
}

double TextInspectorController::roundedToInteger(double value)
{
    return std::nearbyint(value);
}

// The tolerance follows b, the reference value: relative from 1 upwards, a fixed 1e-9 below, where
// a relative one would shrink to nothing near zero. NaN equals nothing.
bool TextInspectorController::nearlyEqual(double a, double b)
{
    const double tolerance = std::abs(b) >= 1 ? std::abs(b) * 1e-9 : 1e-9;
    return std::abs(a - b) <= tolerance;
}

// Keeps the stored value when the typed one is merely what the field was showing, exact or
// rounded; otherwise committing an untouched field would lose precision. With 10 stored, a scale
// of 0.333 and rounding to tenths, the field shows 3.3; typing 3.3 returns 10, not 9.91. The scale
// must not be zero.
double TextInspectorController::storedValue(double typed, double stored, double scale, double (*rounding)(double))
{
    const double shown = stored * scale;
    if (nearlyEqual(typed, shown) || nearlyEqual(typed, rounding(shown)))
        return stored;
    return typed / scale;
}

// The limits of 8 and 288 apply to the shown size, before conversion: at scale 0.5 a typed 4
// becomes 8 and is stored as 16. NaN fails the comparison and ends up as 288.
double TextInspectorController::storedFontSize(double typed, double stored, double scale)
{
    return storedValue(typed < 288 ? std::max(typed, 8.0) : 288, stored, scale);
}

std::optional<qint64> TextInspectorController::parseInteger(const QString &text)
{
    qsizetype start = 0;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-'))
        start = 1;
    // Catches both empty text and a lone sign.
    if (start == text.size())
        return std::nullopt;
    // Only ASCII digits pass, because toLongLong() by itself would also accept surrounding spaces.
    for (qsizetype i = start; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // Digits that overflow 64 bits leave ok false and count as no number.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// --- Artboard and block ---

std::shared_ptr<VXArtboard> TextInspectorController::artboard() const
{
    // The first listed id decides which artboard's values are shown. Callers have to test the
    // result for null.
    if (m_artboardIDs.isEmpty())
        return nullptr;
    return m_viewModel->artboard(m_artboardIDs.front());
}

// Returns a sorted copy. The sort is stable, so blocks sharing an index keep the artboard's order
// and rows do not jump between calls.
std::vector<VXTextBlock> TextInspectorController::blocksInIndexOrder() const
{
    const auto board = artboard();
    if (!board)
        return {};
    std::vector<VXTextBlock> blocks = board->textBlocks();
    std::ranges::stable_sort(blocks, {}, &VXTextBlock::index);
    return blocks;
}

// Also empty when m_selectedID names a block that is not on the artboard, which is how
// followArtboard() notices a stale selection. The result is a copy, so changing it does not touch
// the model.
std::optional<VXTextBlock> TextInspectorController::selectedTextBlock() const
{
    const auto board = artboard();
    if (!board || !m_selectedID)
        return std::nullopt;
    const auto &blocks = board->textBlocks();
    const auto it = std::ranges::find(blocks, *m_selectedID, &VXTextBlock::id);
    return it == blocks.end() ? std::nullopt : std::optional<VXTextBlock>(*it);
}

void TextInspectorController::selectTextBlock(std::optional<QUuid> blockID)
{
    // Reselecting the same block must not reload the stroke inputs, which would wipe out a width
    // still being typed.
    if (m_selectedID == blockID)
        return;
    m_selectedID = blockID;
    m_viewModel->setActiveTextBlockID(blockID);
    // Runs last because it reads the block through m_selectedID.
    loadStrokeInputs();
}

// The id and block count are a cheap fingerprint for followArtboard(): it changes when another
// artboard is shown or the number of blocks changes, but not when a block is edited.
TextInspectorController::ArtboardShape TextInspectorController::artboardShape() const
{
    const auto board = artboard();
    return board ? ArtboardShape { board->id(), board->textBlocks().size() } : ArtboardShape {};
}

// Succeeds only if the canvas's active block is on the shown artboard, and also when that block
// was selected already.
bool TextInspectorController::adoptCanvasBlock()
{
    const auto board = artboard();
    const auto &active = m_viewModel->activeTextBlockID();
    if (!board || !active)
        return false;
    const auto &blocks = board->textBlocks();
    if (std::ranges::find(blocks, *active, &VXTextBlock::id) == blocks.end())
        return false;
    selectTextBlock(active);
    return true;
}

void TextInspectorController::adoptCanvasSelection()
{
    // Recorded first, so that the next followArtboard() does not take this artboard for a new one.
    m_shownShape = artboardShape();
    adoptCanvasBlock();
    ensureTextBlockSelection();
}

// Falls back to the first block in index order, but only for a single artboard and only when the
// current selection does not resolve to a block.
void TextInspectorController::ensureTextBlockSelection()
{
    if (several() || !artboard() || selectedTextBlock())
        return;
    const auto ordered = blocksInIndexOrder();
    if (!ordered.empty())
        selectTextBlock(ordered.front().id);
}

void TextInspectorController::followCanvasSelection()
{
    const auto &active = m_viewModel->activeTextBlockID();
    if (active != m_selectedID) {
        // Set directly rather than through selectTextBlock(), since the canvas already holds this
        // value. The id is not checked against the artboard; selectedTextBlock() returns nothing
        // if it belongs elsewhere.
        m_selectedID = active;
        loadStrokeInputs();
    }
}

// Two cases pass the fingerprint test. Another artboard discards all per-block state and selects
// afresh; the same artboard with a different block count only repairs a selection whose block has
// gone.
void TextInspectorController::followArtboard()
{
    const ArtboardShape shown = artboardShape();
    if (shown == m_shownShape)
        return;
    const bool otherArtboard = shown.artboardID != m_shownShape.artboardID;
    m_shownShape = shown;
    if (otherArtboard) {
        m_renamingID.reset();
        m_focusID.reset();
        // The old id belongs to the previous artboard and has to go before a default can be
        // chosen.
        if (!adoptCanvasBlock())
            selectTextBlock(std::nullopt);
        ensureTextBlockSelection();
        // Needed even after a selection call, because selectTextBlock() returns early when the id
        // is unchanged, while the inputs must still match the new artboard.
        loadStrokeInputs();
        return;
    }
    if (m_selectedID && !selectedTextBlock())
        selectTextBlock(std::nullopt);
    ensureTextBlockSelection();
}

// Targets follow the view model's artboard order, not that of m_artboardIDs. Listed ids the view
// model does not hold are skipped.
std::vector<TextInspectorController::Target> TextInspectorController::allTextBlockTargets() const
{
    std::vector<Target> targets;
    for (const auto &board : m_viewModel->artboards()) {
        if (!m_artboardIDs.contains(board->id()))
            continue;
        for (const VXTextBlock &block : board->textBlocks())
            targets.push_back({ board, block });
    }
    return targets;
}

// Without an artboard the factor is 1, so conversions leave values as they are.
double TextInspectorController::displayScale() const
{
    const auto board = artboard();
    return board ? textInspectorPairedScale(*board) : 1;
}

// Multiplier that carries a length stored for the shown artboard over to the target's stored
// units.
double TextInspectorController::ratioTo(const VXArtboard &target) const
{
    const auto board = artboard();
    return board ? TextStyleEdits::pairedGroupScaleRatio(*board, target) : 1;
}

// --- Commit paths ---

void TextInspectorController::commitSelected(const QString &actionName, Path path, const TextStyleEdits::Change &change)
{
    // A selected block is required even when the change goes to several artboards.
    const auto board = artboard();
    if (!board || !m_selectedID)
        return;
    if (several()) {
        // The action name and path given by the caller apply to the single case only. A setter
        // that wants its own name here calls commitToAll() itself, as setLineHeight() does.
        commitToAll([&](const VXArtboard &, VXTextBlock &block) { change(block); });
        return;
    }
    TextStyleEdits edits(*m_undo);
    if (path == Path::merged)
        edits.recordTextStyleEdit(board->id(), *m_selectedID, actionName, change);
    else
        edits.applyTextStyleChange(actionName, { { board->id(), *m_selectedID } }, change);
}

// Hands over all targets in one call. The change also receives each target's artboard, which lets
// callers scale lengths for it.
void TextInspectorController::commitToAll(const TextStyleEdits::ArtboardChange &change, const QString &actionName)
{
    const auto targets = allTextBlockTargets();
    if (targets.empty())
        return;
    std::vector<TextStyleEdits::Target> list;
    list.reserve(targets.size());
    for (const Target &target : targets)
        list.push_back({ target.artboard->id(), target.block.id });
    TextStyleEdits(*m_undo).applyTextStyleChange(actionName, list, change);
}

// --- Font, size and the style rows ---

void TextInspectorController::setFontFamily(const QString &family)
{
    if (!artboard() || !m_selectedID)
        return;
    if (!several()) {
        // A single block goes through changeFont(), whereas the change for several artboards
        // replaces the family field alone.
        TextStyleEdits(*m_undo).changeFont(
            QStringLiteral("Change Font"), { { artboard()->id(), *m_selectedID } }, family);
        return;
    }
    commitSelected(QStringLiteral("Change Font"), Path::immediate, [family](VXTextBlock &b) { b.fontFamily = family; });
}

void TextInspectorController::setFontWeight(FontWeight weight)
{
    commitSelected(
        QStringLiteral("Change Font Weight"), Path::immediate, [weight](VXTextBlock &b) { b.weight = weight; });
}

double TextInspectorController::displayedFontSize() const
{
    const auto block = selectedTextBlock();
    return block ? block->sizePt * displayScale() : 24;
}

// The stored size is worked out once, from the selected block, and then scaled for each target. At
// scale 0.5 a shown 12 is stored as 24, and a target with ratio 2 gets 48.
void TextInspectorController::setDisplayedFontSize(double shown)
{
    const auto block = selectedTextBlock();
    if (!block)
        return;
    const double stored = storedFontSize(shown, block->sizePt, displayScale());
    if (several()) {
        commitToAll([this, stored](const VXArtboard &target, VXTextBlock &b) {
            const double ratio = ratioTo(target);
            b.sizePt = ratio == 1 ? stored : stored * ratio;
        });
        return;
    }
    commitSelected(QStringLiteral("Change Font Size"), Path::merged, [stored](VXTextBlock &b) { b.sizePt = stored; });
}

double TextInspectorController::lineHeight() const
{
    const auto block = selectedTextBlock();
    return block ? block->lineSpacingMultiple : 1;
}

void TextInspectorController::setLineHeight(double value)
{
    if (!artboard() || !m_selectedID)
        return;
    // NaN needs its own test because std::max(NaN, 0.1) returns NaN.
    const double v = std::isnan(value) ? 0.1 : std::max(value, 0.1);
    const auto write = [v](VXTextBlock &b) {
        b.lineSpacingMultiple = v;
        // Each line height edit also switches the block to top-anchored line height, so the two
        // fields must be written together.
        b.usesTopAnchoredLineHeight = true;
    };
    if (several()) {
        commitToAll([&](const VXArtboard &, VXTextBlock &b) { write(b); }, QStringLiteral("Change Line Height"));
        return;
    }
    commitSelected(QStringLiteral("Change Line Height"), Path::merged, write);
}

void TextInspectorController::setFillColor(const Color &color)
{
    commitSelected(QStringLiteral("Change Fill Color"), Path::merged, [color](VXTextBlock &b) { b.color = color; });
}

void TextInspectorController::setFitOnOneLine(bool on)
{
    commitSelected(
        QStringLiteral("Fit on 1 Line"), Path::immediate, [on](VXTextBlock &b) { b.scaleToSingleLine = on; });
}

void TextInspectorController::setItalic(bool on)
{
    commitSelected(QStringLiteral("Toggle Italic"), Path::immediate, [on](VXTextBlock &b) { b.isItalic = on; });
}

void TextInspectorController::setUnderline(bool on)
{
    commitSelected(QStringLiteral("Toggle Underline"), Path::immediate, [on](VXTextBlock &b) { b.isUnderlined = on; });
}

void TextInspectorController::setLigatures(bool on)
{
    commitSelected(
        QStringLiteral("Toggle Ligatures"), Path::immediate, [on](VXTextBlock &b) { b.areLigaturesEnabled = on; });
}

void TextInspectorController::setHorizontalAlignment(VXHorizontalAlignment alignment)
{
    commitSelected(QStringLiteral("Change Alignment"), Path::immediate,
        [alignment](VXTextBlock &b) { b.horizontalAlignment = alignment; });
}

// --- Stroke ---

int TextInspectorController::displayedStrokeWidth(const std::optional<VXTextBlock> &block) const
{
    if (!block || block->textStrokes.empty())
        return 0;
    const double shown = std::nearbyint(block->textStrokes.front().width * displayScale());
    // Clamped before the cast, since converting a double outside the range of int is undefined.
    // Non-finite widths show as 0.
    return std::isfinite(shown) ? int(std::clamp(shown, -1e9, 1e9)) : 0;
}

// Compares whole stroke lists by colour and by width as shown, so differing stored values can
// still match: 4 at scale 0.5 and 2 at scale 1 both show as 2.
bool TextInspectorController::hasMixedStrokes() const
{
    const auto targets = allTextBlockTargets();
    if (targets.size() < 2)
        return false;
    using Shown = std::vector<std::pair<QString, double>>;
    const auto shownOf = [](const Target &target) {
        Shown list;
        const double scale = textInspectorPairedScale(*target.artboard);
        for (const VXTextStroke &stroke : target.block.textStrokes)
            list.push_back({ stroke.color.hexKey(), std::nearbyint(stroke.width * scale) });
        return list;
    };
    const Shown first = shownOf(targets.front());
    return std::ranges::any_of(targets, [&](const Target &target) { return shownOf(target) != first; });
}

Color TextInspectorController::strokeColor() const
{
    const auto block = selectedTextBlock();
    if (block && !block->textStrokes.empty())
        return block->textStrokes.front().color;
    // With no stroke to read from, the colour chosen for the next one is shown.
    return m_stagedStrokeColor;
}

void TextInspectorController::loadStrokeInputs()
{
    const auto block = selectedTextBlock();
    if (!block) {
        m_strokeWidthInput = QStringLiteral("0");
        m_stagedStrokeColor = Color::black();
        return;
    }
    // An empty input stands for mixed strokes. It does not parse as a number, so committing it
    // untouched writes nothing to the blocks.
    m_strokeWidthInput = several() && hasMixedStrokes() ? QString() : QString::number(displayedStrokeWidth(block));
    m_stagedStrokeColor = block->textStrokes.empty() ? Color::black() : block->textStrokes.front().color;
}

void TextInspectorController::setStrokeColor(const Color &color)
{
    const auto block = selectedTextBlock();
    // Without a stroke of positive width there is nothing to recolour, so the colour is only
    // staged for later and no edit is made. The negated comparison also catches a NaN width.
    if (!block || block->textStrokes.empty() || !(block->textStrokes.front().width > 0)) {
        m_stagedStrokeColor = color;
        return;
    }
    // The block's stroke list is replaced by this one stroke, so further strokes in it are
    // dropped.
    const VXTextStroke stroke { color, block->textStrokes.front().width };
    if (several()) {
        commitToAll([this, stroke](const VXArtboard &target, VXTextBlock &b) {
            const double ratio = ratioTo(target);
            b.textStrokes = ratio == 1 ? std::vector { stroke } : scaledStrokes({ stroke }, ratio);
        });
        return;
    }
    commitSelected(
        QStringLiteral("Change Stroke Color"), Path::merged, [stroke](VXTextBlock &b) { b.textStrokes = { stroke }; });
}

// Turns the typed text into a stored width. Whole numbers are limited to 0 to 24 in shown units,
// and the text is then rewritten to match what was applied.
void TextInspectorController::commitStrokeWidthInput(bool fieldHasFocus)
{
    if (!artboard() || !m_selectedID)
        return;
    const auto block = selectedTextBlock();
    const double w = block && !block->textStrokes.empty() ? block->textStrokes.front().width : 0;
    const auto parsed = parseInteger(m_strokeWidthInput);
    if (!parsed) {
        // Half-typed text is left alone while the field has focus, and replaced by the current
        // width once it has not.
        if (!fieldHasFocus)
            m_strokeWidthInput = QString::number(displayedStrokeWidth(block));
        return;
    }
    const qint64 n = *parsed;
    const qint64 v = std::clamp<qint64>(n, 0, 24);
    // Keeps a fractional stored width when the field is committed unchanged: 5 at scale 0.5 is
    // 2.5, shown as 2, and committing 2 returns 5 instead of 4.
    const double g = storedValue(double(v), w, displayScale(), &roundedToInteger);
    // Zero or less removes the strokes altogether rather than storing one of width 0.
    if (n <= 0) {
        commitSelected(
            QStringLiteral("Change Stroke Width"), Path::immediate, [](VXTextBlock &b) { b.textStrokes.clear(); });
        m_strokeWidthInput = QStringLiteral("0");
        return;
    }
    const Color c = block && !block->textStrokes.empty() ? block->textStrokes.front().color : m_stagedStrokeColor;
    const VXTextStroke stroke { c, g };
    // Several artboards are written even if the selected block already matches, because the other
    // blocks may differ. A single block is written only when its width or colour changes.
    if (several()) {
        commitToAll([this, stroke](const VXArtboard &target, VXTextBlock &b) {
            const double ratio = ratioTo(target);
            b.textStrokes = ratio == 1 ? std::vector { stroke } : scaledStrokes({ stroke }, ratio);
        });
    } else if (!(block && !block->textStrokes.empty() && g == w && block->textStrokes.front().color == c)) {
        commitSelected(QStringLiteral("Change Stroke Width"), Path::immediate,
            [stroke](VXTextBlock &b) { b.textStrokes = { stroke }; });
    }
    m_strokeWidthInput = QString::number(v);
}

// Steps from the typed number, or from the selected block's shown width if the text is not a
// number, as with mixed strokes. A direction of zero counts as up.
void TextInspectorController::stepStrokeWidth(int direction, bool shift)
{
    const auto block = selectedTextBlock();
    if (!block)
        return;
    const auto parsed = parseInteger(m_strokeWidthInput);
    const qint64 current = parsed ? *parsed : displayedStrokeWidth(block);
    const qint64 step = shift ? 10 : 1;
    // Clamped first, so that the step cannot overflow.
    const qint64 base = std::clamp<qint64>(current, -100, 100);
    // From 20, a step of 10 upwards gives 30 and is limited to 24.
    m_strokeWidthInput = QString::number(std::clamp<qint64>(base + (direction >= 0 ? step : -step), 0, 24));
    commitStrokeWidthInput(false);
}

// --- Shadows ---

VXTextShadow TextInspectorController::displayedShadow(size_t position) const
{
    const auto block = selectedTextBlock();
    // A position past the end yields an invisible shadow, so a row that outlives its shadow can
    // still be drawn.
    if (!block || position >= block->textShadows.size())
        return { Color::clear(), 0, 0, 0 };
    const double s = displayScale();
    VXTextShadow shadow = block->textShadows[position];
    if (s != 1) {
        shadow.radius *= s;
        shadow.x *= s;
        shadow.y *= s;
    }
    return shadow;
}

double TextInspectorController::storedShadowValue(double shown, double stored) const
{
    return storedValue(shown, stored, displayScale(), &roundedToTenth);
}

void TextInspectorController::commitShadows(std::vector<VXTextShadow> shadows, const QString &actionName)
{
    if (several()) {
        // The selected block's whole shadow list replaces that of each target, so shadows found
        // only on other blocks are lost.
        commitToAll([this, shadows](const VXArtboard &target, VXTextBlock &b) {
            const double ratio = ratioTo(target);
            b.textShadows = ratio == 1 ? shadows : scaledShadows(shadows, ratio);
        });
        return;
    }
    commitSelected(actionName, Path::immediate, [shadows](VXTextBlock &b) { b.textShadows = shadows; });
}

void TextInspectorController::addShadow()
{
    const auto block = selectedTextBlock();
    if (!block)
        return;
    const double s = displayScale();
    auto shadows = block->textShadows;
    // Divided by the scale so that the new shadow shows as 6 and 2 on any artboard; at scale 0.5
    // it stores 12 and 4.
    shadows.push_back({ Color::rgba(0, 0, 0, 0.5), 6 / s, 0, 2 / s });
    commitShadows(std::move(shadows), QStringLiteral("Add Shadow"));
}

void TextInspectorController::updateShadow(const VXTextShadow &shown, size_t position)
{
    const auto block = selectedTextBlock();
    if (!block || position >= block->textShadows.size())
        return;
    auto shadows = block->textShadows;
    VXTextShadow &shadow = shadows[position];
    shadow.color = shown.color;
    // All three lengths are written back even if only one was edited. Those left as shown keep
    // their exact stored values through storedShadowValue().
    shadow.radius = storedShadowValue(shown.radius, shadow.radius);
    shadow.x = storedShadowValue(shown.x, shadow.x);
    shadow.y = storedShadowValue(shown.y, shadow.y);
    commitShadows(std::move(shadows), QStringLiteral("Edit Shadow"));
}

void TextInspectorController::removeShadow(size_t position)
{
    const auto block = selectedTextBlock();
    if (!block || position >= block->textShadows.size())
        return;
    auto shadows = block->textShadows;
    shadows.erase(shadows.begin() + qsizetype(position));
    commitShadows(std::move(shadows), QStringLiteral("Remove Shadow"));
    if (m_editingShadowIndex == position)
        m_editingShadowIndex.reset();
}

// --- Text background ---

VXTextBackground TextInspectorController::defaultTextBackground(double scale, const Color &color)
{
    // The defaults are meant in shown units, so they are divided by the scale: at 0.5 the lengths
    // 8, 4 and 6 are stored as 16, 8 and 12.
    const double r = 1 / scale;
    if (r == 1)
        return { color, 8, 4, 6 };
    return { color, 8 * r, 4 * r, 6 * r };
}

// An empty background removes the box, and with several artboards it does so on all their blocks.
void TextInspectorController::commitBackground(
    std::optional<VXTextBackground> background, const QString &actionName, Path path)
{
    if (several()) {
        commitToAll([this, background](const VXArtboard &target, VXTextBlock &b) {
            const double ratio = ratioTo(target);
            // Each target scales its own copy, so that ratios do not build up from one block to
            // the next.
            auto value = background;
            if (value && ratio != 1) {
                value->hPadding *= ratio;
                value->vPadding *= ratio;
                value->cornerRadius *= ratio;
            }
            b.textBackground = value;
        });
        return;
    }
    commitSelected(actionName, path, [background](VXTextBlock &b) { b.textBackground = background; });
}

// Turning the background on writes the defaults, replacing the lengths of one that is already
// there.
void TextInspectorController::setTextBackgroundEnabled(bool on, const Color &boxColor)
{
    if (!selectedTextBlock())
        return;
    commitBackground(on ? std::optional(defaultTextBackground(displayScale(), boxColor)) : std::nullopt,
        on ? QStringLiteral("Add Text Background") : QStringLiteral("Remove Text Background"), Path::immediate);
}

void TextInspectorController::setTextBackgroundColor(const Color &color)
{
    const auto block = selectedTextBlock();
    if (!block || !block->textBackground)
        return;
    VXTextBackground background = *block->textBackground;
    background.color = color;
    commitBackground(background, QStringLiteral("Change Background Color"), Path::merged);
}

// The member pointer lets one pair of methods serve the different lengths of the background.
double TextInspectorController::displayedBackgroundLength(double VXTextBackground::*field) const
{
    const auto block = selectedTextBlock();
    if (!block || !block->textBackground)
        return 0;
    return (*block->textBackground).*field * displayScale();
}

void TextInspectorController::setBackgroundLength(
    double VXTextBackground::*field, double shown, const QString &actionName)
{
    const auto block = selectedTextBlock();
    if (!block || !block->textBackground)
        return;
    VXTextBackground background = *block->textBackground;
    background.*field = storedValue(shown, background.*field, displayScale());
    commitBackground(background, actionName, Path::merged);
}

// --- Position ---

void TextInspectorController::setFromTop(double value)
{
    // Paddings, unlike sizes and strokes, are stored as typed: neither the display scale nor the
    // artboard ratio is applied to them.
    const double t = std::max(std::min(value, 100.0), 0.0);
    commitSelected(QStringLiteral("Change From Top"), Path::merged, [t](VXTextBlock &b) { b.paddingTop = t; });
}

void TextInspectorController::setSidePadding(double value)
{
    // All three side fields get the same value, so they still agree if the mode is later switched
    // to individual.
    const double s = std::max(std::min(value, 40.0), 0.0);
    commitSelected(QStringLiteral("Change Side Padding"), Path::merged, [s](VXTextBlock &b) {
        b.sidePaddingMode = VXSidePaddingMode::uniform;
        b.paddingSides = s;
        b.paddingLeft = s;
        b.paddingRight = s;
    });
}

void TextInspectorController::setLeftPadding(double value)
{
    const auto block = selectedTextBlock();
    if (!block)
        return;
    const double r = block->paddingRight;
    // The left side may use only what the right leaves of 100. With 30 on the right, a typed 80
    // becomes 70.
    const double l = std::max(std::min(value, 100 - r), 0.0);
    // The shared side value follows the larger side but stops at 40, the limit for uniform
    // padding; sides of 70 and 30 give 40.
    const double s = std::max(std::min(std::max(l, r), 40.0), 0.0);
    commitSelected(QStringLiteral("Change Left Padding"), Path::merged, [l, s](VXTextBlock &b) {
        b.sidePaddingMode = VXSidePaddingMode::individual;
        b.paddingLeft = l;
        b.paddingSides = s;
    });
}

void TextInspectorController::setRightPadding(double value)
{
    const auto block = selectedTextBlock();
    if (!block)
        return;
    const double l = block->paddingLeft;
    // Mirrors the left side: with 10 on the left, a typed 20 stays 20 and the shared value becomes
    // 20.
    const double r = std::max(std::min(value, 100 - l), 0.0);
    const double s = std::max(std::min(std::max(l, r), 40.0), 0.0);
    commitSelected(QStringLiteral("Change Right Padding"), Path::merged, [r, s](VXTextBlock &b) {
        b.sidePaddingMode = VXSidePaddingMode::individual;
        b.paddingRight = r;
        b.paddingSides = s;
    });
}

void TextInspectorController::setSidePaddingMode(VXSidePaddingMode mode)
{
    const auto block = selectedTextBlock();
    if (!block)
        return;
    if (mode == VXSidePaddingMode::uniform) {
        // The mean of both sides becomes the uniform value, so 10 and 30 give 20, while 80 and 20
        // average 50 and are cut to 40.
        const double c = std::max(std::min((block->paddingLeft + block->paddingRight) * 0.5, 40.0), 0.0);
        commitSelected(QStringLiteral("Use Uniform Padding"), Path::immediate, [c](VXTextBlock &b) {
            b.sidePaddingMode = VXSidePaddingMode::uniform;
            b.paddingSides = c;
            b.paddingLeft = c;
            b.paddingRight = c;
        });
        return;
    }
    // Both sides start from the shared value, so leaving uniform mode does not move the text.
    const double s = block->paddingSides;
    commitSelected(QStringLiteral("Use Individual Padding"), Path::immediate, [s](VXTextBlock &b) {
        b.sidePaddingMode = VXSidePaddingMode::individual;
        b.paddingLeft = s;
        b.paddingRight = s;
    });
}

// --- Translation ---

void TextInspectorController::setDoNotTranslate(bool value)
{
    const auto board = artboard();
    const auto block = selectedTextBlock();
    if (!board || !block)
        return;
    // Turning the flag off queues the blocks' translation as part of the step.
    if (!several()) {
        TextBlockEdits(*m_undo).setDoNotTranslate({ { board->id(), block->id } }, value, doNotTranslateActionName);
        return;
    }
    // All blocks go into one call, so they change together rather than as separate edits.
    std::vector<std::pair<QUuid, QUuid>> all;
    for (const Target &target : allTextBlockTargets())
        all.push_back({ target.artboard->id(), target.block.id });
    TextBlockEdits(*m_undo).setDoNotTranslate(all, value, doNotTranslateActionName);
}
