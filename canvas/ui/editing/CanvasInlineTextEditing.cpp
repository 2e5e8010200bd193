/*
 * Runs one text edit at a time. begin() records the block and its text in m_edit, has the engine
 * draw the artboard without the block and puts an editor widget in its place. Typing goes through
 * storeLiveText() into m_edit and on to place(), which lays the editor out again for the live
 * text. commit() and cancel() both end in finish(), which empties m_edit before it tears anything
 * down, so a callback that arrives during the teardown finds no edit and returns.
 */
#include "canvas/ui/editing/CanvasInlineTextEditing.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/blocks/CanvasBlockPreviews.h"
#include "canvas/blocks/CanvasInlineTextCommit.h"
#include "canvas/input/InlineTextEditorLayout.h"
#include "canvas/ui/editing/CanvasEditorCallbacks.h"
#include "canvas/ui/editing/InlineCanvasTextEditor.h"
#include "canvas/writes/SelectionWrites.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXTextBlock.h"

#include <QPointer>
#include <QTextBlock>
#include <QTimer>
#include <algorithm>

CanvasInlineTextEditing::CanvasInlineTextEditing(
    std::shared_ptr<VXCanvasViewModel> viewModel, QWidget &view, CanvasTextGhost &ghost, Host host)
    : m_viewModel(std::move(viewModel))
    , m_view(view)
    , m_ghost(ghost)
    , m_host(std::move(host))
{
}

CanvasInlineTextEditing::~CanvasInlineTextEditing()
{
    // Only brings the hidden block back; text still being typed is not committed here.
    if (m_edit)
        CanvasBlockPreviews(*m_viewModel, m_host.engine ? m_host.engine() : nullptr)
            .showHiddenTextBlock(m_edit->artboardID);
    // The editor is a child of the view and can outlive this object, while its callbacks capture
    // this. After a finished edit the pointer is null and the call does nothing.
    forgetCanvasEditorCallbacks(m_editor);
}

std::optional<QUuid> CanvasInlineTextEditing::editedBlockID() const
{
    return m_edit ? std::optional(m_edit->blockID) : std::nullopt;
}

void CanvasInlineTextEditing::begin(const QUuid &artboardID, const QUuid &blockID)
{
    // Comes before the lookup, so that the artboard read below already reflects the edit that just
    // ended, even when the same block is opened again.
    commit();
    const auto artboard = m_viewModel->artboard(artboardID);
    if (!artboard)
        return;
    const auto &blocks = artboard->textBlocks();
    const auto block = std::find_if(blocks.begin(), blocks.end(), [&](const auto &b) { return b.id == blockID; });
    const auto layout = InlineTextEditorLayout::forEditor(*artboard, blockID, m_host.tileRect(*artboard));
    if (block == blocks.end() || !layout)
        return;
    // No early return follows, so the selection, the inspector and the engine's picture change
    // only for an edit that really opens.
    SelectionWrites(*m_viewModel).setSelection({ VXSelection::artboard(artboardID) });
    m_viewModel->setActiveImageBlockID(std::nullopt);
    m_viewModel->setActiveTextBlockID(blockID);
    m_viewModel->setInspectorActiveSection(VXDetailSection::text);
    const QString text = CanvasInlineTextCommit::initialText(*artboard, *block);
    // Both texts start out equal and only liveText changes later, which gives the ending the text
    // from before and after.
    m_edit = Edit { artboardID, blockID, text, text, *block };
    const Qt::Alignment alignment = block->horizontalAlignment == VXHorizontalAlignment::leading ? Qt::AlignLeft
        : block->horizontalAlignment == VXHorizontalAlignment::trailing                          ? Qt::AlignRight
                                                                                                 : Qt::AlignHCenter;
    // Rounded outwards to whole points, so the text's left edge is measured from the rounded
    // frame: a layout frame starting at 16.3 becomes 16, and a wrap frame at 20.4 then gives a
    // textLeft of 4.4.
    const QRect frame = layout->frame.toAlignedRect();
    InlineCanvasTextEditor::Style style { layout->font,
        QColor::fromRgbF(float(block->color.r), float(block->color.g), float(block->color.b), float(block->color.a)),
        alignment, layout->lineHeight, layout->headroom, layout->wrapWidth, layout->wrapFrame.left() - frame.left() };
    // The editor shows the text; the engine shows the artboard without it.
    CanvasBlockPreviews(*m_viewModel, m_host.engine()).renderHidingTextBlock(*artboard, blockID);
    m_editor = new InlineCanvasTextEditor(text, style, &m_view);
    m_editor->onTextChange = [this](const QString &typed) { storeLiveText(typed); };
    m_editor->onCommit = [this] { commit(); };
    m_editor->onCancel = [this] { cancel(); };
    // The canvas scrolls first and the editor is placed afterwards, so it lands on the block's new
    // position within the same event.
    m_editor->onScroll = [this](QWheelEvent *event) {
        m_host.scroll(event);
        place();
    };
    m_editor->onMagnify = m_host.magnify;
    m_editor->onMagnifyEnd = m_host.magnifyEnded;
    m_editor->setGeometry(frame);
    m_editor->show();
    // The editor takes the keyboard once it is on screen.
    QTimer::singleShot(0, m_editor, [editor = QPointer<InlineCanvasTextEditor>(m_editor)] {
        if (editor)
            editor->setFocus(Qt::OtherFocusReason);
    });
    m_view.update();
}

void CanvasInlineTextEditing::place()
{
    if (!m_edit || !m_editor)
        return;
    const auto artboard = m_viewModel->artboard(m_edit->artboardID);
    const auto layout = artboard
        ? InlineTextEditorLayout::forEditor(*artboard, m_edit->blockID, m_host.tileRect(*artboard), m_edit->liveText)
        : std::nullopt;
    // With the artboard or the block gone the editor stays where it is and the edit remains open.
    if (!layout)
        return;
    const QRect frame = layout->frame.toAlignedRect();
    // Colour and alignment are read back from the editor, since only the layout values can change
    // here. When typing alters just the wrap width, applyStyle() sees the rest unchanged and skips
    // formatting the whole text again.
    auto style = InlineCanvasTextEditor::Style { layout->font, m_editor->palette().color(QPalette::Text),
        m_editor->document()->firstBlock().blockFormat().alignment(), layout->lineHeight, layout->headroom,
        layout->wrapWidth, layout->wrapFrame.left() - frame.left() };
    m_editor->applyStyle(style);
    if (m_editor->geometry() != frame)
        m_editor->setGeometry(frame);
}

std::optional<QRectF> CanvasInlineTextEditing::liveBlockFrame() const
{
    // Reads m_edit unchecked, so callers must make sure that an edit is running, as press() does.
    const auto artboard = m_viewModel->artboard(m_edit->artboardID);
    const auto layout = artboard
        ? InlineTextEditorLayout::make(*artboard, m_edit->blockID, m_host.tileRect(*artboard), m_edit->liveText)
        : std::nullopt;
    return layout ? std::optional(layout->blockFrame) : std::nullopt;
}

void CanvasInlineTextEditing::press(QPointF at)
{
    if (!m_edit)
        return;
    const auto frame = liveBlockFrame();
    // Four points of slack around the text: a frame from x 100 to 200 still takes presses from 96
    // to 204. A block that no longer has a frame ends the edit as well.
    if (!frame || !frame->adjusted(-4, -4, 4, 4).contains(at))
        commit();
}

// Qt also reports a text change when only formatting changed; comparing the texts first saves a
// new layout then.
void CanvasInlineTextEditing::storeLiveText(const QString &text)
{
    // Only the edit holds the typed text; the editor grows and shrinks with it.
    if (!m_edit || m_edit->liveText == text)
        return;
    m_edit->liveText = text;
    place();
}

void CanvasInlineTextEditing::commit()
{
    finish(true);
}

void CanvasInlineTextEditing::cancel()
{
    finish(false);
}

void CanvasInlineTextEditing::finish(bool keep)
{
    if (!m_edit)
        return;
    // Moved into a local copy, because the rest of the method still needs the values after m_edit
    // is empty.
    const Edit edit = *std::exchange(m_edit, std::nullopt);
    closeEditor();
    CanvasBlockPreviews(*m_viewModel, m_host.engine()).showHiddenTextBlock(edit.artboardID);
    CanvasInlineTextCommit ending(*m_viewModel, m_host.engine(), m_ghost, m_host.tileRect);
    const CanvasInlineTextCommit::Edit ended { edit.artboardID, edit.blockID, edit.originalText, edit.liveText,
        edit.block };
    if (keep)
        ending.commit(ended);
    else
        ending.cancel(ended);
    m_view.update();
}

void CanvasInlineTextEditing::closeEditor()
{
    if (auto *editor = std::exchange(m_editor, nullptr)) {
        // Emptied before hide(), because hiding a focused editor takes its focus away, and that
        // focus loss would ask for another commit.
        editor->onCommit = {};
        editor->onCancel = {};
        editor->onTextChange = {};
        editor->hide();
        // Deleted later because finish() may be running inside the editor's own key or focus
        // handler, which still needs the object when the call returns.
        editor->deleteLater();
    }
    m_view.setFocus(Qt::OtherFocusReason);
}
