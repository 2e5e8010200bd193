/*
 * Builds a fixed column of centred labels and one button on a rounded card, then keeps one of
 * those labels current. The constructor makes the widgets once; afterwards only the pending line
 * changes. Each change of the manager's current attachment leads to refresh(), which writes the
 * text that pendingText() composes from the manager's attachment list. The manager is held by
 * reference, so it must outlive this widget.
 */
#include "capture/ui/CaptureWidgetPlaceholder.h"

#include "capture/SharedCaptureWidgetWindowManager.h"
#include "capture/ui/CaptureWidgetSurface.h"
#include "ui/LineLimitedLabel.h"
#include "ui/TextStyles.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Styles a label that the caller has already made and hands the same pointer back, so creation and
// styling fit in one expression. An invalid colour, as the title passes, leaves the label's
// palette untouched.
QLabel *placeholderLine(QLabel *label, TextStyles::Style style, const QColor &colour)
{
    label->setAlignment(Qt::AlignCenter);
    TextStyles::apply(label, style);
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
    auto *title = placeholderLine(new QLabel(tr("CaptureWidget"), surface), TextStyles::Style::headline, QColor());
    title->setObjectName(QStringLiteral("capture.placeholder.title"));
    stack->addWidget(title);
    // One line, shortened in the middle.
    auto *none = new LineLimitedLabel(1, Qt::ElideMiddle, surface);
    none->setFullText(tr("No simulator attached"));
    placeholderLine(none, TextStyles::Style::caption, palette().color(QPalette::PlaceholderText));
    none->setObjectName(QStringLiteral("capture.placeholder.status"));
    stack->addWidget(none);
    const QColor orange(0xff, 0x9f, 0x0a);
    QColor fadedOrange = orange;
    fadedOrange.setAlphaF(0.8);
    auto *focus = placeholderLine(
        new QLabel(tr("Focus the Simulator or Device Hub to show"), surface), TextStyles::Style::caption2, fadedOrange);
    focus->setObjectName(QStringLiteral("capture.placeholder.focus"));
    stack->addWidget(focus);
    m_pending = placeholderLine(new QLabel(surface), TextStyles::Style::caption2, orange);
    m_pending->setObjectName(QStringLiteral("capture.placeholder.pending"));
    stack->addWidget(m_pending);
    auto *debug = new QPushButton(tr("Debug Info"), surface);
    debug->setObjectName(QStringLiteral("capture.placeholder.debugInfo"));
    debug->setFlat(true);
    TextStyles::apply(debug, TextStyles::Style::caption2);
    // A click on the button does not move the keyboard focus to it.
    debug->setFocusPolicy(Qt::NoFocus);
    QPalette blue = debug->palette();
    blue.setColor(QPalette::ButtonText, QColor(0x0a, 0x84, 0xff));
    debug->setPalette(blue);
    connect(debug, &QPushButton::clicked, this, [this] { m_windows.logDebugInfo(); });
    stack->addWidget(debug, 0, Qt::AlignHCenter);
    // The bool is ignored because refresh() reads the manager afresh. The direct call below fills
    // the label before the first notification, and both need m_pending to exist already.
    m_observation = m_windows.currentAttachmentChanged().subscribe([this](bool) { refresh(); });
    refresh();
}

// Counts the manager's whole attachment list at the time of the call, so two entries give
// "Pending: 2" and an empty list gives "Pending: 0".
QString CaptureWidgetPlaceholder::pendingText() const
{
    return tr("Pending: %1").arg(qlonglong(m_windows.attachments().size()));
}

void CaptureWidgetPlaceholder::refresh()
{
    m_pending->setText(pendingText());
}
