/*
 * Edits the text blocks of one selected artboard and turns what its fields show into what is
 * stored. Reads go through artboard() and selectedBlock(), which look up the current state and
 * hand out copies, so changing a returned block changes nothing in the model. Writes travel as
 * small functions through writeUndoable or writeStep to the undo layer, while the text itself
 * takes its own path of edits followed by a commit. The selected block id is shared by nearly
 * everything here: pending text has to be committed before it changes, and the staged stroke
 * colour reset after.
 */
#include "inspector/variant/VariantTextController.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/reads/TranslationSettingsReads.h"
#include "canvas/translation/TranslationEngine.h"
#include "canvas/undo/EditingCoordinator.h"
#include "canvas/undo/TextEdits.h"
#include "canvas/undo/TextStyleEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "inspector/text/TextInspectorController.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"

#include <algorithm>
#include <cmath>

namespace {

double variantTextTolerance(double x)
{
    // The tolerance is relative from 1 upwards and absolute below. For 250 it is 2.5e-7, for 0.2
    // it is 1e-9, so values near zero still get a usable margin.
    return std::abs(x) >= 1 ? 1e-9 * std::abs(x) : 1e-9;
}

} // namespace

// The second initializer reads the member m_viewModel, not the parameter, which has been moved
// from by then. This works because m_viewModel is declared before m_undo; keep that order. The
// write methods dereference m_undo without a test.
VariantTextController::VariantTextController(
    std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo, QList<QUuid> artboardIDs)
    : m_viewModel(std::move(viewModel))
    , m_undo(editingCoordinator(std::move(undo), m_viewModel))
    , m_artboardIDs(std::move(artboardIDs))
{
}

std::shared_ptr<VXArtboard> VariantTextController::artboard() const
{
    // With no id or several there is no artboard, and the methods that start from it then return a
    // default or do nothing.
    return m_artboardIDs.size() == 1 ? m_viewModel->artboard(m_artboardIDs.front()) : nullptr;
}

bool VariantTextController::severalVariants() const
{
    // This test has to come first, since all_of would answer true for an empty selection. An id
    // that finds no artboard makes the answer false.
    if (m_artboardIDs.size() < 2)
        return false;
    return std::ranges::all_of(m_artboardIDs, [this](const QUuid &id) {
        const auto a = m_viewModel->artboard(id);
        return a && a->variation();
    });
}

std::vector<VXTextBlock> VariantTextController::blocks() const
{
    const auto board = artboard();
    if (!board)
        return {};
    std::vector<VXTextBlock> list = board->textBlocks();
    std::ranges::stable_sort(list, {}, &VXTextBlock::index);
    return list;
}

std::optional<VXTextBlock> VariantTextController::selectedBlock() const
{
    if (!m_selected)
        return std::nullopt;
    // The block is looked up by id each time, so a selected id that is no longer among the
    // artboard's blocks yields none, although m_selected is still set.
    for (const VXTextBlock &block : blocks())
        if (block.id == *m_selected)
            return block;
    return std::nullopt;
}

void VariantTextController::select(const std::optional<QUuid> &blockID)
{
    if (m_selected == blockID)
        return;
    // commitText reads m_selected, so it must run while that still names the old block.
    if (m_selected)
        commitText();
    // Set before the view model is told, so that a followCanvas call arriving in response finds
    // both ids equal and returns.
    m_selected = blockID;
    if (m_viewModel->activeTextBlockID() != blockID)
        m_viewModel->setActiveTextBlockID(blockID);
    resetStrokeState();
}

void VariantTextController::adoptCanvasSelection()
{
    const auto &active = m_viewModel->activeTextBlockID();
    if (active) {
        // The canvas's block is taken only if this artboard owns it. Otherwise the present
        // selection stays as it is, and ensureSelection replaces it only when it no longer finds a
        // block.
        for (const VXTextBlock &block : blocks())
            if (block.id == *active)
                m_selected = active;
    }
    ensureSelection();
    // Needed even though select() resets too: a block adopted directly in the loop never passes
    // through select().
    resetStrokeState();
}

void VariantTextController::followCanvas()
{
    const auto &active = m_viewModel->activeTextBlockID();
    if (active == m_selected)
        return;
    if (m_selected)
        commitText();
    // The id is taken over without writing back to the view model, which already holds it.
    m_selected = active;
    resetStrokeState();
}

void VariantTextController::ensureSelection()
{
    if (!artboard() || selectedBlock())
        return;
    const auto list = blocks();
    if (!list.empty())
        select(list.front().id);
}

bool VariantTextController::stylesLocked() const
{
    const auto board = artboard();
    // Without a single artboard the styles count as locked. The order of the tests also keeps
    // langPayload() from being read on a null or base artboard.
    return !board || !board->variation() || board->langPayload().linkTextStyles;
}

double VariantTextController::presetScale() const
{
    const auto board = artboard();
    return board ? AssetPurpose::pairedGroupScale(board->sizePresetID(), board->assetPurpose()) : 1.0;
}

VariantTextController::TranslationNote VariantTextController::translationNote() const
{
    const auto board = artboard();
    const auto code = board ? board->languageCode() : std::nullopt;
    if (!code)
        return { false, QStringLiteral("pencil"), {} };
    const QString rest = QStringLiteral(" is enabled. Edits here are saved and won't change unless you modify the "
                                        "source text, re-translate, or change Translation Providers.");
    // Manual translation leaves the switch and ends in the same hidden note as an artboard without
    // a language code.
    switch (TranslationSettingsReads(*m_viewModel).translationEngine(*code)) {
    case TranslationEngine::apple:
        return { true, QStringLiteral("macbook"), QStringLiteral("On‑device translation") + rest };
    case TranslationEngine::openAI:
        return { true, QStringLiteral("cloud.fill"), QStringLiteral("Cloud translation") + rest };
    case TranslationEngine::manual:
        break;
    }
    return { false, QStringLiteral("pencil"), {} };
}

QString VariantTextController::editorText() const
{
    const auto block = selectedBlock();
    return block ? block->shownText() : QString();
}

std::optional<QString> VariantTextController::storedTranslation(const QString &text, const QString &source)
{
    // Text equal to the source is not stored as a translation. With the source "Hello", typing
    // "Hello" or clearing the field both give none, while "Hallo" is stored.
    if (text.isEmpty() || text == source)
        return std::nullopt;
    return text;
}

void VariantTextController::editText(const QString &text)
{
    const auto board = artboard();
    const auto block = selectedBlock();
    if (!board || !board->variation() || !block)
        return;
    // block->string is the source side of the comparison, whereas the editor displays shownText().
    TextEdits(*m_undo).recordVariantTextEdit(board->id(), block->id, storedTranslation(text, block->string));
}

void VariantTextController::commitText()
{
    const auto board = artboard();
    if (board && m_selected)
        TextEdits(*m_undo).commitVariantTextEdit(board->id(), *m_selected);
}

// Characters as a reader counts them: an emoji or a letter with its marks is one.
QString VariantTextController::counterText(const QString &text)
{
    return QStringLiteral("%1/50").arg(TextInspectorController::characterCount(text));
}

bool VariantTextController::counterOverLimit(const QString &text)
{
    // Fifty itself is still within the limit; fifty-one is over.
    return TextInspectorController::characterCount(text) > 50;
}

double VariantTextController::threeSignificant(double value)
{
    // Zero has no finite logarithm, and infinities and NaN cannot be rounded to digits, so they
    // are returned as they came.
    if (value == 0 || !std::isfinite(value))
        return value;
    // q is the unit of the third significant digit. For 12.345 the floored logarithm is 1, q is
    // 0.1, and 123.45 rounds to 123, giving 12.3.
    const double q = std::pow(10.0, std::floor(std::log10(std::abs(value))) - 2);
    return std::nearbyint(value / q) * q;
}

double VariantTextController::storedSize(double typed, double sizePt, double scale)
{
    // The limits apply to the size as shown, before the scale is divided out. At scale 0.5 a typed
    // 400 becomes 288 and is stored as 576.
    const double v = std::clamp(typed, 8.0, 288.0);
    const double shown = sizePt * scale;
    const double shown3 = threeSignificant(shown);
    // Keeps a rounded display from altering the stored size. With 20 pt at scale 0.617 the exact
    // size is 12.34 and its three-digit form 12.3; entering 12.3 again returns 20, where dividing
    // would give about 19.94.
    if (std::abs(v - shown) <= variantTextTolerance(shown) || std::abs(v - shown3) <= variantTextTolerance(shown3))
        return sizePt;
    return v / scale;
}

double VariantTextController::shownSize() const
{
    const auto block = selectedBlock();
    return block ? block->sizePt * presetScale() : 24;
}

void VariantTextController::setSize(double typed)
{
    const auto block = selectedBlock();
    if (!artboard() || !block)
        return;
    const double size = storedSize(typed, block->sizePt, presetScale());
    writeUndoable(QStringLiteral("Change Font Size"), [size](VXTextBlock &b) { b.sizePt = size; });
}

double VariantTextController::lineHeight() const
{
    const auto block = selectedBlock();
    return block ? block->lineSpacingMultiple : 1;
}

void VariantTextController::setLineHeight(double typed)
{
    if (!artboard() || !m_selected)
        return;
    // There is a lower bound but no upper one. The value is a multiple, so the preset scale plays
    // no part.
    const double v = std::max(typed, 0.1);
    writeUndoable(QStringLiteral("Change Line Height"), [v](VXTextBlock &b) {
        b.lineSpacingMultiple = v;
        b.usesTopAnchoredLineHeight = true;
    });
}

void VariantTextController::setFitOnOneLine(bool on)
{
    writeStep(QStringLiteral("Fit on 1 Line"), [on](VXTextBlock &b) { b.scaleToSingleLine = on; });
}

void VariantTextController::setFromTop(double value)
{
    const double v = std::clamp(value, 0.0, 100.0);
    writeUndoable(QStringLiteral("Change From Top"), [v](VXTextBlock &b) { b.paddingTop = v; });
}

void VariantTextController::setBothSides(double value)
{
    const double v = std::clamp(value, 0.0, 40.0);
    writeUndoable(QStringLiteral("Change Side Padding"), [v](VXTextBlock &b) {
        // Left and right are written along with the shared value, so all three agree while the
        // mode is uniform.
        b.sidePaddingMode = VXSidePaddingMode::uniform;
        b.paddingSides = v;
        b.paddingLeft = v;
        b.paddingRight = v;
    });
}

void VariantTextController::setLeft(double value)
{
    const auto block = selectedBlock();
    if (!block)
        return;
    // Left and right together may not exceed 100. With 30 on the right, a requested 80 on the left
    // becomes 70.
    const double left = std::clamp(value, 0.0, 100.0 - block->paddingRight);
    // The shared value follows the larger side but stops at 40, the limit of uniform padding.
    // Sides of 70 and 30 therefore give 40.
    const double sides = std::clamp(std::max(block->paddingRight, left), 0.0, 40.0);
    writeUndoable(QStringLiteral("Change Left Padding"), [left, sides](VXTextBlock &b) {
        b.sidePaddingMode = VXSidePaddingMode::individual;
        b.paddingLeft = left;
        b.paddingSides = sides;
    });
}

void VariantTextController::setRight(double value)
{
    const auto block = selectedBlock();
    if (!block)
        return;
    const double right = std::clamp(value, 0.0, 100.0 - block->paddingLeft);
    const double sides = std::clamp(std::max(block->paddingLeft, right), 0.0, 40.0);
    writeUndoable(QStringLiteral("Change Right Padding"), [right, sides](VXTextBlock &b) {
        b.sidePaddingMode = VXSidePaddingMode::individual;
        b.paddingRight = right;
        b.paddingSides = sides;
    });
}

void VariantTextController::setSidePaddingMode(VXSidePaddingMode mode)
{
    const QString actionName = mode == VXSidePaddingMode::uniform ? QStringLiteral("Use Uniform Padding")
                                                                  : QStringLiteral("Use Individual Padding");
    writeStep(actionName, [mode](VXTextBlock &b) {
        if (mode == VXSidePaddingMode::individual) {
            // A shared value of zero is not copied, so whatever left and right already hold is
            // kept.
            if (b.paddingSides != 0) {
                b.paddingLeft = b.paddingSides;
                b.paddingRight = b.paddingSides;
            }
        } else {
            // Going uniform takes the larger side: 10 and 25 become 25 on both, and 60 and 10
            // become 40 because of the limit.
            const double v = std::clamp(std::max(b.paddingLeft, b.paddingRight), 0.0, 40.0);
            b.paddingSides = v;
            b.paddingLeft = v;
            b.paddingRight = v;
        }
        b.sidePaddingMode = mode;
    });
}

void VariantTextController::setFontFamily(const QString &family)
{
    // The font goes through changeFont, not through a change function like the other style rows.
    if (const auto board = artboard(); board && m_selected)
        TextStyleEdits(*m_undo).changeFont(QStringLiteral("Change Font"), { { board->id(), *m_selected } }, family);
}

void VariantTextController::setWeight(FontWeight weight)
{
    writeStep(QStringLiteral("Change Font Weight"), [weight](VXTextBlock &b) { b.weight = weight; });
}

void VariantTextController::setItalic(bool on)
{
    writeStep(QStringLiteral("Toggle Italic"), [on](VXTextBlock &b) { b.isItalic = on; });
}

void VariantTextController::setUnderlined(bool on)
{
    writeStep(QStringLiteral("Toggle Underline"), [on](VXTextBlock &b) { b.isUnderlined = on; });
}

void VariantTextController::setLigatures(bool on)
{
    writeStep(QStringLiteral("Toggle Ligatures"), [on](VXTextBlock &b) { b.areLigaturesEnabled = on; });
}

void VariantTextController::setAlignment(VXHorizontalAlignment alignment)
{
    writeStep(QStringLiteral("Change Alignment"), [alignment](VXTextBlock &b) { b.horizontalAlignment = alignment; });
}

void VariantTextController::setFillColor(const Color &color)
{
    writeUndoable(QStringLiteral("Change Fill Color"), [color](VXTextBlock &b) { b.color = color; });
}

Color VariantTextController::strokeColor() const
{
    const auto block = selectedBlock();
    return block && !block->textStrokes.empty() ? block->textStrokes.front().color : m_stagedStrokeColor;
}

void VariantTextController::setStrokeColor(const Color &color)
{
    const auto block = selectedBlock();
    if (!block)
        return;
    // A visible stroke is recoloured in the model at its present width, and the list is replaced
    // by that one stroke. With no strokes the colour is only staged, with no undo record, until
    // commitStrokeWidth creates a stroke.
    if (!block->textStrokes.empty() && block->textStrokes.front().width > 0) {
        const double width = block->textStrokes.front().width;
        writeUndoable(QStringLiteral("Change Stroke Color"), [color, width](VXTextBlock &b) {
            b.textStrokes = { VXTextStroke { color, width } };
        });
        return;
    }
    m_stagedStrokeColor = color;
}

int VariantTextController::displayedStrokeWidth(const std::optional<VXTextBlock> &block, double scale)
{
    if (!block || block->textStrokes.empty())
        return 0;
    // Halves round to even under the default rounding mode: at scale 0.5 a width of 3 shows as 2,
    // and so does a width of 5.
    return int(std::nearbyint(scale * block->textStrokes.front().width));
}

int VariantTextController::displayedStrokeWidth() const
{
    return displayedStrokeWidth(selectedBlock(), presetScale());
}

QString VariantTextController::commitStrokeWidth(const QString &text, bool focused)
{
    const auto block = selectedBlock();
    if (!artboard() || !block)
        return text;
    bool ok = false;
    const int m = text.trimmed().isEmpty() ? 0 : text.toInt(&ok, 10);
    if (!ok)
        return focused ? text : QString::number(displayedStrokeWidth());
    const double w0 = block->textStrokes.empty() ? 0 : block->textStrokes.front().width;
    const double s = presetScale();
    const int n = std::clamp(m, 0, 24);
    const double shown = w0 * s;
    const double rounded = std::nearbyint(shown);
    // The stored width survives when the field merely repeats it, exactly or rounded. A width of 3
    // at scale 0.5 shows as 2; entering 2 keeps 3 where dividing would store 4.
    const double w
        = std::abs(n - shown) <= variantTextTolerance(shown) || std::abs(n - rounded) <= variantTextTolerance(rounded)
        ? w0
        : n / s;
    // Zero and negative numbers remove the strokes altogether, so no stroke of width zero is
    // stored.
    if (m < 1) {
        writeStep(QStringLiteral("Change Stroke Width"), [](VXTextBlock &b) { b.textStrokes.clear(); });
        return QStringLiteral("0");
    }
    // This is the existing stroke's colour, or the staged one when there is no stroke yet.
    const Color c = strokeColor();
    // An unchanged width writes nothing, so leaving the field untouched adds no undo step.
    if (block->textStrokes.empty() || w != w0)
        writeStep(QStringLiteral("Change Stroke Width"), [c, w](VXTextBlock &b) {
            b.textStrokes = { VXTextStroke { c, w } };
        });
    // The clamped number goes back to the field, so an entry of 30 turns into 24.
    return QString::number(n);
}

void VariantTextController::resetStrokeState()
{
    const auto block = selectedBlock();
    // The staged colour starts from the new block's own stroke, or black without one, so a colour
    // staged for the previous block is not carried over.
    m_stagedStrokeColor = block && !block->textStrokes.empty() ? block->textStrokes.front().color : Color::black();
}

void VariantTextController::writeUndoable(const QString &actionName, const Change &change)
{
    const auto board = artboard();
    if (!board || !m_selected)
        return;
    // Used for values that can change in quick succession, such as sizes, paddings and colours.
    // The action name takes part in the merging, so different settings should not share one.
    TextStyleEdits(*m_undo).recordTextStyleEdit(board->id(), *m_selected, actionName, change);
}

void VariantTextController::writeStep(const QString &actionName, const Change &change)
{
    const auto board = artboard();
    if (!board || !m_selected)
        return;
    // Used mostly for switches and choices, where every change should be undone by itself.
    TextStyleEdits(*m_undo).applyTextStyleChange(actionName, { { board->id(), *m_selected } }, change);
}
