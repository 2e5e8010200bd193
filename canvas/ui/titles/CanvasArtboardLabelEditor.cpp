/*
 * Shows an artboard's title for editing as a painted capsule with a real text field laid over it.
 * The static layout() turns measured text widths into rectangles, relayout() measures the current
 * text and applies them, and paintEvent() draws the capsule, grip and prefix from the stored
 * result, while the child field draws the name. Keys, scrolls and pinches reach the field first
 * and are handed on through the editor's own callbacks, which the owner sets after construction.
 * The owner must also call place(), since until then the editor sits relative to the parent's
 * origin.
 */
#include "canvas/ui/titles/CanvasArtboardLabelEditor.h"

#include "canvas/ui/titles/CanvasForwardingLineEdit.h"
#include "ui/StudioChrome.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>

CanvasArtboardLabelEditor::Layout CanvasArtboardLabelEditor::layout(
    double prefixWidth, double sizingWidth, double nameWidth, double fontSize, double lineHeight, double ascent)
{
    // With prefix 20, prefix and name 80, name 60, font size 12, line height 15 and ascent 12, the
    // capsule is 22 + 80 + 8 = 110 wide and 21 high. The field starts at 42 and is 60 + 24 = 84
    // wide, so it ends at 126, which becomes the editor's width. The baseline is at 15, the grip
    // at (9, 7) and the offset is (-4, -24).
    Layout l;
    // Two font sizes of slack keep room after the last letter for the caret.
    const double fieldWidth = std::ceil(nameWidth) + std::ceil(2 * fontSize);
    const double height = lineHeight + 2 * verticalPadding;
    l.capsule = QRectF(0, 0, leadingPadding + sizingWidth + trailingPadding, height);
    l.field = QRectF(leadingPadding + prefixWidth, verticalPadding, fieldWidth, lineHeight);
    // The field may reach past the capsule's end; the editor is wide enough for both.
    l.size = QSizeF(std::max(l.capsule.width(), l.field.right()), height);
    l.prefixBaseline = verticalPadding + ascent;
    // Six dots at the content's bottom-leading corner, moved into the leading padding.
    const double gripBottom = verticalPadding + lineHeight + 5 - 0.5 * fontSize;
    l.grip = QRectF(leadingPadding - 13, gripBottom - 10, 6, 10);
    // The capsule's bottom-left corner sits 4 left of and 3 above the tile's corner.
    l.offset = QPointF(-4, -3 - height);
    return l;
}

CanvasArtboardLabelEditor::CanvasArtboardLabelEditor(
    const QString &prefix, const QString &initialName, double fontSize, bool dark, QWidget *parent)
    : QWidget(parent)
    , m_prefix(prefix)
    , m_fontSize(fontSize)
    , m_dark(dark)
{
    setObjectName(QStringLiteral("canvas.artboardLabelEditor"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_field = new CanvasForwardingLineEdit(initialName, this);
    m_field->setObjectName(QStringLiteral("canvas.artboardLabelField"));
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, textColor());
    palette.setColor(QPalette::Highlight, selectionColor());
    palette.setColor(QPalette::HighlightedText, textColor());
    m_field->setPalette(palette);
    m_field->setTextMargins(0, 0, 0, 0);
    // Each handler looks up the editor's callback when it fires, not now, so the owner can set it
    // later or clear it to silence the field.
    m_field->onCommit = [this] {
        if (onCommit)
            onCommit();
    };
    m_field->onCancel = [this] {
        if (onCancel)
            onCancel();
    };
    m_field->onScroll = [this](QWheelEvent *event) {
        if (onScroll)
            onScroll(event);
    };
    m_field->onMagnify = [this](double step) {
        if (onMagnify)
            onMagnify(step);
    };
    m_field->onMagnifyEnd = [this] {
        if (onMagnifyEnd)
            onMagnifyEnd();
    };
    // textEdited reports the user's typing but not setText(). The capsule is resized before the
    // owner hears of the new text.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        relayout();
        if (onTextChange)
            onTextChange(text);
    });
    relayout();
    m_field->selectAll();
    // The field takes the keyboard once it is on screen.
    QTimer::singleShot(0, m_field, [field = QPointer<CanvasForwardingLineEdit>(m_field)] {
        if (field) {
            field->setFocus(Qt::OtherFocusReason);
            field->selectAll();
        }
    });
}

QColor CanvasArtboardLabelEditor::textColor() const
{
    // Used for the prefix, the grip dots and the field's text, so it has to contrast with
    // capsuleColor(), which turns light when this turns dark.
    return m_dark ? QColor::fromRgbF(0.1450980392156863f, 0.15294117647058825f, 0.16862745098039217f) : Qt::white;
}

QColor CanvasArtboardLabelEditor::capsuleColor() const
{
    // A light capsule on a dark canvas, a dark one on a light canvas.
    return StudioChrome::primaryInkColor(m_dark ? StudioChrome::ColorScheme::dark : StudioChrome::ColorScheme::light);
}

QColor CanvasArtboardLabelEditor::selectionColor() const
{
    QColor blue(0, 122, 255);
    blue.setAlphaF(m_dark ? 0.3f : 0.6f);
    return blue;
}

QFont CanvasArtboardLabelEditor::labelFont() const
{
    QFont font = this->font();
    font.setPointSizeF(m_fontSize);
    font.setWeight(QFont::Medium);
    return font;
}

// Stores the origin first because relayout() positions the editor from it. An unchanged text size
// needs only a move, which spares measuring the text on every pan.
void CanvasArtboardLabelEditor::place(QPointF artboardOrigin, double fontSize)
{
    m_origin = artboardOrigin;
    if (fontSize != m_fontSize) {
        m_fontSize = fontSize;
        relayout();
        return;
    }
    move((m_origin + m_layout.offset).toPoint());
}

void CanvasArtboardLabelEditor::relayout()
{
    // The painted prefix and the field must share this font, or the name would not line up with
    // the number before it.
    const QFont font = labelFont();
    if (m_field->font() != font)
        m_field->setFont(font);
    const QFontMetricsF metrics(font);
    const QString name = m_field->text();
    // Prefix and name are measured together as one text for the capsule. An empty name counts as
    // one space, so the capsule keeps a little room after the prefix.
    m_layout = layout(metrics.horizontalAdvance(m_prefix),
        metrics.horizontalAdvance(m_prefix + (name.isEmpty() ? QStringLiteral(" ") : name)),
        metrics.horizontalAdvance(name), m_fontSize, metrics.height(), metrics.ascent());
    m_field->setGeometry(m_layout.field.toAlignedRect());
    setGeometry(QRectF(m_origin + m_layout.offset, m_layout.size).toAlignedRect());
    update();
}

void CanvasArtboardLabelEditor::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    const QRectF c = m_layout.capsule;
    capsule.addRoundedRect(c, c.height() / 2, c.height() / 2);
    p.fillPath(capsule, capsuleColor());
    QColor dots = textColor();
    dots.setAlphaF(0.8f);
    // Two columns and three rows of dots 2 across, 4 apart, fill the 6 by 10 grip exactly.
    for (double dx : { 0.0, 4.0 }) {
        for (double dy : { 0.0, 4.0, 8.0 }) {
            QPainterPath dot;
            dot.addEllipse(QRectF(m_layout.grip.left() + dx, m_layout.grip.top() + dy, 2, 2));
            p.fillPath(dot, dots);
        }
    }
    if (!m_prefix.isEmpty()) {
        p.setFont(labelFont());
        p.setPen(textColor());
        p.drawText(QPointF(leadingPadding, m_layout.prefixBaseline), m_prefix);
    }
}

void CanvasArtboardLabelEditor::wheelEvent(QWheelEvent *event)
{
    if (onScroll)
        onScroll(event);
    // Accepted even without a handler, so that Qt does not pass the same scroll on to the parent
    // as well.
    event->accept();
}
