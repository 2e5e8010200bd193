/*
 * Keeps a window-modal message box in step with the view model's critical alert. A change of the
 * alert is observed and queues present(), which opens, replaces or closes the box. The box's
 * finished signal runs the chosen action and then clears the alert in the view model. Alert ids
 * tell a repeated notice from a newer alert.
 */
#include "app/studio/StudioAlertPresenter.h"

#include "canvas/ports/CriticalAlertHolding.h"
#include "platform/Observation.h"
#include "ui/PlainTextAlerts.h"

#include <QPushButton>
#include <QTimer>

StudioAlertPresenter::StudioAlertPresenter(std::shared_ptr<CriticalAlertHolding> viewModel, QWidget *host)
    : QObject(host)
    , m_viewModel(std::move(viewModel))
    , m_host(host)
{
    // The guarded pointer lets the observer and the queued call find out that the presenter is
    // gone, destroyed with its host.
    const QPointer<StudioAlertPresenter> self(this);
    m_observation = m_viewModel->registrar().observe(
        { "criticalAlert" }, [self](ObservationKey, ObservationRegistrar::Phase phase) {
            // After the producer's own work: the alert is shown on the next turn.
            if (self && phase == ObservationRegistrar::Phase::DidSet)
                QTimer::singleShot(0, self, [self] {
                    if (self)
                        self->present();
                });
        });
}

void StudioAlertPresenter::present()
{
    const auto &alert = m_viewModel->criticalAlert();
    if (!alert) {
        if (m_alertBox)
            m_alertBox->close();
        return;
    }
    // Several changes in one turn queue several calls; those that find the same alert already
    // shown end here.
    if (m_alertBox && m_alertID == alert->id)
        return;
    // A newer alert replaces the one on screen; the older one is simply gone.
    if (m_alertBox) {
        // Disconnected before closing, so that the old box's finished signal runs no action and
        // clears nothing.
        m_alertBox->disconnect(this);
        m_alertBox->close();
    }
    auto *box = new QMessageBox(m_host);
    box->setObjectName(QStringLiteral("studio.alert"));
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    const QString title = alert->title ? alert->title().value_or(QString()) : QString();
    const QString message = alert->message ? alert->message().value_or(QString()) : QString();
    box->setWindowTitle(title);
    box->setText(title);
    box->setInformativeText(message);
    PlainTextAlerts::showAsWritten(*box);
    std::vector<std::pair<QAbstractButton *, std::function<void()>>> handlers;
    if (alert->actions) {
        const auto add = [box, &handlers](const VXUserAlertActions::Action &action) {
            using Role = VXUserAlertActions::Action::Role;
            const auto role = action.role == Role::destructive ? QMessageBox::DestructiveRole
                : action.role == Role::cancel                  ? QMessageBox::RejectRole
                                                               : QMessageBox::AcceptRole;
            handlers.emplace_back(box->addButton(action.title, role), action.handler);
        };
        add(alert->actions->primary);
        add(alert->actions->secondary);
        if (alert->actions->cancel)
            add(*alert->actions->cancel);
    } else {
        box->addButton(QMessageBox::Ok);
    }
    // The answer comes later, so the lambda keeps its own id to compare with whatever alert is
    // current then.
    const QUuid id = alert->id;
    m_alertID = id;
    m_alertBox = box;
    const QPointer<StudioAlertPresenter> self(this);
    connect(box, &QMessageBox::finished, this, [self, box, id, handlers] {
        if (!self)
            return;
        // The action runs before the alert is cleared, so an action that raises a new alert
        // changes the current id, and the check below leaves the new one in place.
        for (const auto &[button, handler] : handlers) {
            if (box->clickedButton() == button && handler)
                handler();
        }
        // Answered: the alert is done, unless a newer one has taken its place meanwhile.
        const auto &current = self->m_viewModel->criticalAlert();
        if (current && current->id == id)
            self->m_viewModel->setCriticalAlert(std::nullopt);
    });
    box->open();
}
