/*
 * Draws and wires up the cards of the template chooser. A base card lays a preview over a title
 * row, reports presses, double clicks and hover through callbacks, and leaves its state to its
 * owner, which answers through setSelected and setHovered. These pass the state to an outline
 * widget that is a child of the preview and follows its size through an event filter. Two cards
 * build on this: one with a striped blank canvas, and one whose preview is a strip of thumbnails
 * and which adds a context menu.
 */
#include "templates/ui/TemplateChooserCards.h"

#include "ui/SymbolIcon.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr double previewAspect = 16.0 / 9.0;

} // namespace

// Drawn over the preview so the outline sits above whatever the preview paints.
class TemplateChooserCard::Outline final : public QWidget
{
public:
    explicit Outline(QWidget *parent)
        : QWidget(parent)
    {
        // The outline covers the whole preview, so without this attribute it would take the clicks
        // meant for the preview and its buttons.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Plain flags without a setter: whoever changes one must call update(), or the old outline
    // stays on screen until the next repaint. When both are set, selected wins.
    bool selected = false;
    bool hovered = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor color;
        double lineWidth = 1.5;
        if (selected) {
            color = palette().color(QPalette::WindowText);
            color.setAlphaF(0.8f);
            lineWidth = 2.5;
        } else {
            color = palette().color(QPalette::Mid);
            color.setAlphaF(hovered ? 0.75f : 0.35f);
        }
        // The preview's corners, outside its rounded rectangle, take the colour behind the
        // card: an antialiased mask, where a widget mask would leave stair steps.
        QPainterPath corners;
        corners.addRect(QRectF(rect()));
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(corners.subtracted(rounded), palette().color(QPalette::Window));
        QPainterPath path;
        // A pen is centred on its path, so half the line would fall outside the widget and be
        // clipped. Moving the path in by half the width, 1.25 for the selected 2.5 line, keeps the
        // straight edges whole.
        const double inset = lineWidth / 2;
        path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 8, 8);
        painter.setPen(QPen(color, lineWidth));
        painter.drawPath(path);
    }
};

// Takes a preview that has no parent yet and makes it a child of the card, so Qt deletes it with
// the card. The outline is the preview's child from the start and moves along with it.
TemplateChooserCard::TemplateChooserCard(QWidget *preview, TemplateChooserCardActions actions, QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_preview(preview)
    , m_outline(new Outline(preview))
    , m_title(new QLabel(this))
    , m_detail(new QLabel(this))
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    preview->setParent(this);
    // Holds until the first resizeEvent, which fixes the height from the width.
    preview->setMinimumHeight(120);
    preview->installEventFilter(this);
    stack->addWidget(preview, 1);
    auto *row = new QHBoxLayout;
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(13);
    titleFont.setWeight(QFont::Medium);
    m_title->setFont(titleFont);
    m_title->setObjectName(QStringLiteral("templateChooser.card.title"));
    m_detail->setObjectName(QStringLiteral("templateChooser.card.detail"));
    // A label left on automatic would render a name that contains markup instead of showing its
    // characters.
    m_title->setTextFormat(Qt::PlainText);
    m_detail->setTextFormat(Qt::PlainText);
    QFont detailFont = m_detail->font();
    detailFont.setPointSizeF(12);
    m_detail->setFont(detailFont);
    m_detail->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(m_title);
    row->addStretch();
    row->addWidget(m_detail);
    stack->addLayout(row);
}

QString TemplateChooserCard::title() const
{
    return m_title->text();
}

QString TemplateChooserCard::detail() const
{
    return m_detail->text();
}

void TemplateChooserCard::setTexts(const QString &title, const QString &detail)
{
    m_title->setText(title);
    m_detail->setText(detail);
}

void TemplateChooserCard::setSelected(bool selected)
{
    m_selected = selected;
    m_outline->selected = selected;
    m_outline->update();
}

void TemplateChooserCard::setHovered(bool hovered)
{
    m_hovered = hovered;
    m_outline->hovered = hovered;
    m_outline->update();
}

void TemplateChooserCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_actions.onSelect)
        m_actions.onSelect();
    QWidget::mousePressEvent(event);
}

void TemplateChooserCard::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The presses of a double click have selected already.
    if (event->button() == Qt::LeftButton && m_actions.onDoubleClick)
        m_actions.onDoubleClick();
}

// Hover is reported, not stored: the card changes its look when the owner calls setHovered in
// reply.
void TemplateChooserCard::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    if (m_actions.onHover)
        m_actions.onHover(true);
}

void TemplateChooserCard::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (m_actions.onHover)
        m_actions.onHover(false);
}

void TemplateChooserCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Cut to a whole pixel: a card 300 wide gives 300 / (16/9) = 168.75, so 168. The new height
    // may resize the card once more, but the width is unchanged then and gives the same value, so
    // it settles.
    m_preview->setFixedHeight(int(width() / previewAspect));
}

bool TemplateChooserCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_preview && event->type() == QEvent::Resize) {
        // No layout manages the outline, so it is fitted by hand; raise() puts it above children
        // the preview has added.
        m_outline->setGeometry(m_preview->rect());
        m_outline->raise();
    }
    // Clicks on the preview are the card's.
    if (watched == m_preview && event->type() == QEvent::MouseButtonPress)
        mousePressEvent(static_cast<QMouseEvent *>(event));
    // The double click is used up here. Passed on, it would go unhandled by the preview and reach
    // the card as its parent, running onDoubleClick a second time.
    if (watched == m_preview && event->type() == QEvent::MouseButtonDblClick) {
        mouseDoubleClickEvent(static_cast<QMouseEvent *>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

BlankCanvasPreview::BlankCanvasPreview(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("templateChooser.blankCanvas"));
}

void BlankCanvasPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();
    painter.fillRect(rect(), palette().color(QPalette::Base));
    const bool dark = palette().color(QPalette::Window).lightnessF() < 0.5;
    const QColor stripe(0, 0, 0, dark ? 20 : 10);
    // Each stripe is 18 wide with a gap of 16 and leans right by the full height, so at 45
    // degrees. Starting at -h covers the top left corner: at a height of 180 the first stripe has
    // its foot at -180 and its top edge from 0 to 18.
    for (double x = -h; x < w + h; x += 34) {
        const QPointF corners[] = { { x, h }, { x + 18, h }, { x + 18 + h, 0 }, { x + h, 0 } };
        QPainterPath path;
        path.addPolygon(QPolygonF(QList<QPointF>(std::begin(corners), std::end(corners))));
        painter.fillPath(path, stripe);
    }
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    QFont label = font();
    label.setPointSizeF(12);
    painter.setFont(label);
    const int textHeight = painter.fontMetrics().height();
    // Centres a 20 pixel icon, a gap of 8 and the text as one block: with h = 180 and a text
    // height of 16, top is 68 and the text starts at 68 + 28 = 96.
    const int top = int((h - 20 - 8 - textHeight) / 2);
    painter.drawPixmap(
        int((w - 20) / 2), top, SymbolIcon::icon(QStringLiteral("plus.circle"), secondary).pixmap(20, 20));
    painter.setPen(secondary);
    painter.drawText(QRectF(0, top + 28, w, textHeight), Qt::AlignCenter, tr("Blank Canvas"));
}

StartFromScratchCard::StartFromScratchCard(TemplateChooserCardActions actions, QWidget *parent)
    : TemplateChooserCard(new BlankCanvasPreview, std::move(actions), parent)
{
    setObjectName(QStringLiteral("templateChooser.scratchCard"));
    setTexts(tr("Start from scratch"), tr("Empty"));
}

// The base class keeps the preview as a plain QWidget. The cast back holds because the same
// initializer list has just created it as a SetPreviewStrip.
TemplateChooserSetCard::TemplateChooserSetCard(
    SetPreviewStrip::ThumbnailLookup thumbnail, TemplateChooserCardActions actions, QWidget *parent)
    : TemplateChooserCard(new SetPreviewStrip(std::move(thumbnail)), std::move(actions), parent)
    , m_strip(static_cast<SetPreviewStrip *>(m_preview))
{
    setObjectName(QStringLiteral("templateChooser.setCard"));
}

QString TemplateChooserSetCard::artboardCountText(qsizetype count)
{
    return count == 1 ? tr("%1 Artboard").arg(count) : tr("%1 Artboards").arg(count);
}

void TemplateChooserSetCard::setTemplateSet(const VXTemplateSet &set, TemplateChooserDeviceCategory category)
{
    m_setID = set.id;
    // Shown as the set names itself.
    setTexts(set.label, artboardCountText(qsizetype(set.items.size())));
    m_strip->setDeviceCategory(category);
    m_strip->setTemplateSet(set);
}

void TemplateChooserSetCard::setSelected(bool selected)
{
    // Read before the base call overwrites the state. The owner may set the same state repeatedly,
    // on hover changes for example, and the strip is told only when the card goes from unselected
    // to selected.
    const bool becameSelected = selected && !isSelected();
    TemplateChooserCard::setSelected(selected);
    if (becameSelected)
        m_strip->setSelected(true);
}

// Labels follow the flags as they are now, while the callbacks are looked up when an entry is
// triggered. The menu belongs to the given parent unless it is deleted earlier.
QMenu *TemplateChooserSetCard::makeContextMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    QAction *favorite = m_favorite ? menu->addAction(SymbolIcon::icon(QStringLiteral("star.slash")), tr("Unfavorite"))
                                   : menu->addAction(SymbolIcon::icon(QStringLiteral("star")), tr("Favorite"));
    connect(favorite, &QAction::triggered, this, [this] {
        if (m_actions.onToggleFavorite)
            m_actions.onToggleFavorite();
    });
    if (m_showsOpenInFinder) {
        menu->addSeparator();
        QAction *open = menu->addAction(SymbolIcon::icon(QStringLiteral("folder")), tr("Show in Files"));
        connect(open, &QAction::triggered, this, [this] {
            if (m_actions.onOpenInFinder)
                m_actions.onOpenInFinder();
        });
    }
    return menu;
}

void TemplateChooserSetCard::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = makeContextMenu(this);
    // popup() returns at once, so the menu must outlive this function; closing it deletes it, and
    // menus do not pile up under the card.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
