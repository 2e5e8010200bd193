/*
 * Hosts the publish form and the progress screen in one stack and shows whichever the shared state
 * calls for. The constructor installs the two version prompts into the state's services, builds
 * both pages and starts tracking; from then on a state change requests another tracking pass,
 * which swaps the page if isPublishing() has flipped. The first show tells the state that it has
 * appeared. The destructor takes the pages down before it clears the form services. The two
 * prompts are modal and hand their answer back to whoever called the service.
 */
#include "appstore/ui/VXExporterASCSheet.h"

#include "appstore/VXExporterASC.h"
#include "appstore/ui/VXExporterASCForm.h"
#include "appstore/ui/VXPublishingScreen.h"
#include "ui/PlainTextAlerts.h"
#include "ui/UiServices.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>

VXExporterASCSheet::VXExporterASCSheet(std::shared_ptr<VXExporterASC> sheet,
    std::shared_ptr<VXPreviewPaneViewModel> previewModel, PublishingScreenFactory makePublishingScreen, QWidget *parent)
    : QWidget(parent)
    , m_sheet(std::move(sheet))
{
    setObjectName(QStringLiteral("publishSheet"));
    const QPointer<VXExporterASCSheet> self(this);
    // The services are copied, changed and set back whole, so the entries not touched here keep
    // their values.
    VXExporterASC::Services services = m_sheet->services();
    services.form.promptForNewVersion = [self](const QString &suggested, const std::optional<QString> &latestLive) {
        return askForNewVersion(self, suggested, latestLive);
    };
    services.form.confirmSuggestedVersion = [self](const QString &baseline, const QString &suggestion) {
        return askToUseSuggestion(self, baseline, suggestion);
    };
    m_sheet->setServices(std::move(services));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    m_form = new VXExporterASCForm(m_sheet, std::move(previewModel), m_stack);
    m_stack->addWidget(m_form);
    // A missing factory and a factory that returns null both lead to the built-in screen below.
    m_publishing = makePublishingScreen ? makePublishingScreen(m_sheet, m_stack) : nullptr;
    if (!m_publishing) {
        // The actions hold the state weakly, so a button callback does not keep it alive and does
        // nothing once it is gone.
        const std::weak_ptr<VXExporterASC> weak = m_sheet;
        const auto call = [weak](void (VXExporterASC::*action)()) {
            return [weak, action] {
                if (const auto held = weak.lock())
                    (held.get()->*action)();
            };
        };
        VXPublishingScreen::Actions actions;
        actions.copyStatusLog = call(&VXExporterASC::copyStatusLog);
        actions.openRecoveryRecords = call(&VXExporterASC::openRecoveryRecords);
        actions.openAppStoreConnect = call(&VXExporterASC::openAppStoreConnect);
        m_publishing = new VXPublishingScreen(*m_sheet, m_sheet->clock(), std::move(actions), m_stack);
    }
    m_stack->addWidget(m_publishing);
    layout->addWidget(m_stack);
    // Runs last because its first refresh needs both pages in the stack.
    track();
}

// Left to QWidget's destructor, the pages would be deleted only after m_sheet had been released,
// and the built-in publishing screen was given the state by reference.
VXExporterASCSheet::~VXExporterASCSheet()
{
    // The screens read the state to the end, so they go first; a task that outlives the
    // widgets asks nothing of them.
    delete m_stack;
    VXExporterASC::Services services = m_sheet->services();
    services.form = {};
    m_sheet->setServices(std::move(services));
}

bool VXExporterASCSheet::showsPublishingScreen() const
{
    return m_stack->currentWidget() == m_publishing;
}

void VXExporterASCSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again, but onAppear() must run once per
    // sheet.
    if (m_appeared)
        return;
    m_appeared = true;
    m_sheet->onAppear();
}

void VXExporterASCSheet::track()
{
    const QPointer<VXExporterASCSheet> self(this);
    // What refresh() reads is what gets tracked. The change callback only requests a new pass,
    // which refreshes and tracks again, and the guard covers a change that arrives after the
    // widget is gone.
    m_tracking = ObservationTracking::track([this] { refresh(); },
        [self] {
            if (self)
                self->m_queuedTrack.request();
        });
}

void VXExporterASCSheet::refresh()
{
    QWidget *page = m_sheet->isPublishing() ? m_publishing : static_cast<QWidget *>(m_form);
    // Leaves a fade in progress alone when a pass finds the page unchanged.
    if (m_stack->currentWidget() == page)
        return;
    m_stack->setCurrentWidget(page);
    // The page has already been switched, so skipping the fade loses nothing. The constructor's
    // first pass ends here, as the sheet is not visible yet.
    if (UiServices::isMotionReduced() || !isVisible())
        return;
    // The new screen fades in; the effect goes once it is fully there.
    auto *effect = new QGraphicsOpacityEffect(page);
    effect->setOpacity(0);
    // The page takes ownership of the effect; setting null when the fade finishes deletes it, and
    // the page paints directly again.
    page->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", page);
    fade->setDuration(300);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    const QPointer<QWidget> faded(page);
    connect(fade, &QPropertyAnimation::finished, page, [faded] {
        if (faded)
            faded->setGraphicsEffect(nullptr);
    });
    // The page outlives the animation, which would otherwise pile up as a child with each switch.
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// Returns nullopt when the user cancels or closes the dialog, and a present but possibly empty
// string when they accept.
std::optional<QString> VXExporterASCSheet::askForNewVersion(
    QWidget *parent, const QString &suggested, const std::optional<QString> &latestLive)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("publishSheet.createVersionAlert"));
    dialog.setWindowTitle(QStringLiteral("Create New Version"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *title = new QLabel(QStringLiteral("<b>Create New Version</b>"), &dialog);
    layout->addWidget(title);
    QString text = QStringLiteral("Enter a version string to create in App Store Connect.");
    if (latestLive)
        text += QStringLiteral("\nLatest live version: ") + *latestLive
            + QStringLiteral(". Please choose a greater version.");
    auto *message = new QLabel(text, &dialog);
    // Keeps the version text literal and the line break before "Latest live version" visible; rich
    // text would fold it into a space.
    message->setTextFormat(Qt::PlainText);
    layout->addWidget(message);
    auto *field = new QLineEdit(suggested, &dialog);
    field->setObjectName(QStringLiteral("publishSheet.newVersionField"));
    field->setFixedSize(240, 24);
    layout->addWidget(field);
    auto *buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("Create"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The dialog is still in scope, so the field can be read after exec(). Typing " 2.1 " gives
    // "2.1".
    return field->text().trimmed();
}

// With baseline 2.1 and suggestion 2.2 the alert asks "Use 2.2 instead?". Only the Use button
// gives true; Back or dismissing the alert gives false.
bool VXExporterASCSheet::askToUseSuggestion(QWidget *parent, const QString &baseline, const QString &suggestion)
{
    QMessageBox alert(parent);
    alert.setObjectName(QStringLiteral("publishSheet.versionTooLowAlert"));
    alert.setText(QStringLiteral("Version should be greater than ") + baseline);
    alert.setInformativeText(QStringLiteral("Use ") + suggestion + QStringLiteral(" instead?"));
    QPushButton *use = alert.addButton(QStringLiteral("Use ") + suggestion, QMessageBox::AcceptRole);
    alert.addButton(QStringLiteral("Back"), QMessageBox::RejectRole);
    alert.setDefaultButton(use);
    PlainTextAlerts::showAsWritten(alert);
    alert.exec();
    return alert.clickedButton() == use;
}
