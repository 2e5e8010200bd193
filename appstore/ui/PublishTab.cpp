/*
 * Builds the page once in the constructor and afterwards changes it through refresh, which reads
 * the whole state from the model instead of applying single changes. User actions run the other
 * way: they call the model or one of the callbacks in Services, and the model's changed signal
 * brings the outcome back to the widgets. The callbacks are optional; a missing one leaves its
 * action without effect, or its link out of the page. Controls that refresh writes to are silenced
 * while it does so, which keeps a redraw from being taken for user input.
 */
#include "appstore/ui/PublishTab.h"

#include "appstore/AppASCSettings.h"
#include "ui/ButtonBusyIndicator.h"
#include "ui/GMInfoTooltip.h"
#include "ui/GroupedForm.h"
#include "ui/SymbolIcon.h"
#include "ui/SymbolLabel.h"
#include "ui/TextStyles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

const QColor accountWarningOrange(255, 149, 0);
const QColor testSuccessGreen(52, 199, 89);

QLabel *calloutLabel(const QString &text, QWidget *parent)
{
    QLabel *label = GroupedForm::secondaryLabel(text, parent);
    TextStyles::apply(label, TextStyles::Style::callout);
    return label;
}

} // namespace

PublishTab::PublishTab(std::unique_ptr<PublishTabModel> model, Services services, QWidget *parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("settings.publish"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(20, 20, 20, 20);
    page->setSpacing(8);

    auto *intro = new QHBoxLayout;
    intro->setSpacing(14);
    auto *symbol = new QLabel(this);
    symbol->setFixedSize(56, 56);
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setObjectName(QStringLiteral("publish.introSymbol"));
    symbol->setPixmap(SymbolIcon::secondaryIcon(QStringLiteral("puzzlepiece.extension")).pixmap(30, 30));
    intro->addWidget(symbol, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    auto *lead
        = calloutLabel(tr("Connect App Store Connect to import metadata and publish your screenshots and text."), this);
    lead->setObjectName(QStringLiteral("publish.intro"));
    texts->addWidget(lead);
    if (m_services.openDocumentation) {
        // The address in the link is there just to make the text clickable. The label does not
        // open links itself, so a click arrives as linkActivated. The handler can call the
        // callback without a test because the link is built only when there is one.
        auto *learn = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(tr("Learn about publishing")), this);
        learn->setObjectName(QStringLiteral("publish.learnMore"));
        TextStyles::apply(learn, TextStyles::Style::callout);
        connect(learn, &QLabel::linkActivated, this, [this] { m_services.openDocumentation(); });
        texts->addWidget(learn);
    }
    intro->addLayout(texts, 1);
    page->addLayout(intro);

    // App Store Connect: the accounts, or the empty state.
    auto *accounts = GroupedForm::addSection(page, tr("App Store Connect"), this);
    auto *pages = new QWidget(this);
    // The order in which pages are added matters: refresh selects them by index, 0 for the account
    // rows and 1 for the empty state.
    m_accountPages = new QStackedLayout(pages);
    accounts->addWidget(pages);

    auto *withAccount = new QWidget(pages);
    auto *accountRows = new QVBoxLayout(withAccount);
    accountRows->setContentsMargins(0, 0, 0, 0);
    auto *pickerRow = new QHBoxLayout;
    pickerRow->addWidget(new QLabel(tr("Account"), withAccount));
    pickerRow->addStretch();
    m_picker = new QComboBox(withAccount);
    m_picker->setObjectName(QStringLiteral("publish.account"));
    m_picker->setMinimumWidth(200);
    pickerRow->addWidget(m_picker);
    accountRows->addLayout(pickerRow);
    // Visible only with an active account whose credentials are incomplete; refresh decides that
    // on each pass.
    m_missing = new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"),
        tr("This account is missing its Issuer ID, Key ID or key. Edit it to finish setting it up."), withAccount);
    m_missing->setObjectName(QStringLiteral("publish.missingCredentials"));
    m_missing->setWordWrap(true);
    m_missing->setSecondary(true);
    m_missing->setSymbolColor(accountWarningOrange);
    accountRows->addWidget(m_missing);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto *edit = new QPushButton(tr("Edit Account…"), withAccount);
    edit->setObjectName(QStringLiteral("publish.edit"));
    auto *remove = new QPushButton(tr("Remove Account…"), withAccount);
    remove->setObjectName(QStringLiteral("publish.remove"));
    auto *add = new QPushButton(tr("Add Account…"), withAccount);
    add->setObjectName(QStringLiteral("publish.add"));
    buttons->addWidget(edit);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(add);
    accountRows->addLayout(buttons);
    m_accountPages->addWidget(withAccount);

    auto *empty = new QWidget(pages);
    empty->setObjectName(QStringLiteral("publish.noAccounts"));
    auto *emptyRows = new QVBoxLayout(empty);
    emptyRows->setContentsMargins(0, 4, 0, 4);
    emptyRows->setSpacing(8);
    auto *emptyTitleRow = new QHBoxLayout;
    emptyTitleRow->setSpacing(8);
    auto *keySymbol = new QLabel(empty);
    keySymbol->setObjectName(QStringLiteral("publish.noAccountsSymbol"));
    keySymbol->setPixmap(SymbolIcon::secondaryIcon(QStringLiteral("key.horizontal")).pixmap(16, 16));
    emptyTitleRow->addWidget(keySymbol);
    auto *emptyTitle = new QLabel(tr("No Accounts"), empty);
    QFont medium = emptyTitle->font();
    medium.setWeight(QFont::Medium);
    emptyTitle->setFont(medium);
    emptyTitleRow->addWidget(emptyTitle);
    emptyTitleRow->addStretch();
    emptyRows->addLayout(emptyTitleRow);
    emptyRows->addWidget(
        calloutLabel(tr("Publish screenshots and text in every language, right from Glimmet."), empty));
    auto *emptyAdd = new QPushButton(tr("Add Account…"), empty);
    emptyAdd->setObjectName(QStringLiteral("publish.emptyAdd"));
    emptyAdd->setStyleSheet(
        QStringLiteral("QPushButton { background: rgb(51, 51, 51); color: white; padding: 4px 12px; "
                       "border-radius: 6px; }"));
    emptyRows->addWidget(emptyAdd, 0, Qt::AlignLeft);
    m_accountPages->addWidget(empty);

    // Uploading.
    auto *uploading = GroupedForm::addSection(page, tr("Uploading"), this);
    auto *rememberHolder = new QWidget(this);
    rememberHolder->setMinimumHeight(28);
    auto *rememberRow = new QHBoxLayout(rememberHolder);
    rememberRow->setContentsMargins(0, 0, 0, 0);
    rememberRow->addWidget(new GMInfoTooltip(new QLabel(tr("Remember Target App")),
        { { tr("Remember Target App"),
              tr("When on, the upload sheet selects the app you chose last time with the current account. Turn this "
                 "off if you manage many apps and want to pick the target before every upload."),
              QStringLiteral("app.badge"), std::nullopt, true, false },
            Qt::RightEdge, false, {}, {} },
        this));
    rememberRow->addStretch();
    m_remember = new QCheckBox(this);
    m_remember->setObjectName(QStringLiteral("publish.rememberTargetApp"));
    // The visible text is a separate widget and the box has none of its own, so a screen reader
    // needs the name set here.
    m_remember->setAccessibleName(tr("Remember Target App"));
    rememberRow->addWidget(m_remember);
    uploading->addWidget(rememberHolder);

    // Connectivity.
    auto *connectivity = GroupedForm::addSection(page, tr("Connectivity"), this);
    m_test = new QPushButton(tr("Test Connection"), this);
    m_test->setObjectName(QStringLiteral("publish.test"));
    m_testBusy = ButtonBusyIndicator::attach(m_test);
    connectivity->addWidget(m_test, 0, Qt::AlignLeft);
    // Starts without symbol or text. refresh fills it in and keeps it hidden until the model has a
    // test result.
    m_status = new SymbolLabel(QString(), QString(), this);
    m_status->setObjectName(QStringLiteral("publish.status"));
    m_status->setWordWrap(true);
    TextStyles::apply(m_status, TextStyles::Style::caption);
    connectivity->addWidget(m_status);
    auto *footer = GroupedForm::secondaryLabel(tr("Credentials are stored securely in your Keychain. No data is sent "
                                                  "anywhere except directly to Apple when you publish."),
        this);
    footer->setObjectName(QStringLiteral("publish.footer"));
    TextStyles::apply(footer, TextStyles::Style::caption);
    page->addWidget(footer);
    page->addStretch(1);

    // activated is emitted for a choice by the user and not when refresh sets the index, so
    // rebuilding the list does not come back here. The item's data is an account id or the tag of
    // the Add entry. When choose returns true, the box has already moved to the chosen entry, so
    // refresh puts it back on the active account before the sheet opens.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        if (m_model->choose(m_picker->itemData(index).toString())) {
            refresh(); // the picker keeps showing the active account
            if (m_services.showAccountSheet)
                m_services.showAccountSheet(this, std::nullopt);
        }
    });
    // Shared by the button beside the accounts and the one on the empty page; passing no account
    // makes the sheet add one.
    const auto addAccount = [this] {
        if (m_services.showAccountSheet)
            m_services.showAccountSheet(this, std::nullopt);
    };
    connect(add, &QPushButton::clicked, this, addAccount);
    connect(emptyAdd, &QPushButton::clicked, this, addAccount);
    // Edits a copy of the account that is active at the moment of the click. With none active
    // nothing opens.
    connect(edit, &QPushButton::clicked, this, [this] {
        if (const auto active = m_model->activeAccount(); active && m_services.showAccountSheet)
            m_services.showAccountSheet(this, *active);
    });
    // Removal needs a confirmation that returns true, so without a confirmRemove callback nothing
    // is removed. The name is read beforehand for the question and is empty when no account is
    // active.
    connect(remove, &QPushButton::clicked, this, [this] {
        const QString name = m_model->activeAccount() ? m_model->activeAccount()->name : QString();
        if (m_services.confirmRemove && m_services.confirmRemove(this, name))
            m_model->removeActiveAccount();
    });
    connect(m_remember, &QCheckBox::toggled, this, [this](bool on) { m_model->setRememberTargetApp(on); });
    connect(m_test, &QPushButton::clicked, this, [this] { m_model->testConnection(); });
    connect(m_model.get(), &PublishTabModel::changed, this, &PublishTab::refresh);
    // Comes last because it writes to widgets created throughout the constructor.
    refresh();
}

// The model is told on each show, not just the first, so returning to the page runs appear again.
void PublishTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->appear();
}

// Brings the widgets in line with the model in one pass. It can be called at any time after
// construction and does not depend on what was shown before.
void PublishTab::refresh()
{
    const auto active = m_model->activeAccount();
    m_accountPages->setCurrentIndex(active ? 0 : 1);
    {
        // Clearing and refilling moves the current index several times. The blocker keeps those
        // steps from being signalled, and its scope ends with the rebuilt list.
        const QSignalBlocker quiet(m_picker);
        m_picker->clear();
        for (const ASCAccount &account : m_model->settings().accounts())
            m_picker->addItem(account.name, account.id);
        // The separator takes an index of its own: with two accounts they sit at 0 and 1, the
        // separator at 2 and the Add entry at 3. This is why entries are told apart by their data
        // and not by position.
        m_picker->insertSeparator(m_picker->count());
        m_picker->addItem(tr("Add Account…"), PublishTabModel::addAccountTag);
        // Looked up by id, so two accounts with the same name are still told apart.
        if (active)
            m_picker->setCurrentIndex(m_picker->findData(active->id));
    }
    const bool complete = m_model->hasCompleteCredentials();
    m_missing->setVisible(active && !complete);
    // Without the blocker, setChecked would emit toggled and write the value just read back into
    // the model. It lasts until the end of the method.
    const QSignalBlocker quiet(m_remember);
    m_remember->setChecked(m_model->rememberTargetApp());
    m_test->setEnabled(complete);
    m_testBusy->show(m_model->isTesting(), tr("Test Connection"));
    // There are three cases: no value hides the line, the exact word "Success" gives the green
    // symbol and the translated word, and any other text is shown as a failure in the secondary
    // style. The comparison uses the model's untranslated word, so translating that would turn
    // successes into failures.
    const auto &status = m_model->testStatus();
    m_status->setVisible(status.has_value());
    const bool success = status && *status == QLatin1String("Success");
    m_status->setSymbol(success ? QStringLiteral("checkmark.circle.fill") : QString());
    m_status->setColor(success ? std::optional(testSuccessGreen) : std::nullopt);
    m_status->setSecondary(!success);
    // A failure quotes App Store Connect's reply: the label shows it as written, quotes and markup alike.
    m_status->setText(success ? tr("Success") : status.value_or(QString()));
}
