#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <QUuid>
#include <optional>

class VXArtboard;

// Where the inline text editor sits over a text block at the current zoom, and the line
// metrics that make its text line up with the block's: every line exactly lineHeight
// tall, headroom added above the first line when the line height is squeezed.
struct InlineTextEditorLayout {
    // The block's font in view points: one point of it is one view point, as the text is
    // laid out. On a screen, fontOn() gives the font that draws at that size.
    QFont font;
    double lineHeight = 1;
    double lineHeightMultiple = 1;
    double firstLineOffset = 0;
    double headroom = 0;
    // The block's drawn text on screen, and the editor's frame around its wrap box (view points).
    QRectF textRect;
    QRectF frame;
    // The width the editor wraps its text in, so that its lines break where the block's do:
    // the block's width at the scale of the editor's glyphs, which Qt draws at whole pixel
    // sizes, so seldom at exactly the zoom. The wrap box: that width where the block's lines
    // stand by its alignment. Both only from forEditor(); else the block's box.
    double wrapWidth = 0;
    QRectF wrapFrame;
    // The block's box: the full width between its side paddings, at least one line tall;
    // what hits, outlines and the editor's growth go by. textWidth: the laid-out text's.
    QRectF blockFrame;
    double textWidth = 0;

    // Inset of the editor's text from its frame; the top adds the headroom.
    static constexpr double inset = 4;

    // The font drawn at the same size on a device of that resolution.
    [[nodiscard]] static QFont fontOn(const QFont &font, int logicalDpiY);

    // The editor's frame around its text frame: 8 wider and 16 taller,
    // at least 40 × 30, grown by the headroom above and below, centred on the frame.
    [[nodiscard]] static QRectF editorFrame(const QRectF &textFrame, double firstLineOffset, double headroom);

    // None when the artboard has no such block or the tile has no size. `text` lays out
    // another text (the one being typed) in the block's place.
    [[nodiscard]] static std::optional<InlineTextEditorLayout> make(const VXArtboard &artboard, const QUuid &blockID,
        const QRectF &tileRect, const std::optional<QString> &text = std::nullopt);
    // As make(), with the editor's wrap width and box, which cost two more layouts of the text.
    [[nodiscard]] static std::optional<InlineTextEditorLayout> forEditor(const VXArtboard &artboard,
        const QUuid &blockID, const QRectF &tileRect, const std::optional<QString> &text = std::nullopt);

private:
    [[nodiscard]] static std::optional<InlineTextEditorLayout> build(const VXArtboard &artboard, const QUuid &blockID,
        const QRectF &tileRect, const std::optional<QString> &text, bool editor);
};
