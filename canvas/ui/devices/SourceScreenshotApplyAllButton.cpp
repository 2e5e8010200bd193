/*
 * Keeps one push button in step with the document and, on a click, writes the base device's
 * screenshot to the localized targets that are out of date. refresh() reads the view model inside
 * an observation that queues the next refresh() when something it read changes, so nothing has to
 * poll. A click goes through the undo coordinator when there is one and straight to the writes
 * otherwise; both paths get the same list of targets.
 */
#include "canvas/ui/devices/SourceScreenshotApplyAllButton.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/operations/LocalizedScreenOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/LocalizedScreenWrites.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "platform/Observation.h"
#include "ui/RichTipModifier.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

SourceScreenshotApplyAllButton::SourceScreenshotApplyAllButton(std::shared_ptr<VXCanvasViewModel> viewModel,
    std::shared_ptr<UndoCoordinator> undo, QUuid artboardID, QUuid modelID, VXScreenRole role, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(std::move(viewModel))
    , m_undo(std::move(undo))
    , m_artboardID(artboardID)
    , m_modelID(modelID)
    , m_role(role)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_button = new QPushButton(tr("Apply to All Localizations"), this);
    m_button->setObjectName(
        QStringLiteral("inspector.screen.") + toString(role) + QStringLiteral(".applyToAllLocalizations"));
    m_button->setAttribute(Qt::WA_MacSmallSize);
    layout->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &SourceScreenshotApplyAllButton::applyToAllLocalizations);
    m_tip = RichTipModifier::attach(m_button,
        RichTipContent { tr("Replace the screenshot on every localized version of this device with the source "
                            "screenshot, including ones with their own screenshot. You can undo this."),
            std::nullopt, std::nullopt, std::nullopt, false, false });

    // Has to come last: refresh() uses the button and the tip, and this first run starts the
    // observation that later runs renew.
    refresh();
}

// Looks both IDs up again on each call, so an artboard or device that is gone gives no URL. When
// refresh() calls it, these reads fall inside the observation and are followed too.
std::optional<QUrl> SourceScreenshotApplyAllButton::sourceScreenURL() const
{
    const auto artboard = m_viewModel->artboard(m_artboardID);
    if (!artboard)
        return std::nullopt;
    for (const auto &device : artboard->models()) {
        if (device->id() == m_modelID)
            return device->screenImageURL(m_role);
    }
    return std::nullopt;
}

void SourceScreenshotApplyAllButton::refresh()
{
    // Both flags are filled while track() runs the first lambda, and the code after it relies on
    // that. With three localized targets of which none is outdated, offered is true and enabled
    // false: the button stays visible but greyed out. The change handler only queues the next run,
    // so the document is read again from the event loop and not in the middle of a change.
    bool offered = false;
    bool enabled = false;
    // Follows what it reads: the artboard list, the devices and their screen images.
    m_watch = ObservationTracking::track(
        [&] {
            LocalizedScreenOperations operations(*m_viewModel);
            offered = !operations.localizedScreenTargets(m_artboardID, m_modelID, m_role).empty();
            // A base without a screenshot never clears its variants' screenshots.
            enabled = offered && sourceScreenURL()
                && !operations.outdatedLocalizedScreenTargets(m_artboardID, m_modelID, m_role).empty();
        },
        [this] { QMetaObject::invokeMethod(this, &SourceScreenshotApplyAllButton::refresh, Qt::QueuedConnection); },
        ObservationRegistrar::Phase::DidSet);
    m_offered = offered;
    // Takes no space where it offers nothing; a button without a parent stays off screen.
    if (parentWidget())
        setVisible(offered);
    m_button->setEnabled(enabled);
    m_tip->setEnabled(enabled);
}

void SourceScreenshotApplyAllButton::applyToAllLocalizations()
{
    // The targets are read afresh instead of relying on the button's enabled state: a queued
    // refresh may not have run yet, and the method can also be called without a click.
    LocalizedScreenOperations operations(*m_viewModel);
    const auto targets = operations.outdatedLocalizedScreenTargets(m_artboardID, m_modelID, m_role);
    if (targets.empty())
        return;
    const int count = m_undo
        ? m_undo->applyScreenshotToLocalizations(m_artboardID, m_modelID, m_role, targets, actionName)
        : LocalizedScreenWrites(*m_viewModel)
              .applyScreenToLocalizations(m_artboardID, m_modelID, m_role, targets)
              .updatedCount;
    if (count > 0)
        LocalizedScreenOperations::postLocalizationsUpdatedToast(count);
    // Updates the button at once, without waiting for the queued refresh that the writes may
    // cause.
    refresh();
}
