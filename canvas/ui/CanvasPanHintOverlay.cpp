/*
 * Builds the hint's pill once and then redraws it from the hint's phase. sync() is the single
 * place that sets texts, icon, colours and visibility, and it ends by placing the pill, since its
 * size changes with the phase. The hint owns the phase; the overlay adds only whether something
 * covers it.
 */
#include "canvas/ui/CanvasPanHintOverlay.h"

#include "ui/GMTooltip.h"
#include "ui/StudioChrome.h"
#include "ui/SymbolIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

CanvasPanHintOverlay::CanvasPanHintOverlay(CanvasPanHint &hint, QWidget *parent)
    : QWidget(parent)
    , m_hint(hint)
{
    setObjectName(QStringLiteral("canvas.panHint"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(10);
    m_symbol = new QLabel(this);
    m_symbol->setFixedWidth(22);
    row->addWidget(m_symbol);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_title = new QLabel(this);
    QFont titleFont = m_title->font();
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_detail = new QLabel(tr("Swipe with the trackpad, or hold Space and drag."), this);
    QFont caption = m_detail->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    m_detail->setFont(caption);
    m_detail->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    row->addLayout(texts);
    m_close = new QToolButton(this);
    m_close->setAutoRaise(true);
    m_close->setIcon(SymbolIcon::icon(QStringLiteral("xmark")));
    m_close->setAccessibleName(tr("Dismiss hint"));
    m_close->setObjectName(QStringLiteral("canvas.panHint.dismiss"));
    GMTooltip::Config tip;
    tip.title = tr("Dismiss");
    GMTooltip::attach(m_close, tip);
    // The click only tells the hint. The pill itself changes when sync() next runs.
    connect(m_close, &QToolButton::clicked, this, [this] { m_hint.dismiss(); });
    row->addSpacing(2);
    row->addWidget(m_close);
    // Runs last because it writes to all the child widgets made above.
    sync();
}

QString CanvasPanHintOverlay::title() const
{
    return m_title->text();
}

void CanvasPanHintOverlay::sync()
{
    const CanvasPanHint::Phase phase = m_hint.phase();
    const bool celebrating = phase == CanvasPanHint::Phase::celebrating;
    m_title->setText(celebrating ? tr("Nice. You've got it.") : tr("Move around the canvas"));
    m_symbol->setPixmap(
        SymbolIcon::icon(celebrating ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("hand.draw.fill"))
            .pixmap(18, 18));
    QPalette palette = m_symbol->palette();
    palette.setColor(QPalette::WindowText, celebrating ? QColor(52, 199, 89) : StudioChrome::brandTextColor());
    m_symbol->setPalette(palette);
    // Only the prompt shows the detail line and the close button. Hidden children take no room in
    // the layout, so the confirmation is a smaller pill.
    m_detail->setVisible(phase == CanvasPanHint::Phase::prompting);
    m_close->setVisible(phase == CanvasPanHint::Phase::prompting);
    setVisible(phase != CanvasPanHint::Phase::hidden && !m_covered);
    reposition();
}

void CanvasPanHintOverlay::setCovered(bool covered)
{
    if (m_covered == covered)
        return;
    m_covered = covered;
    // A phase that changed while the pill was covered is picked up here, so uncovering never shows
    // an old text.
    sync();
}

void CanvasPanHintOverlay::reposition()
{
    auto *host = parentWidget();
    if (!host)
        return;
    adjustSize();
    // In a parent of 800 by 600, a pill of 300 by 50 goes to x = 800 - 12 - 300 = 488 and y = 600
    // - 56 - 50 = 494.
    move(host->width() - trailingMargin - width(), host->height() - bottomMargin - height());
    raise();
}

void CanvasPanHintOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The uneven margin leaves room for the shadow, which sits 2 pixels lower. At a height of 50
    // the pill spans 1 to 47 with a radius of 23, and its shadow ends at 49.
    const QRectF pill = QRectF(rect()).adjusted(1, 1, -1, -3);
    QPainterPath path;
    path.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    // The shadow goes first, so the pill covers all of it but the lower edge.
    p.fillPath(path.translated(0, 2), QColor(0, 0, 0, 41));
    p.fillPath(path, palette().color(QPalette::Window));
}
