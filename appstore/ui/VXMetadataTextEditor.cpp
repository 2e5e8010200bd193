/*
 * Edits one plain text, keeps its own undo steps and hands finished typing on as a single change.
 * Text from update goes in with m_updating raised, so handleContentsChanged ignores it, while a
 * user's edit passes that check, registers a step and reaches onTextEdited. Undo and redo run
 * restore with m_replaying raised, and historyDidChange then reports the result. m_lastText and
 * m_lastCursor hold the state before the next edit and have to follow the view. Losing focus
 * normally runs finishTyping, which clears the local steps and passes on the text from before the
 * typing.
 */
#include "appstore/ui/VXMetadataTextEditor.h"

#include "appstore/metadata/MetadataEditorUndoManager.h"
#include "appstore/metadata/MetadataMarkdown.h"
#include "ui/TextStyles.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <memory>

VXMetadataTextEditor::VXMetadataTextEditor(QWidget *parent)
    : QTextEdit(parent)
    , m_history(std::make_unique<MetadataEditorUndoManager>())
{
    // The field's own history stands in for the document's.
    setUndoRedoEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setAcceptRichText(false);
    viewport()->setAutoFillBackground(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // While the text is editable, this makes Qt deliver Tab to keyPressEvent, which passes it to
    // onTab; switched on, Qt would move the focus by itself.
    setTabChangesFocus(false);
    // No inset at the sides, 4 points above and below the text.
    document()->setDocumentMargin(0);
    setViewportMargins(0, verticalInset, 0, verticalInset);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setTextScale(1.0);
    connect(document(), &QTextDocument::contentsChanged, this, &VXMetadataTextEditor::handleContentsChanged);
    m_historyObservation = m_history->notifications().subscribe([this](UndoManager::Notification n) {
        if (n == UndoManager::Notification::didUndo || n == UndoManager::Notification::didRedo)
            historyDidChange();
    });
}

VXMetadataTextEditor::~VXMetadataTextEditor()
{
    removeOutsideClickFilter();
    m_historyObservation.cancel();
    // The steps capture this, so they are dropped before the object goes.
    m_history->removeAllActions();
}

void VXMetadataTextEditor::setLabel(const QString &label)
{
    setAccessibleName(label);
    setObjectName(QStringLiteral("metadata.editor.") + label);
}

void VXMetadataTextEditor::setDocumentUndoManager(const std::shared_ptr<UndoManager> &undoManager)
{
    m_history->setDocumentHistory(undoManager);
}

void VXMetadataTextEditor::setTextScale(double scale)
{
    m_textScale = scale;
    // The title-3 style of the body text, scaled.
    const QFont title3 = TextStyles::font(TextStyles::Style::title3, QApplication::font(this));
    QFont scaled = font();
    // A font sized in pixels reports a point size of -1, so the scale then goes to the pixel size,
    // held at 1 or more because Qt rejects 0.
    if (title3.pointSizeF() > 0)
        scaled.setPointSizeF(title3.pointSizeF() * scale);
    else
        scaled.setPixelSize(std::max(1, int(std::lround(title3.pixelSize() * scale))));
    if (scaled == font())
        return;
    setFont(scaled);
    document()->setDefaultFont(scaled);
    // The spacing comes from the font's size, 0.2 * 15 = 3 at 15 points, so this has to follow
    // setFont.
    applyLineSpacing();
    invalidateMeasurement();
}

double VXMetadataTextEditor::lineSpacing() const
{
    return lineSpacingFactor * font().pointSizeF();
}

void VXMetadataTextEditor::applyLineSpacing()
{
    // Every paragraph, and the ones typed later, which take the format of the one they split from.
    const bool wasUpdating = std::exchange(m_updating, true);
    QTextBlockFormat spacing;
    spacing.setLineHeight(lineSpacing(), QTextBlockFormat::LineDistanceHeight);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    // Changing the block format fires contentsChanged, which the raised m_updating silences. The
    // flag is put back afterwards, not cleared, since update may still be running around this
    // call.
    all.mergeBlockFormat(spacing);
    m_updating = wasUpdating;
}

void VXMetadataTextEditor::update(const QString &text, const QString &languageKey, bool focused)
{
    m_updating = true;
    const bool sameLanguage = m_hasLanguage && m_languageKey == languageKey;
    const bool focusRequestChanged = !m_requestedFocus || *m_requestedFocus != focused;
    const bool firstUpdate = !m_requestedFocus;
    m_requestedFocus = focused;
    if (!sameLanguage) {
        // Composition and focus belong to the text that is going.
        if (QInputMethod *input = QGuiApplication::inputMethod())
            input->reset();
        // clearFocus runs focusOutEvent and so finishTyping at once, while m_languageKey still
        // names the old language. With the new key assigned first, the typing would be handed on
        // under the wrong language.
        if (hasFocus())
            clearFocus();
    }
    m_languageKey = languageKey;
    m_hasLanguage = true;
    // Text equal to what is shown is left alone, so an echo of the user's own typing keeps the
    // caret, the undo steps and the open run.
    if (!sameLanguage || toPlainText() != text) {
        m_coalescing = false;
        m_typingStart.reset();
        m_history->removeAllActions();
        // New text in the same language keeps the caret, cut to the new length: from 12 it goes to
        // 5 in a text of five characters. Another language starts at 0.
        const int cursor = sameLanguage ? std::min<int>(textCursor().position(), int(text.size())) : 0;
        setViewText(text, cursor);
    }
    setReadOnly(!isEnabled());
    // A request is acted on when it differs from the last one, so repeating it does not pull focus
    // back after the user has moved on.
    if (sameLanguage && (firstUpdate || focusRequestChanged) && window()->isVisible()) {
        if (focused && !hasFocus())
            setFocus(Qt::OtherFocusReason);
        else if (!focused && hasFocus())
            clearFocus();
    }
    m_updating = false;
}

void VXMetadataTextEditor::setViewText(const QString &text, int cursor)
{
    const bool wasUpdating = std::exchange(m_updating, true);
    placeText(text, cursor);
    m_updating = wasUpdating;
    invalidateMeasurement();
}

void VXMetadataTextEditor::placeText(const QString &text, int cursor)
{
    setPlainText(text);
    // setPlainText builds fresh blocks without the line height, so it is merged in again.
    applyLineSpacing();
    QTextCursor caret = textCursor();
    caret.setPosition(std::clamp(cursor, 0, int(text.size())));
    setTextCursor(caret);
    m_lastText = text;
    m_lastCursor = caret.position();
}

void VXMetadataTextEditor::handleContentsChanged()
{
    if (m_updating)
        return;
    const QString now = toPlainText();
    // contentsChanged also fires for formatting alone, which must not become an undo step.
    if (now == m_lastText)
        return;
    if (!m_replaying) {
        if (!m_typingStart)
            m_typingStart = m_lastText;
        m_history->noteLocalEdit();
        registerTypingStep(m_lastText, m_lastCursor);
    }
    m_lastText = now;
    m_lastCursor = textCursor().position();
    invalidateMeasurement();
    if (!m_replaying && onTextEdited)
        onTextEdited(now);
}

// Typing abc into an empty field registers one step for the a, back to the empty text at caret 0;
// b and c return early, so one undo removes all three. The qualified canUndo asks the base class
// directly. When it has nothing to undo, a step is registered even in the middle of a run.
void VXMetadataTextEditor::registerTypingStep(const QString &before, int beforeCursor)
{
    // A run of typing without a caret move in between is one step.
    if (m_coalescing && m_history->UndoManager::canUndo())
        return;
    m_history->registerUndo(this, [this, before, beforeCursor] { restore(before, beforeCursor); });
    m_coalescing = true;
}

void VXMetadataTextEditor::restore(const QString &text, int cursor)
{
    const QString current = m_lastText;
    const int currentCursor = textCursor().position();
    // Keeps handleContentsChanged from registering a step of its own or reporting the text;
    // historyDidChange reports it once the undo or redo is done.
    m_replaying = true;
    m_coalescing = false;
    placeText(text, cursor);
    m_replaying = false;
    // The inverse, collected by the undo or redo that runs this.
    m_history->registerUndo(this, [this, current, currentCursor] { restore(current, currentCursor); });
}

void VXMetadataTextEditor::historyDidChange()
{
    if (m_updating)
        return;
    invalidateMeasurement();
    if (onTextEdited)
        onTextEdited(toPlainText());
}

void VXMetadataTextEditor::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Backtab || (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier))) {
        if (onTab)
            onTab(true);
        return;
    }
    if (event->key() == Qt::Key_Tab && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        if (onTab)
            onTab(false);
        return;
    }
    if (event->matches(QKeySequence::Undo)) {
        m_coalescing = false;
        m_history->undo();
        return;
    }
    if (event->matches(QKeySequence::Redo)) {
        m_coalescing = false;
        m_history->redo();
        return;
    }
    // Keys that bring no text, such as the arrows, end the run, so typing after a caret move is a
    // new step. Backspace and Delete stay part of it.
    if (event->text().isEmpty() && event->key() != Qt::Key_Backspace && event->key() != Qt::Key_Delete)
        m_coalescing = false;
    QTextEdit::keyPressEvent(event);
}

bool VXMetadataTextEditor::event(QEvent *event)
{
    // The field answers Undo and Redo before the window's menu does.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
            // Accepting the override makes Qt send the keys as an ordinary key press, which
            // keyPressEvent turns into the field's own undo or redo.
            event->accept();
            return true;
        }
    }
    return QTextEdit::event(event);
}

void VXMetadataTextEditor::mousePressEvent(QMouseEvent *event)
{
    m_coalescing = false;
    QTextEdit::mousePressEvent(event);
}

void VXMetadataTextEditor::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    installOutsideClickFilter();
    reportFocus(true);
}

void VXMetadataTextEditor::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        finishTyping();
    m_coalescing = false;
    removeOutsideClickFilter();
    reportFocus(false);
}

void VXMetadataTextEditor::finishTyping()
{
    // Taking the value out first makes a second call do nothing, even one made from inside
    // onTypingFinished.
    const std::optional<QString> before = std::exchange(m_typingStart, std::nullopt);
    if (!before)
        return;
    m_coalescing = false;
    m_history->removeAllActions();
    // Typing that was undone back to where it began leaves nothing to hand on.
    if (*before != m_lastText && onTypingFinished)
        onTypingFinished(m_languageKey, *before);
}

void VXMetadataTextEditor::reportFocus(bool focused)
{
    // Focus moved by an update never writes back.
    if (m_updating)
        return;
    const QString key = m_languageKey;
    // Put off until focus has settled: if the field lost it and got it back in between, hasFocus
    // no longer matches and the report of the loss is dropped.
    QTimer::singleShot(0, this, [self = QPointer(this), key, focused] {
        if (!self || self->m_languageKey != key)
            return;
        if (self->hasFocus() != focused)
            return;
        if (self->onFocusChange)
            self->onFocusChange(focused);
    });
}

void VXMetadataTextEditor::installOutsideClickFilter()
{
    if (m_filterInstalled)
        return;
    // Many widgets take no focus when clicked, so focusOutEvent alone would miss such a click; the
    // application-wide filter sees it.
    qApp->installEventFilter(this);
    m_filterInstalled = true;
}

void VXMetadataTextEditor::removeOutsideClickFilter()
{
    if (!m_filterInstalled)
        return;
    qApp->removeEventFilter(this);
    m_filterInstalled = false;
}

bool VXMetadataTextEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && hasFocus()) {
        auto *pressed = qobject_cast<QWidget *>(watched);
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (pressed && pressed->window() == window()) {
            const QPoint local = mapFromGlobal(mouse->globalPosition().toPoint());
            if (!visibleRegion().contains(local) || !rect().contains(local)) {
                QTextCursor caret = textCursor();
                caret.setPosition(std::min(int(toPlainText().size()), caret.selectionEnd()));
                setTextCursor(caret);
                clearFocus();
            }
        }
    }
    return QTextEdit::eventFilter(watched, event);
}

void VXMetadataTextEditor::insertFromMimeData(const QMimeData *source)
{
    if (!pasteCleanedMarkdown(source))
        QTextEdit::insertFromMimeData(source);
}

bool VXMetadataTextEditor::pasteCleanedMarkdown(const QMimeData *source)
{
    if (isReadOnly() || !source || !source->hasText())
        return false;
    // Text still being composed by an input method lives in the block's layout, not in the
    // document, so the paste is left to the standard path.
    QTextCursor caret = textCursor();
    if (caret.block().layout() && !caret.block().layout()->preeditAreaText().isEmpty())
        return false;
    const QString pasted = source->text();
    if (!MetadataMarkdown::looksLikeMarkdown(pasted))
        return false;
    const QString converted = MetadataMarkdown::plainText(pasted);
    if (converted == pasted)
        return false;
    // The paste is one step of its own, apart from the typing around it.
    m_coalescing = false;
    caret.insertText(converted);
    // The insertion began a run through handleContentsChanged; ending it keeps the next keystroke
    // out of the paste's step.
    m_coalescing = false;
    setTextCursor(caret);
    ensureCursorVisible();
    return true;
}

void VXMetadataTextEditor::invalidateMeasurement()
{
    m_measuredHeights.clear();
    updateGeometry();
}

int VXMetadataTextEditor::measuredHeight(int width) const
{
    if (const auto found = m_measuredHeights.find(width); found != m_measuredHeights.end())
        return found->second;
    // A copy of the text laid out as the view lays it out, rounding and all, so the lines
    // measured are the lines drawn and the visible layout is never disturbed.
    const std::unique_ptr<QTextDocument> copy(document()->clone());
    copy->setTextWidth(std::max(1, width));
    // Rounded up so the last line is not cut: 40.2 for the text plus twice 4 is 48.2, which gives
    // 49.
    const int height = int(std::ceil(copy->size().height() + 2 * verticalInset));
    if (m_measuredHeights.size() >= 8)
        m_measuredHeights.clear();
    m_measuredHeights.emplace(width, height);
    return height;
}

int VXMetadataTextEditor::heightForWidth(int width) const
{
    if (width <= 0)
        return m_minimumHeight;
    return std::max(measuredHeight(width), m_minimumHeight);
}

QSize VXMetadataTextEditor::sizeHint() const
{
    const int width = std::max(this->width(), 200);
    return { width, heightForWidth(width) };
}

QSize VXMetadataTextEditor::minimumSizeHint() const
{
    return { 100, m_minimumHeight };
}

void VXMetadataTextEditor::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    // sizeHint depends on the current width, so a new width needs the layout to ask again.
    updateGeometry();
}
