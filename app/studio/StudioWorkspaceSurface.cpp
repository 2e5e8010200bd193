#include "app/studio/StudioWorkspaceSurface.h"

#include "app/studio/StudioColumnLayout.h"
#include "ui/StudioChrome.h"

#include <QEvent>
#include <QPainter>
#include <QRegion>
#include <QVBoxLayout>

namespace {

constexpr double cornerRadius = 20;

StudioChrome::ColorScheme schemeOf(const QWidget &widget)
{
    // The palette tells the scheme.
    return widget.palette().color(QPalette::Window).lightness() < 128 ? StudioChrome::ColorScheme::dark
                                                                      : StudioChrome::ColorScheme::light;
}

// The hairline drawn over the card's edge; it takes no clicks.
class CardBorder : public QWidget
{
public:
    explicit CardBorder(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("studio.workspaceBorder"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double width = StudioWorkspaceSurface::borderWidth(devicePixelRatioF());
        // Stroked inside the outline.
        const double inset = width / 2;
        const QSizeF outline = QSizeF(size()) - QSizeF(2 * inset, 0);
        // Every repaint of the canvas beneath repaints the border: its shape is made once a size.
        if (outline != m_outline || inset != m_inset) {
            m_path = StudioWorkspaceSurface::cardShape(outline);
            m_path.translate(inset, inset);
            m_outline = outline;
            m_inset = inset;
        }
        QPen pen(StudioChrome::workspaceBorderColor(schemeOf(*this), false), width);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.drawPath(m_path);
    }

private:
    QPainterPath m_path;
    QSizeF m_outline;
    double m_inset = -1;
};

} // namespace

StudioWorkspaceSurface::StudioWorkspaceSurface(bool framed, QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_framed(framed)
    , m_layout(new QVBoxLayout(this))
    , m_content(content)
{
    setObjectName(QStringLiteral("studio.workspaceSurface"));
    m_layout->addWidget(content);
    if (m_framed) {
        m_border = new CardBorder(this);
        content->installEventFilter(this);
    }
    setColumns(true, true);
}

QPainterPath StudioWorkspaceSurface::cardShape(QSizeF size)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    // Rounded at the top only: the card runs to the bottom edge.
    path.addRoundedRect(QRectF(QPointF(), size), cornerRadius, cornerRadius);
    path.addRect(QRectF(0, cornerRadius, size.width(), std::max(size.height() - cornerRadius, 0.0)));
    return path.simplified();
}

void StudioWorkspaceSurface::setColumns(bool navigatorVisible, bool inspectorVisible)
{
    // The window refreshes on every change of the document, as each loading batch; the card
    // and everything over it repaint only when its place moves.
    const QMargins insets = StudioColumnLayout::workspaceSurfaceInsets(m_framed, navigatorVisible, inspectorVisible);
    if (insets == m_layout->contentsMargins())
        return;
    m_layout->setContentsMargins(insets);
    update();
}

bool StudioWorkspaceSurface::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        fitContentToCard();
    return QWidget::eventFilter(watched, event);
}

void StudioWorkspaceSurface::fitContentToCard()
{
    if (!m_content || !m_border)
        return;
    // The content is clipped to the card, and clicks in the rounded-off corners miss it.
    const QPainterPath shape = cardShape(QSizeF(m_content->size()));
    m_content->setMask(QRegion(shape.toFillPolygon().toPolygon(), Qt::WindingFill));
    m_border->setGeometry(m_content->geometry());
    m_border->raise();
}

void StudioWorkspaceSurface::paintEvent(QPaintEvent *)
{
    if (!m_framed)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto scheme = schemeOf(*this);
    painter.fillRect(rect(), StudioChrome::chromeBackgroundFill(scheme, true).value_or(QColor()));
    QPainterPath card = cardShape(QRectF(rect()).marginsRemoved(m_layout->contentsMargins()).size());
    card.translate(QRectF(rect()).marginsRemoved(m_layout->contentsMargins()).topLeft());
    painter.fillPath(card, StudioChrome::surfaceColor(scheme, true));
}
