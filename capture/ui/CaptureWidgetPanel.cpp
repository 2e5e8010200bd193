#include "capture/ui/CaptureWidgetPanel.h"

#include "canvas/NavigationCandidate.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/VXSelection.h"
#include "capture/CaptureWidgetTargetPolicy.h"
#include "capture/ModifiedCaptureWidgetContentView.h"
#include "capture/SharedCaptureWidgetWindowManager.h"
#include "platform/AppAnalytics.h"
#include "platform/NotificationCenter.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CaptureWidgetPanel::CaptureWidgetPanel(std::shared_ptr<ModifiedCaptureWidgetContentView> content, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_content(std::move(content))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    m_status = new QLabel(this);
    m_error = new QLabel(this);
    m_error->setWordWrap(true);
    m_capture = new QPushButton(this);
    m_capture->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_status);
    layout->addWidget(m_capture);
    layout->addWidget(m_error);
    connect(m_capture, &QPushButton::clicked, this, [this] { m_content->requestCapture(); });
    m_observation = m_content->observation().observe({}, [this](ObservationKey, ObservationRegistrar::Phase phase) {
        if (phase == ObservationRegistrar::Phase::DidSet)
            refresh();
    });
    refresh();
}

CaptureWidgetPanel::~CaptureWidgetPanel() = default;

QString CaptureWidgetPanel::captureButtonText() const
{
    if (m_content->isCapturing)
        return tr("Capturing…");
    if (m_content->showCaptureSuccess)
        return tr("Added");
    return m_content->canCapture() ? tr("Capture") : tr("Unavailable");
}

void CaptureWidgetPanel::refresh()
{
    m_status->setText(m_content->attachment.statusMessage);
    m_capture->setText(captureButtonText());
    m_capture->setEnabled(m_content->canCapture());
    m_error->setVisible(m_content->captureErrorMessage.has_value());
    m_error->setText(m_content->captureErrorMessage.value_or(QString()));
}

void CaptureWidgetPanel::keyPressEvent(QKeyEvent *event)
{
    // Modifiers are not looked at: Shift-Space captures as Space does.
    if (const auto direction = NavigationDirections::fromQtKey(event->key())) {
        event->accept();
        navigate(*direction);
        return;
    }
    if (event->key() != Qt::Key_Space) {
        QWidget::keyPressEvent(event);
        return;
    }
    const auto &current = SharedCaptureWidgetWindowManager::shared().currentAttachment();
    if (!current) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!current->isAttached || !m_content->activeViewModel())
        return;
    AppAnalytics::capture(QStringLiteral("CaptureWidget.Capture.requested"),
        { { QStringLiteral("source"), QStringLiteral("spacebar") } });
    NotificationCenter::defaultCenter().post(ModifiedCaptureWidgetContentView::captureRequestedNotification);
}

void CaptureWidgetPanel::navigate(NavigationDirection direction)
{
    const auto viewModel = m_content->activeViewModel();
    if (!viewModel)
        return;
    const auto &artboards = viewModel->artboards();
    const NavigationCandidate::TargetTest isTarget
        = [&](const VXArtboard &artboard) { return CaptureWidgetTargetPolicy::isCaptureTarget(artboard, *viewModel); };
    const auto &selection = viewModel->selection();
    const std::optional<QUuid> next = selection.size() == 1
        ? NavigationCandidate::next(selection.begin()->artboardID, direction, artboards, isTarget)
        : NavigationCandidate::entryArtboard(direction, artboards, isTarget);
    if (!next)
        return;
    viewModel->assignSelection({ VXSelection::artboard(*next) });
    if (const auto &focus = viewModel->focusCallback())
        focus(*next);
    NotificationCenter::defaultCenter().post(
        navigationPerformedNotification, nullptr, { { QStringLiteral("object"), QVariant::fromValue(*next) } });
}
