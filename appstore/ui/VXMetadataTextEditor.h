#pragma once

#include "platform/Cancellable.h"

#include <QPointer>
#include <QTextEdit>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class MetadataEditorUndoManager;
class UndoManager;

// The plain-text editor of one App Store text field. Its typing history is its own
// (MetadataEditorUndoManager, not the text document's) and falls through to the document
// window's; a text set from outside replaces the view's text and clears that history.
// Tab and Shift-Tab go to the pane, pasted Markdown arrives as plain text, a click
// elsewhere in the window ends editing, and it asks for the height its text needs.
class VXMetadataTextEditor : public QTextEdit
{
    Q_OBJECT

public:
    // The text's distance from the editor's top and bottom edges; none at the sides.
    static constexpr int verticalInset = 4;
    // Extra space between lines, as a share of the font's point size.
    static constexpr double lineSpacingFactor = 0.2;

    explicit VXMetadataTextEditor(QWidget *parent = nullptr);
    ~VXMetadataTextEditor() override;

    // One update from the pane: the field's text for the language shown. Another
    // language replaces the text in any case and takes no focus request with it.
    void update(const QString &text, const QString &languageKey, bool focused);
    void setLabel(const QString &label);
    void setDocumentUndoManager(const std::shared_ptr<UndoManager> &undoManager);
    void setMinimumTextHeight(int height) { m_minimumHeight = height; }
    void setTextScale(double scale);

    // The user changed the text (typing, pasting, a local undo or redo).
    std::function<void(const QString &text)> onTextEdited;
    std::function<void(bool backward)> onTab;
    // Told one turn later, dropped when the language changed meanwhile.
    std::function<void(bool focused)> onFocusChange;
    // The user's typing since the field took focus, ended as the field lets go of it (not
    // for a menu or another window, which leave it the field the window's Undo asks):
    // the language key it was typed for and the text it replaced. The field's own steps of
    // it are gone then; the document's one step stands for them.
    std::function<void(const QString &languageKey, const QString &before)> onTypingFinished;

    [[nodiscard]] MetadataEditorUndoManager &history() const { return *m_history; }
    // Ends the typing as leaving the field does; nothing when nothing was typed.
    void finishTyping();
    [[nodiscard]] const QString &languageKey() const { return m_languageKey; }
    // The extra space below each line, in points.
    [[nodiscard]] double lineSpacing() const;
    // The height for a width: the text laid out at that width plus the 4-point insets.
    [[nodiscard]] int measuredHeight(int width) const;
    // Inserts the plain text of Markdown on the clipboard as one step; false when the
    // standard paste should run instead.
    bool pasteCleanedMarkdown(const QMimeData *source);

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void handleContentsChanged();
    void registerTypingStep(const QString &before, int beforeCursor);
    void restore(const QString &text, int cursor);
    void historyDidChange();
    void reportFocus(bool focused);
    void setViewText(const QString &text, int cursor);
    // The text and caret as the last seen state, without judging it an edit.
    void placeText(const QString &text, int cursor);
    void invalidateMeasurement();
    void applyLineSpacing();
    void installOutsideClickFilter();
    void removeOutsideClickFilter();

    std::unique_ptr<MetadataEditorUndoManager> m_history;
    Cancellable m_historyObservation;
    QString m_languageKey;
    bool m_hasLanguage = false;
    std::optional<bool> m_requestedFocus;
    bool m_updating = false;
    bool m_replaying = false;
    bool m_coalescing = false;
    // The text before the first keystroke of the typing not yet handed on.
    std::optional<QString> m_typingStart;
    QString m_lastText;
    int m_lastCursor = 0;
    int m_minimumHeight = 54;
    double m_textScale = 1.0;
    bool m_filterInstalled = false;
    mutable std::map<int, int> m_measuredHeights;
};
