/*
 * Makes each settings page when its tab is chosen and joins it to the process-wide services. The
 * factory at the end switches on the tab; the helpers above it gather the callbacks a page needs,
 * such as alerts, links, the clipboard and the account sheet. A documentation or privacy link
 * without an address leaves its callback empty, so a page must be ready for that.
 */
#include "app/settings/SettingsPages.h"

#include "agent/MCPService.h"
#include "agent/ui/MCPTab.h"
#include "app/services/AppServices.h"
#include "app/settings/GeneralTab.h"
#include "app/settings/ShortcutsTab.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ShellHooks.h"
#include "app/shell/UpdateController.h"
#include "appstore/ASCAPIClient.h"
#include "appstore/ASCAccountSheetModel.h"
#include "appstore/AppASCSettings.h"
#include "appstore/PublishTabModel.h"
#include "appstore/ui/ASCAccountSheet.h"
#include "appstore/ui/PublishTab.h"
#include "capture/ui/CaptureTab.h"
#include "platform/Clock.h"
#include "platform/FileLocations.h"
#include "platform/ProductLinks.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "platform/gui/Keychain.h"
#include "templates/ThumbnailCache.h"
#include "translation/TranslationsTabModel.h"
#include "translation/ui/TranslationsTab.h"
#include "ui/PlainTextAlerts.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

GeneralTab::Actions generalActions()
{
    GeneralTab::Actions actions;
    actions.confirmReset = confirmResetCacheAndOnboarding;
    actions.checkForUpdates = [] { UpdateController::shared().checkForUpdates(); };
    actions.setAnalyticsEnabled = [](bool enabled) { AppServices::setAnalyticsEnabled(enabled); };
    // GeneralTab shows its policy link only when this action is set, so a build without the
    // address has no dead link.
    if (ProductLinks::shipped().url(ProductLinks::Link::PrivacyPolicy))
        actions.openPrivacyPolicy = [] { ShellHooks::open(ProductLinks::Link::PrivacyPolicy); };
    actions.removeThumbnailCache = [] { ThumbnailCache::shared().removeAll(); };
    // Every staged asset, whatever its age.
    actions.pruneAgentStaging = [] {
        // The prune takes a cutoff date, and one a century ahead is later than the modification
        // time even of a file stamped slightly in the future.
        AppDelegate::pruneAgentStaging(FileLocations::agentStaging(), QDateTime::currentDateTime().addYears(100));
    };
    actions.now = [] { return QDateTime::currentDateTime(); };
    return actions;
}

QWidget *translationsPage()
{
    auto model = std::make_unique<TranslationsTabModel>(*AppServices::translationSettings(), Keychain::shared(),
        *AppServices::cloudTranslationSession(), Scheduler::mainThread());
    TranslationsTab::Services services;
    if (ProductLinks::shipped().url(ProductLinks::Link::Documentation))
        services.openDocumentation = [] { ShellHooks::open(ProductLinks::Link::Documentation); };
    services.copyText = [](const QString &text) { QGuiApplication::clipboard()->setText(text); };
    return new TranslationsTab(std::move(model), std::move(services));
}

// An empty `editing` stands for no account being edited. `parent` must not be null: its window
// carries the sheet.
void showAccountSheet(QWidget *parent, std::optional<ASCAccount> editing)
{
    // Takes the credentials as arguments and builds a client of its own for each run, so a key can
    // be tested before it is stored.
    auto test = [](QString issuerID, QString keyID, QString privateKeyPEM) {
        return AppASCSettings::testCredentials(ASCAPIClient::makeDefault(Scheduler::mainThread()), issuerID, keyID,
            privateKeyPEM, Clock::system(), CancellationToken());
    };
    auto model = std::make_unique<ASCAccountSheetModel>(
        AppServices::ascSettings(), AppServices::ascSecretStore(), std::move(test), std::move(editing));
    auto *sheet = new ASCAccountSheet(
        std::move(model),
        [](QWidget *dialogParent) {
            QFileDialog dialog(nullptr, QObject::tr("Import App Store Connect .p8 Key"));
            Q_UNUSED(dialogParent);
            dialog.setLabelText(QFileDialog::Accept, QObject::tr("Import"));
            dialog.setFileMode(QFileDialog::ExistingFile);
            dialog.setNameFilter(QObject::tr("App Store Connect key (*.p8)"));
            // Cancelling gives an empty string. ExistingFile allows one file, so the first
            // selected is the choice.
            return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                ? dialog.selectedFiles().front()
                : QString();
        },
        parent->window());
    // No pointer to the sheet is kept, so closing it has to free it.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

bool confirmRemoveAccount(QWidget *parent, const QString &name)
{
    QMessageBox box(QMessageBox::Warning, QObject::tr("Remove “%1”?").arg(name),
        QObject::tr("This deletes its key from your Keychain. Apple lets you download a .p8 only once, so keep a copy "
                    "before you remove it."),
        QMessageBox::NoButton, parent);
    box.addButton(QObject::tr("Cancel"), QMessageBox::RejectRole);
    QPushButton *remove = box.addButton(QObject::tr("Remove"), QMessageBox::DestructiveRole);
    // QMessageBox guesses whether its text is rich text, and an account name may contain markup;
    // this has to come before exec() shows the box.
    PlainTextAlerts::showAsWritten(box);
    box.exec();
    // Compared by button, so Cancel, Escape and closing the box give false.
    return box.clickedButton() == remove;
}

QWidget *publishPage()
{
    PublishTab::Services services;
    services.showAccountSheet = showAccountSheet;
    services.confirmRemove = confirmRemoveAccount;
    if (ProductLinks::shipped().url(ProductLinks::Link::Documentation))
        services.openDocumentation = [] { ShellHooks::open(ProductLinks::Link::Documentation); };
    return new PublishTab(
        std::make_unique<PublishTabModel>(AppServices::ascSettings(), UserDefaults::standard()), std::move(services));
}

} // namespace

bool confirmResetCacheAndOnboarding(QWidget *parent)
{
    // The 30 days in the text have to agree with GeneralTab::importedImagesPruneAge: 2'592'000
    // seconds / 86'400 = 30.
    QMessageBox box(QMessageBox::Warning, QObject::tr("Reset Cache & Onboarding?"),
        QObject::tr("This clears onboarding and tips, resets cache data, prunes imported images older than 30 days, "
                    "and removes MCP staged assets. The tips reset takes effect the next time you open Glimmet. "
                    "Save any unsaved work before continuing."),
        QMessageBox::NoButton, parent);
    box.addButton(QObject::tr("Cancel"), QMessageBox::RejectRole);
    QPushButton *reset = box.addButton(QObject::tr("Reset"), QMessageBox::DestructiveRole);
    box.exec();
    return box.clickedButton() == reset;
}

SettingsWindow::PageFactory applicationSettingsPages()
{
    // The lambda captures nothing, so the factory can be kept and called later. Each call makes a
    // new page without a parent, which the caller has to take over.
    return [](SettingsRouter::Tab tab) -> QWidget * {
        switch (tab) {
        case SettingsRouter::Tab::general:
            return new GeneralTab(UserPreferences::shared(), UserDefaults::standard(), generalActions());
        case SettingsRouter::Tab::mcp:
            return new MCPTab(MCPService::shared());
        case SettingsRouter::Tab::translations:
            return translationsPage();
        case SettingsRouter::Tab::publish:
            return publishPage();
        case SettingsRouter::Tab::capture:
            return new CaptureTab;
        case SettingsRouter::Tab::shortcuts:
            return new ShortcutsTab;
        }
        // There is no default case, so a compiler can warn when a new tab is not handled; only a
        // value outside the cases listed gets here.
        return nullptr;
    };
}
