#include "capture/ui/CaptureWidgetPlaceholder.h"

#include "capture/SharedCaptureWidgetWindowManager.h"
#include "capture/ui/CaptureWidgetSurface.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *placeholderLine(const QString &text, double scale, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    if (colour.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
    }
    return label;
}

} // namespace

CaptureWidgetPlaceholder::CaptureWidgetPlaceholder(SharedCaptureWidgetWindowManager &windows, QWidget *parent)
    : QWidget(parent)
    , m_windows(windows)
{
    setObjectName(QStringLiteral("capture.placeholder"));
    auto *surface = new CaptureWidgetSurface(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(surface);
    auto *stack = new QVBoxLayout(surface);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(8);
    auto *title = placeholderLine(tr("CaptureWidget"), 1.1, QColor(), surface);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    stack->addWidget(title);
    auto *none
        = placeholderLine(tr("No simulator attached"), 0.85, palette().color(QPalette::PlaceholderText), surface);
    none->setObjectName(QStringLiteral("capture.placeholder.status"));
    stack->addWidget(none);
    const QColor orange(0xff, 0x9f, 0x0a);
    QColor fadedOrange = orange;
    fadedOrange.setAlphaF(0.8);
    stack->addWidget(placeholderLine(tr("Focus the Simulator or Device Hub to show"), 0.75, fadedOrange, surface));
    m_pending = placeholderLine(QString(), 0.75, orange, surface);
    m_pending->setObjectName(QStringLiteral("capture.placeholder.pending"));
    stack->addWidget(m_pending);
    auto *debug = new QPushButton(tr("Debug Info"), surface);
    debug->setObjectName(QStringLiteral("capture.placeholder.debugInfo"));
    debug->setFlat(true);
    debug->setFocusPolicy(Qt::NoFocus);
    QPalette blue = debug->palette();
    blue.setColor(QPalette::ButtonText, QColor(0x0a, 0x84, 0xff));
    debug->setPalette(blue);
    connect(debug, &QPushButton::clicked, this, [this] { m_windows.logDebugInfo(); });
    stack->addWidget(debug, 0, Qt::AlignHCenter);
    m_observation = m_windows.currentAttachmentChanged().subscribe([this](bool) { refresh(); });
    refresh();
}

QString CaptureWidgetPlaceholder::pendingText() const
{
    return tr("Pending: %1").arg(qlonglong(m_windows.attachments().size()));
}

void CaptureWidgetPlaceholder::refresh()
{
    m_pending->setText(pendingText());
}
