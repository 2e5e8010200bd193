#pragma once

#include "canvas/blocks/BlockCopyGroup.h"
#include "canvas/undo/TextStyleEdits.h"
#include "model/core/VXTextBlock.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

class UndoCoordinator;
class VXArtboard;
class VXCanvasViewModel;

// The rules of the "Text" tab: which block it edits, what its rows show at the artboard's
// display scale and what committing each row writes. With one artboard an edit is one
// named step through the undo coordinator; with several, every block of every artboard
// changes as one step "Edit Text Style". Built without a coordinator, the edits take the
// same verbs and leave no step.
class TextInspectorController
{
public:
    struct Target {
        std::shared_ptr<VXArtboard> artboard;
        VXTextBlock block;
    };

    static inline const QString multiArtboardActionName = QStringLiteral("Edit Text Style");

    TextInspectorController(
        std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo, QList<QUuid> artboardIDs);

    // --- Numbers shown at a scale ---

    // Three significant digits, halves to even; zero and non-finite values as they are.
    [[nodiscard]] static double roundedToSignificantDigits(double value, int digits = 3);
    // Within 1e-9, relative for magnitudes of 1 and more.
    [[nodiscard]] static bool nearlyEqual(double a, double b);
    // The value a typed number stores: the stored one when the field was committed with
    // what it shows (exactly or as rounded by `rounding`), else typed ÷ scale.
    [[nodiscard]] static double storedValue(
        double typed, double stored, double scale, double (*rounding)(double) = &roundedToThreeDigits);
    // A typed font size held to 8...288 (not a number: 288), then as storedValue.
    [[nodiscard]] static double storedFontSize(double typed, double stored, double scale);
    [[nodiscard]] static double roundedToThreeDigits(double value) { return roundedToSignificantDigits(value, 3); }
    [[nodiscard]] static double roundedToTenth(double value);
    [[nodiscard]] static double roundedToInteger(double value);
    // An optional sign and digits only, within 64 bits.
    [[nodiscard]] static std::optional<qint64> parseInteger(const QString &text);

    // --- The text's preview ---

    static constexpr qint64 recommendedCharacters = 50;
    // The first three lines.
    [[nodiscard]] static QString previewText(const QString &text);
    // User-perceived characters: an emoji of several code points counts once.
    [[nodiscard]] static qint64 characterCount(const QString &text);

    // --- The edited artboard and block ---

    [[nodiscard]] const QList<QUuid> &artboardIDs() const { return m_artboardIDs; }
    [[nodiscard]] bool several() const { return m_artboardIDs.size() > 1; }
    [[nodiscard]] std::shared_ptr<VXArtboard> artboard() const;
    // The blocks by ascending index, equal indices in stored order.
    [[nodiscard]] std::vector<VXTextBlock> blocksInIndexOrder() const;
    [[nodiscard]] const std::optional<QUuid> &selectedTextBlockID() const { return m_selectedID; }
    [[nodiscard]] std::optional<VXTextBlock> selectedTextBlock() const;
    // Selects a block (none included) and makes it the canvas's active block.
    void selectTextBlock(std::optional<QUuid> blockID);
    // On showing: the canvas's block when it is one of the artboard's, else the one already
    // selected, else (one artboard) the first by index.
    void adoptCanvasSelection();
    // With one artboard and nothing valid selected, the first block by index.
    void ensureTextBlockSelection();
    // The canvas picked another block, or none.
    void followCanvasSelection();
    // The artboard's blocks changed in number, or the artboard itself changed: a selection
    // that is gone is dropped and a block chosen as on showing. Nothing else chooses one,
    // so a block cleared on the canvas stays cleared.
    void followArtboard();
    // Every block of the selected artboards, artboards in the view model's order.
    [[nodiscard]] std::vector<Target> allTextBlockTargets() const;
    [[nodiscard]] double displayScale() const;

    // --- The block list ---

    // A block the add button makes: "New Text", named after the artboard's free "TextN".
    [[nodiscard]] static VXTextBlock newTextBlock(const VXArtboard &artboard);
    // Adds it last and selects it.
    void addTextBlock();
    // A list move: `rows` as shown, `destination` counted before they are taken out.
    void moveTextBlocks(QList<int> rows, int destination);
    [[nodiscard]] static QList<QUuid> movedOrder(const QList<QUuid> &order, QList<int> rows, int destination);

    [[nodiscard]] const std::optional<QUuid> &renamingTextBlockID() const { return m_renamingID; }
    [[nodiscard]] const std::optional<QUuid> &focusID() const { return m_focusID; }
    // Focus leaving every rename field ends the rename.
    void setFocusID(std::optional<QUuid> blockID);
    void beginRenaming(const QUuid &blockID);
    void renameSelectedTextBlock();
    // Return in the list: starts renaming the selection; left alone with Command held
    // and while a rename runs, so the field gets it.
    [[nodiscard]] bool handleReturnKey(bool commandHeld);
    void commitRename(const QUuid &blockID, const QString &name);
    // A deleted selection moves to the first block by index.
    void deleteTextBlock(const QUuid &blockID);
    void deleteTextBlocks(const QList<int> &rows);
    // The copy follows the source and becomes the selection.
    void duplicateTextBlock(const QUuid &blockID);
    // Not on a variant, nor with no other base artboard in the document.
    [[nodiscard]] bool canCopyStyle() const;
    void copyStyleToBlocksWithSameName(const QUuid &blockID);
    void copyStyleToAllBlocks(const QUuid &blockID);
    // The artboards of the same language the block can be copied to, by screenshot group.
    [[nodiscard]] std::vector<BlockCopyGroup> copyTargetGroups() const;
    void copyTextBlock(const QUuid &blockID, const QUuid &targetArtboardID);

    // --- Font, size, line height, fill, toggles, alignment ---

    void setFontFamily(const QString &family);
    void setFontWeight(FontWeight weight);
    [[nodiscard]] double displayedFontSize() const;
    void setDisplayedFontSize(double shown);
    [[nodiscard]] double lineHeight() const;
    void setLineHeight(double value);
    void setFillColor(const Color &color);
    void setFitOnOneLine(bool on);
    void setItalic(bool on);
    void setUnderline(bool on);
    void setLigatures(bool on);
    void setHorizontalAlignment(VXHorizontalAlignment alignment);

    // --- Stroke ---

    [[nodiscard]] int displayedStrokeWidth(const std::optional<VXTextBlock> &block) const;
    [[nodiscard]] bool hasMixedStrokes() const;
    [[nodiscard]] const QString &strokeWidthInput() const { return m_strokeWidthInput; }
    void setStrokeWidthInput(const QString &text) { m_strokeWidthInput = text; }
    [[nodiscard]] Color strokeColor() const;
    void loadStrokeInputs();
    void setStrokeColor(const Color &color);
    void commitStrokeWidthInput(bool fieldHasFocus);
    void stepStrokeWidth(int direction, bool shift);

    // --- Shadows ---

    [[nodiscard]] VXTextShadow displayedShadow(size_t position) const;
    [[nodiscard]] double storedShadowValue(double shown, double stored) const;
    void addShadow();
    // The edited shadow in shown values.
    void updateShadow(const VXTextShadow &shown, size_t position);
    void removeShadow(size_t position);
    [[nodiscard]] std::optional<size_t> editingShadowIndex() const { return m_editingShadowIndex; }
    void setEditingShadowIndex(std::optional<size_t> index) { m_editingShadowIndex = index; }

    // --- Text background ---

    // The box a switched-on background starts with: shown as 8, 4 and 6 at every scale.
    [[nodiscard]] static VXTextBackground defaultTextBackground(double scale, const Color &color);
    void setTextBackgroundEnabled(bool on, const Color &boxColor);
    void setTextBackgroundColor(const Color &color);
    [[nodiscard]] double displayedBackgroundLength(double VXTextBackground::*field) const;
    void setBackgroundLength(double VXTextBackground::*field, double shown, const QString &actionName);

    // --- Position ---

    void setFromTop(double value);
    void setSidePadding(double value);
    void setLeftPadding(double value);
    void setRightPadding(double value);
    void setSidePaddingMode(VXSidePaddingMode mode);

    // --- Translation ---

    void setDoNotTranslate(bool value);

private:
    enum class Path { immediate, merged };
    // What followArtboard() compares: the artboard's identifier and its number of blocks.
    struct ArtboardShape {
        QUuid artboardID;
        size_t blockCount = 0;
        friend bool operator==(const ArtboardShape &, const ArtboardShape &) = default;
    };
    [[nodiscard]] ArtboardShape artboardShape() const;
    // Selects the canvas's block when it is one of the artboard's.
    bool adoptCanvasBlock();
    // One block of the inspector's artboard, or every block of every artboard.
    void commitSelected(const QString &actionName, Path path, const TextStyleEdits::Change &change);
    void commitToAll(const TextStyleEdits::ArtboardChange &change, const QString &actionName = multiArtboardActionName);
    [[nodiscard]] double ratioTo(const VXArtboard &target) const;
    void commitShadows(std::vector<VXTextShadow> shadows, const QString &actionName);
    void commitBackground(std::optional<VXTextBackground> background, const QString &actionName, Path path);

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<UndoCoordinator> m_undo;
    QList<QUuid> m_artboardIDs;
    std::optional<QUuid> m_selectedID;
    ArtboardShape m_shownShape;
    std::optional<size_t> m_editingShadowIndex;
    std::optional<QUuid> m_renamingID;
    std::optional<QUuid> m_focusID;
    QString m_strokeWidthInput = QStringLiteral("0");
    Color m_stagedStrokeColor = Color::black();
};
