#pragma once

#include "model/core/FontWeight.h"
#include "model/core/VXTextBlock.h"
#include "platform/Color.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class UndoCoordinator;
class VXArtboard;
class VXCanvasViewModel;

// The rules of a variant's "Text" tab: which block is edited, the variant's own text over
// the translation, and the style and position rows of a variant whose styles are unlinked.
// Sizes are shown in the artboard's paired group scale; paddings as stored.
class VariantTextController
{
public:
    // The "Text Content" title's tip: when and what it says about later translations.
    struct TranslationNote {
        bool shown = false;
        QString symbol;
        QString message;
    };

    VariantTextController(
        std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo, QList<QUuid> artboardIDs);

    // The one selected artboard; none for several.
    [[nodiscard]] std::shared_ptr<VXArtboard> artboard() const;
    // Several artboards, every one a variant: only the card shows, for the first.
    [[nodiscard]] bool severalVariants() const;
    [[nodiscard]] std::vector<VXTextBlock> blocks() const;
    [[nodiscard]] const std::optional<QUuid> &selectedID() const { return m_selected; }
    [[nodiscard]] std::optional<VXTextBlock> selectedBlock() const;
    // Another block (or none): the pending text edit of the old one is committed and the
    // canvas follows.
    void select(const std::optional<QUuid> &blockID);
    // On screen: the canvas's block when it is one of this artboard's, else the first.
    void adoptCanvasSelection();
    // The canvas picked another block (or none).
    void followCanvas();
    void ensureSelection();
    // The styles of the shown artboard follow the source (a base artboard counts as linked).
    [[nodiscard]] bool stylesLocked() const;
    [[nodiscard]] double presetScale() const;
    [[nodiscard]] TranslationNote translationNote() const;

    // What the editor shows: the variant's text, else the source's.
    [[nodiscard]] QString editorText() const;
    // None for an empty text and for the source's own text: the source shows again.
    [[nodiscard]] static std::optional<QString> storedTranslation(const QString &text, const QString &source);
    void editText(const QString &text);
    void commitText();
    // "12/50"; past fifty the counter turns orange, the text is not cut.
    [[nodiscard]] static QString counterText(const QString &text);
    [[nodiscard]] static bool counterOverLimit(const QString &text);

    // A value rounded to three significant digits, halves to even.
    [[nodiscard]] static double threeSignificant(double value);
    // The size to store for a typed one: unchanged when the typed value only repeats what
    // the field shows.
    [[nodiscard]] static double storedSize(double typed, double sizePt, double scale);
    [[nodiscard]] double shownSize() const;
    void setSize(double typed);
    [[nodiscard]] double lineHeight() const;
    void setLineHeight(double typed);
    void setFitOnOneLine(bool on);

    void setFromTop(double value);
    void setBothSides(double value);
    void setLeft(double value);
    void setRight(double value);
    void setSidePaddingMode(VXSidePaddingMode mode);

    void setFontFamily(const QString &family);
    void setWeight(FontWeight weight);
    void setItalic(bool on);
    void setUnderlined(bool on);
    void setLigatures(bool on);
    void setAlignment(VXHorizontalAlignment alignment);
    void setFillColor(const Color &color);
    [[nodiscard]] Color strokeColor() const;
    void setStrokeColor(const Color &color);
    [[nodiscard]] static int displayedStrokeWidth(const std::optional<VXTextBlock> &block, double scale);
    [[nodiscard]] int displayedStrokeWidth() const;
    // Applies the field's text; answers the field's new text (the same text while it is
    // focused and does not parse).
    [[nodiscard]] QString commitStrokeWidth(const QString &text, bool focused);
    // Called when the selection changes: the field and the staged colour start over.
    void resetStrokeState();

private:
    using Change = std::function<void(VXTextBlock &)>;
    // Merged with the edits of the same block and name that follow within the pause.
    void writeUndoable(const QString &actionName, const Change &change);
    // One step of its own.
    void writeStep(const QString &actionName, const Change &change);

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<UndoCoordinator> m_undo;
    QList<QUuid> m_artboardIDs;
    std::optional<QUuid> m_selected;
    Color m_stagedStrokeColor = Color::black();
};
