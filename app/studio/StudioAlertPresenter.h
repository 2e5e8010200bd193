#pragma once

#include "platform/Cancellable.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <memory>

class CriticalAlertHolding;

// Shows the document's current alert as a window-modal message box: its title, its
// message and its own buttons (an OK button when it offers none). Answering runs the
// chosen action and clears the alert; a newer alert replaces the one on screen. Alerts
// are never silent.
class StudioAlertPresenter : public QObject
{
    Q_OBJECT

public:
    StudioAlertPresenter(std::shared_ptr<CriticalAlertHolding> viewModel, QWidget *host);

    [[nodiscard]] QMessageBox *alertBox() const { return m_alertBox; }
    // Shows the view model's alert now, or takes down the shown one when there is none.
    void present();

private:
    std::shared_ptr<CriticalAlertHolding> m_viewModel;
    QWidget *m_host;
    QPointer<QMessageBox> m_alertBox;
    QUuid m_alertID;
    Cancellable m_observation;
};
