/*
 * Runs the dialog that fetches one App Store metadata field, shows it next to the local text and
 * replaces that text on request. build() creates the widgets once; after that, changes in the
 * model, the store and the translation queue ask for a refresh(), which sets the widgets from
 * their current state. The combo boxes and the retry button write to the model and start a load on
 * it. connectToAccount() begins the loading and notes the credentials revision, and apply()
 * refuses to replace anything once that revision is out of date.
 */
#include "appstore/ui/VXMetadataFetchSheet.h"

#include "appstore/AppASCSettings.h"
#include "canvas/ports/TranslationEnqueuing.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/LanguageRegistry.h"
#include "platform/UserDefaults.h"
#include "ui/Divider.h"
#include "ui/InkButtonStyle.h"
#include "ui/SymbolIcon.h"
#include "ui/SymbolLabel.h"
#include "ui/TextStyles.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The colour is a palette role, so the label follows a change of palette.
QLabel *secondaryLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// A note under the selection: callout size, secondary colour.
QLabel *noteLabel(const QString &text, QWidget *parent)
{
    QLabel *label = secondaryLabel(text, parent);
    TextStyles::apply(label, TextStyles::Style::callout);
    return label;
}

QLabel *headlineLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    TextStyles::apply(label, TextStyles::Style::headline);
    return label;
}

} // namespace

// The order counts: build() reads the request from the model, the observers need the widgets to
// exist, and the first connection comes last so that the changes it makes are observed.
VXMetadataFetchSheet::VXMetadataFetchSheet(MetadataFetchRequest request, std::shared_ptr<AppStoreMetadataStore> store,
    Environment environment, QWidget *parent)
    : QDialog(parent)
    , m_store(std::move(store))
    , m_environment(std::move(environment))
{
    setObjectName(QStringLiteral("metadata.fetchSheet"));
    setWindowModality(Qt::WindowModal);
    auto service = m_environment.service ? *m_environment.service : MetadataFetchService::live();
    AppASCSettings *asc = m_environment.asc;
    // The closure looks up the active account on each call, so a token made after a switch of
    // account is for the new one. It holds the settings by plain pointer, so they must outlive the
    // model's use of it.
    m_model = MetadataFetchModel::make(std::move(request), *m_store, std::move(service), [asc] {
        if (!asc)
            throw ASCAPIError::missingCredentials();
        return asc->makeJWT(asc->activeAccountID().value_or(QString()), AppASCSettings::tokenLifetime);
    });
    build();
    if (asc) {
        // The first account arrives without a new revision: its arrival connects too.
        m_observations.push_back(asc->registrar().observe({ "credentialsRevision", "accounts", "activeAccountID" },
            [this](ObservationKey, ObservationRegistrar::Phase phase) {
                // Only the phase after the change counts, when the new values can be read. The
                // flag folds several changes into one: a new account that alters both the account
                // list and the active id causes a single reconnect.
                if (phase != ObservationRegistrar::Phase::DidSet || m_connectQueued)
                    return;
                m_connectQueued = true;
                // Waiting for the event loop lets a group of settings changes finish first. With
                // the sheet as context object, the call is dropped if the sheet is destroyed
                // before it runs.
                QTimer::singleShot(0, this, [this] {
                    // Cleared before connecting, so a change that arrives during the connection
                    // queues another one.
                    m_connectQueued = false;
                    connectToAccount();
                });
            }));
    }
    // Changes in the model, the store and the translation queue only ask for a redraw; none of
    // them starts a load.
    m_observations.push_back(
        m_model->registrar().observe({}, [this](ObservationKey, ObservationRegistrar::Phase) { scheduleRefresh(); }));
    m_observations.push_back(m_store->objectWillChange().subscribe([this](bool) { scheduleRefresh(); }));
    if (m_environment.translationQueue)
        m_observations.push_back(m_environment.translationQueue->observeWork([this] { scheduleRefresh(); }));
    connectToAccount();
}

VXMetadataFetchSheet::~VXMetadataFetchSheet()
{
    // Nothing may refresh a sheet that is going.
    m_observations.clear();
    // Cancelled after the observers are gone, so whatever this changes in the model no longer
    // reaches the sheet.
    m_model->cancel();
}

// Called once, from the constructor, after the model exists. Texts that depend on state are left
// empty here and filled by refresh(), which also decides what is visible.
void VXMetadataFetchSheet::build()
{
    const MetadataFetchRequest &request = m_model->request();
    const QString fieldTitle = AppStoreMetadataFields::title(request.field);
    setWindowTitle(tr("Import %1").arg(fieldTitle));
    setFixedWidth(560);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(18);

    // The title row and the line under it sit closer than the sheet's other parts.
    auto *heading = new QVBoxLayout;
    heading->setSpacing(5);
    auto *header = new QHBoxLayout;
    header->setSpacing(16);
    auto *title = new QLabel(tr("Import %1").arg(fieldTitle), this);
    title->setObjectName(QStringLiteral("metadata.fetch.title"));
    QFont titleFont = TextStyles::font(TextStyles::Style::title2, title->font());
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    header->addWidget(title, 0, Qt::AlignTop);
    header->addStretch();
    auto *close = new QPushButton(this);
    close->setObjectName(QStringLiteral("metadata.fetch.close"));
    close->setFlat(true);
    close->setIcon(SymbolIcon::icon(QStringLiteral("xmark.circle.fill"), palette().color(QPalette::PlaceholderText)));
    close->setIconSize(QSize(22, 22));
    close->setFixedSize(28, 28);
    close->setToolTip(tr("Close"));
    close->setAccessibleName(tr("Close"));
    // Rejecting hides the dialog, and hideEvent() then cancels a running load.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    heading->addLayout(header);
    m_subtitle = secondaryLabel({}, this);
    m_subtitle->setObjectName(QStringLiteral("metadata.fetch.subtitle"));
    // The line contains the request's language label; as plain text, a character such as < in it
    // is not read as markup.
    m_subtitle->setTextFormat(Qt::PlainText);
    heading->addWidget(m_subtitle);
    column->addLayout(heading);

    // Page 0 is the connect prompt and page 1 the form. refresh() selects them by index, so the
    // order of the two addWidget() calls must stay.
    m_selection = new QStackedWidget(this);
    // The platform's unavailable-content placeholder: a large symbol, a title, a line and one action.
    auto *connectPrompt = new QWidget(m_selection);
    connectPrompt->setObjectName(QStringLiteral("metadata.fetch.connectPrompt"));
    auto *promptLayout = new QVBoxLayout(connectPrompt);
    promptLayout->setSpacing(8);
    auto *promptSymbol = new QLabel(connectPrompt);
    promptSymbol->setObjectName(QStringLiteral("metadata.fetch.connectSymbol"));
    promptSymbol->setPixmap(
        SymbolIcon::icon(QStringLiteral("storefront"), palette().color(QPalette::PlaceholderText)).pixmap(40, 40));
    promptLayout->addWidget(promptSymbol, 0, Qt::AlignHCenter);
    auto *promptTitle = new QLabel(tr("Connect App Store Connect"), connectPrompt);
    QFont promptFont = TextStyles::font(TextStyles::Style::title2, promptTitle->font());
    promptFont.setWeight(QFont::Bold);
    promptTitle->setFont(promptFont);
    promptLayout->addWidget(promptTitle, 0, Qt::AlignHCenter);
    promptLayout->addWidget(
        secondaryLabel(tr("Add your API credentials in Integrations to import metadata."), connectPrompt), 0,
        Qt::AlignHCenter);
    auto *openIntegrations = new QPushButton(tr("Open Integrations"), connectPrompt);
    openIntegrations->setObjectName(QStringLiteral("metadata.fetch.openIntegrations"));
    connect(openIntegrations, &QPushButton::clicked, this, [this] {
        // The callback is optional; without it the button does nothing.
        if (m_environment.openIntegrations)
            m_environment.openIntegrations();
    });
    promptLayout->addWidget(openIntegrations, 0, Qt::AlignHCenter);
    m_selection->addWidget(connectPrompt);

    auto *form = new QWidget(m_selection);
    auto *formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(0, 0, 0, 0);
    auto *grid = new QFormLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    m_apps = new QComboBox(form);
    m_apps->setObjectName(QStringLiteral("metadata.fetch.app"));
    m_platforms = new QComboBox(form);
    m_platforms->setObjectName(QStringLiteral("metadata.fetch.platform"));
    // The tag, not the translated label, goes to the model and is what refresh() searches for. A
    // platform added here also has to be added to the list in connectToAccount(), or it would fall
    // back to IOS there.
    for (const auto &[label, tag] : { std::pair { tr("iOS / iPadOS / watchOS"), QStringLiteral("IOS") },
             std::pair { tr("macOS"), QStringLiteral("MAC_OS") }, std::pair { tr("tvOS"), QStringLiteral("TV_OS") },
             std::pair { tr("visionOS"), QStringLiteral("VISION_OS") } })
        m_platforms->addItem(label, tag);
    m_versions = new QComboBox(form);
    m_versions->setObjectName(QStringLiteral("metadata.fetch.version"));
    // A request without a language is shown under its source language.
    const QString code = request.language.value_or(request.sourceLanguage);
    const auto locale = LanguageRegistry::appStoreLocale(LanguageRegistry::normalize(code));
    m_language = secondaryLabel(
        request.languageLabel + QStringLiteral(" (") + locale.value_or(request.sourceLanguage) + QLatin1Char(')'),
        form);
    grid->addRow(tr("App"), m_apps);
    grid->addRow(tr("Platform"), m_platforms);
    grid->addRow(tr("Version"), m_versions);
    grid->addRow(tr("Language"), m_language);
    formColumn->addLayout(grid);

    m_loading = new QWidget(form);
    m_loading->setObjectName(QStringLiteral("metadata.fetch.loading"));
    m_loading->setMinimumHeight(160);
    auto *loading = new QVBoxLayout(m_loading);
    loading->addStretch();
    auto *spinner = new QProgressBar(m_loading);
    // An empty range makes the bar indeterminate, as the progress of the load is not known.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(120, 6);
    loading->addWidget(spinner, 0, Qt::AlignHCenter);
    auto *loadingText = secondaryLabel(tr("Loading preview from App Store Connect…"), m_loading);
    loadingText->setAlignment(Qt::AlignCenter);
    loading->addWidget(loadingText);
    loading->addStretch();
    m_emptyState = secondaryLabel({}, form);
    m_emptyState->setObjectName(QStringLiteral("metadata.fetch.emptyState"));
    m_emptyState->setAlignment(Qt::AlignCenter);
    m_emptyState->setMinimumHeight(120);
    formColumn->addWidget(m_loading);
    formColumn->addWidget(m_emptyState);

    // Holds the fetched text and, below it, the local text. The lower block stays hidden until the
    // local text has changed since it was last reviewed.
    m_comparison = new QWidget(form);
    auto *comparison = new QVBoxLayout(m_comparison);
    comparison->setContentsMargins(0, 0, 0, 0);
    comparison->setSpacing(8);
    comparison->addWidget(headlineLabel(tr("App Store Connect Preview"), m_comparison));
    m_previewText = new QPlainTextEdit(m_comparison);
    m_previewText->setObjectName(QStringLiteral("metadata.fetch.preview"));
    m_previewText->setReadOnly(true);
    m_previewText->setFixedHeight(180);
    comparison->addWidget(m_previewText);
    // An empty preview is a valid result, unlike no preview at all: this note then takes the place
    // of the text box, and the apply button offers to clear the field.
    m_previewEmpty = secondaryLabel(
        tr("This field is empty in App Store Connect. Applying it will clear the local text."), m_comparison);
    comparison->addWidget(m_previewEmpty);
    m_upToDate = new SymbolLabel(QStringLiteral("checkmark.circle"), tr("Already up to date"), m_comparison);
    m_upToDate->setObjectName(QStringLiteral("metadata.fetch.upToDate"));
    m_upToDate->setSecondary(true);
    comparison->addWidget(m_upToDate);
    m_localBlock = new QWidget(m_comparison);
    auto *local = new QVBoxLayout(m_localBlock);
    local->setContentsMargins(0, 0, 0, 0);
    local->setSpacing(8);
    local->addWidget(headlineLabel(tr("Current Local Text"), m_localBlock));
    m_localText = new QPlainTextEdit(m_localBlock);
    m_localText->setReadOnly(true);
    m_localText->setFixedHeight(80);
    local->addWidget(m_localText);
    m_localChanged = secondaryLabel(tr("The local text changed. Review it before replacing it."), m_localBlock);
    local->addWidget(m_localChanged);
    comparison->addWidget(m_localBlock);
    formColumn->addWidget(m_comparison);
    m_selection->addWidget(form);
    column->addWidget(m_selection);

    m_errorRow = new QWidget(this);
    auto *errorRow = new QHBoxLayout(m_errorRow);
    errorRow->setContentsMargins(0, 0, 0, 0);
    m_error = new QLabel(m_errorRow);
    // Error messages are shown literally, and they can be selected so that the user can copy them.
    m_error->setTextFormat(Qt::PlainText);
    m_error->setObjectName(QStringLiteral("metadata.fetch.error"));
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_error->setStyleSheet(QStringLiteral("color: rgb(255,59,48);"));
    TextStyles::apply(m_error, TextStyles::Style::callout);
    errorRow->addWidget(m_error, 1);
    auto *tryAgain = new QPushButton(tr("Try Again"), m_errorRow);
    tryAgain->setObjectName(QStringLiteral("metadata.fetch.retry"));
    connect(tryAgain, &QPushButton::clicked, this, &VXMetadataFetchSheet::retry);
    errorRow->addWidget(tryAgain);
    column->addWidget(m_errorRow);
    m_busyNote = noteLabel(MetadataFetchModel::translationBusyMessage, this);
    m_busyNote->setObjectName(QStringLiteral("metadata.fetch.busyNote"));
    column->addWidget(m_busyNote);
    m_undoNote = noteLabel(tr("Return to the document and try again to enable undoable replacement."), this);
    m_undoNote->setObjectName(QStringLiteral("metadata.fetch.undoNote"));
    column->addWidget(m_undoNote);
    column->addWidget(Divider::horizontal(this, QStringLiteral("metadata.fetch.divider")));

    m_apply = new QPushButton(this);
    m_apply->setObjectName(QStringLiteral("metadata.fetch.apply"));
    m_apply->setDefault(true);
    m_apply->setMinimumHeight(24);
    InkButtonStyle::apply(m_apply, InkButtonStyle::ControlSize::Large);
    connect(m_apply, &QPushButton::clicked, this, &VXMetadataFetchSheet::apply);
    column->addWidget(m_apply);

    // activated is emitted for a choice by the user, not for changes made in code, so refresh()
    // can refill the boxes without starting loads.
    connect(m_apps, &QComboBox::activated, this, [this](int index) {
        m_model->setAppID(m_apps->itemData(index).toString());
        // The versions belong to the app chosen before, so the list and the selected id are
        // emptied before the new load.
        m_model->setVersions({});
        m_model->setVersionID({});
        m_model->run(MetadataFetchModel::loadVersions());
    });
    connect(m_platforms, &QComboBox::activated, this, [this](int index) {
        m_model->setPlatform(m_platforms->itemData(index).toString());
        // The app stays selected, but its versions differ by platform and have to be loaded again.
        m_model->setVersions({});
        m_model->setVersionID({});
        m_model->run(MetadataFetchModel::loadVersions());
    });
    connect(m_versions, &QComboBox::activated, this, [this](int index) {
        // The app and the version list remain valid; only the preview is fetched again.
        m_model->setVersionID(m_versions->itemData(index).toString());
        m_model->run(MetadataFetchModel::loadPreview());
    });
}

// Missing settings count as missing credentials. Without an active account the settings are asked
// about an empty id.
bool VXMetadataFetchSheet::credentialsAvailable() const
{
    const AppASCSettings *asc = m_environment.asc;
    return asc && asc->hasCompleteCredentials(asc->activeAccountID().value_or(QString()));
}

// Replacing needs an undo coordinator and credentials unchanged since the last connection. If the
// sheet connected at revision 4 and the settings move to 5, this is false until connectToAccount()
// has noted 5.
bool VXMetadataFetchSheet::canReplace() const
{
    return m_environment.undoCoordinator && m_connectedRevision && m_environment.asc
        && *m_connectedRevision == m_environment.asc->credentialsRevision();
}

// A request with no language, or a blank one, is never busy, and neither is a sheet without a
// queue.
bool VXMetadataFetchSheet::translationBusy() const
{
    const auto &language = m_model->request().language;
    return language && !language->trimmed().isEmpty() && m_environment.translationQueue
        && m_environment.translationQueue->hasWork(*language);
}

// Compares revision numbers, not texts: the store's current one against the one the model last
// recorded as reviewed.
bool VXMetadataFetchSheet::localTextChanged() const
{
    const auto &request = m_model->request();
    return m_model->reviewedRevision() != m_store->revision(request.field, request.language);
}

// Both sides are brought to the same Unicode form first, so an é stored as one character equals an
// e followed by a combining accent. An empty preview equals an empty local text, while a missing
// preview is never up to date.
bool VXMetadataFetchSheet::isUpToDate() const
{
    const auto &preview = m_model->preview();
    return preview
        && preview->normalized(QString::NormalizationForm_C)
        == m_model->localText(*m_store).normalized(QString::NormalizationForm_C);
}

// The title has to match what apply() will do. The changed local text is tested first because a
// press then only reviews it, whatever the preview holds.
QString VXMetadataFetchSheet::applyTitle() const
{
    const QString fieldTitle = AppStoreMetadataFields::title(m_model->request().field);
    if (localTextChanged())
        return tr("Review Current Text");
    if (m_model->preview() && m_model->preview()->isEmpty())
        return tr("Clear %1").arg(fieldTitle);
    return tr("Import %1").arg(fieldTitle);
}

// The tests follow the order of the choices, so the message names the earliest one still open.
// With apps loaded but none chosen the version list is empty too, yet the user is asked to choose
// an app.
QString VXMetadataFetchSheet::emptyStateMessage() const
{
    if (m_model->apps().empty())
        return tr("No apps are available to this API key. Check its app access in App Store Connect.");
    if (m_model->appID().isEmpty())
        return tr("Choose an app to import its metadata.");
    if (m_model->versions().empty())
        return tr("This app has no versions for the selected platform.");
    return tr("No live version is available. Choose a version to preview its metadata.");
}

// Starts over for the current account: on opening, after a change of credentials or accounts, and
// on a retry with no app chosen. A load begun for the previous account is cancelled before
// anything is reset.
void VXMetadataFetchSheet::connectToAccount()
{
    m_model->cancel();
    AppASCSettings *asc = m_environment.asc;
    // Noted even when the credentials turn out to be incomplete; canReplace() compares against
    // this value.
    m_connectedRevision = asc ? std::optional(asc->credentialsRevision()) : std::nullopt;
    // The refresh switches to the connect prompt. Completing the credentials later leads back here
    // through the settings observer.
    if (!credentialsAvailable()) {
        scheduleRefresh();
        return;
    }
    // The platform of the last fetch wins over the stored default, and IOS is used when neither is
    // set.
    QString platform = UserDefaults::standard().stringValue(QStringLiteral("asc.default.platform"));
    if (platform.isEmpty())
        platform = QStringLiteral("IOS");
    // The settings pointer is not null from here on, because credentialsAvailable() is false
    // without it.
    const QString bundleID = asc->defaultBundleID();
    // Apps, versions and selections of the previous account must not be offered under the new one.
    m_model->setApps({});
    m_model->setVersions({});
    m_model->setAppID({});
    m_model->setVersionID({});
    std::optional<AppStoreMetadataStore::FetchSource> source = m_store->fetchSource();
    // A source remembered under other credentials may name an app this account cannot reach, so it
    // is dropped here and in the store.
    if (source && source->credentialsRevision != asc->credentialsRevision()) {
        source.reset();
        m_store->setFetchSource(std::nullopt);
    }
    if (source)
        platform = source->platform;
    static const QStringList kept { QStringLiteral("MAC_OS"), QStringLiteral("TV_OS"), QStringLiteral("VISION_OS") };
    // Anything not listed becomes IOS, including an unknown stored value, so the platform box has
    // a row for whatever is set here.
    m_model->setPlatform(kept.contains(platform) ? platform : QStringLiteral("IOS"));
    m_model->run(MetadataFetchModel::loadApps(source, bundleID));
}

// Resumes at the earliest step that lacks a choice: no app reconnects from the start, an app
// without a version reloads the versions, and with both chosen only the preview is fetched again.
void VXMetadataFetchSheet::retry()
{
    if (m_model->appID().isEmpty()) {
        connectToAccount();
    } else if (!m_model->versionID().isEmpty()) {
        m_model->run(MetadataFetchModel::loadPreview());
    } else {
        m_model->setVersions({});
        m_model->setVersionID({});
        m_model->run(MetadataFetchModel::loadVersions());
    }
}

void VXMetadataFetchSheet::apply()
{
    // Checked again at the press, since the credentials may have changed after the last refresh
    // enabled the button.
    if (!canReplace() || !credentialsAvailable())
        return;
    // Text edited since the last review is not overwritten by this press: the model takes up the
    // current text for review, and replacing it needs another press.
    if (localTextChanged()) {
        m_model->reviewCurrentText(*m_store);
        return;
    }
    // The sheet closes only when the model reports success; otherwise it stays open. The
    // translation state and the revision are read at this moment, not taken from the last refresh.
    if (m_model->apply(
            *m_store, m_environment.undoCoordinator, translationBusy(), m_environment.asc->credentialsRevision()))
        accept();
}

// Runs for accepting, rejecting and any other way of hiding the sheet, so loads do not continue
// behind a closed dialog.
void VXMetadataFetchSheet::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    m_model->cancel();
}

void VXMetadataFetchSheet::scheduleRefresh()
{
    m_queuedRefresh.request();
}

// Sets the widgets from the state of the model, store, settings and queue without starting a load,
// so it can run at any time and any number of times.
void VXMetadataFetchSheet::refresh()
{
    const MetadataFetchRequest &request = m_model->request();
    const QString fieldTitle = AppStoreMetadataFields::title(request.field);
    const QString local = m_model->localText(*m_store);
    // With no local text there is nothing to lose, so the line speaks of a replacement only when
    // there is some.
    m_subtitle->setText(local.isEmpty()
            ? tr("Only this field in %1 will change.").arg(request.languageLabel)
            : tr("Importing will replace %1 in %2.").arg(fieldTitle, request.languageLabel));
    const bool credentials = credentialsAvailable();
    m_selection->setCurrentIndex(credentials ? 1 : 0);

    m_filling = true;
    // Clearing loses the selected row, so the selection is found again from the id held by the
    // model.
    m_apps->clear();
    m_apps->addItem(tr("Select App"), QString());
    for (const auto &app : m_model->apps())
        m_apps->addItem(app.name + QStringLiteral(" (") + app.bundleId + QLatin1Char(')'), app.id);
    // findData() returns -1 for an id that is not in the list; max() turns that into row 0, the
    // Select App row.
    m_apps->setCurrentIndex(std::max(0, m_apps->findData(m_model->appID())));
    m_apps->setEnabled(!m_model->apps().empty());
    // The platform rows are fixed, so only the selection is set, without a refill.
    m_platforms->setCurrentIndex(std::max(0, m_platforms->findData(m_model->platform())));
    m_platforms->setEnabled(!m_model->apps().empty());
    m_versions->clear();
    m_versions->addItem(tr("Select Version"), QString());
    for (const auto &version : m_model->versions())
        m_versions->addItem(
            version.versionString + QStringLiteral(" · ") + metadataVersionStatusTitle(version), version.id);
    // After a change of app or platform the version id is empty, which matches the empty data of
    // row 0.
    m_versions->setCurrentIndex(std::max(0, m_versions->findData(m_model->versionID())));
    m_versions->setEnabled(!m_model->versions().empty());
    m_filling = false;

    const auto &preview = m_model->preview();
    const bool loading = m_model->isLoading();
    m_loading->setVisible(loading);
    // Of the spinner, this message and the comparison, at most one shows. An error suppresses the
    // message as well, because the error row already explains the missing preview.
    m_emptyState->setVisible(!loading && !preview && !m_model->error());
    m_emptyState->setText(emptyStateMessage());
    m_comparison->setVisible(!loading && preview.has_value());
    // Without a preview the old text can stay in the box, as the whole comparison is hidden.
    if (preview) {
        m_previewText->setVisible(!preview->isEmpty());
        // Setting the text resets the scroll position and selection, so a refresh for another
        // reason must leave an unchanged preview alone.
        if (m_previewText->toPlainText() != *preview)
            m_previewText->setPlainText(*preview);
        m_previewEmpty->setVisible(preview->isEmpty());
    }
    m_upToDate->setVisible(isUpToDate());
    const bool changed = localTextChanged();
    // Once the change has been reviewed, the model's flag keeps the block visible so the user can
    // still read the text about to be replaced.
    m_localBlock->setVisible(changed || m_model->showingUpdatedText());
    m_localText->setPlainText(local.isEmpty() ? tr("Empty") : local);
    m_localChanged->setVisible(changed);

    m_errorRow->setVisible(m_model->error().has_value());
    m_error->setText(m_model->error().value_or(QString()));
    const bool busy = translationBusy();
    m_busyNote->setVisible(busy);
    const bool replaceable = canReplace();
    m_undoNote->setVisible(!replaceable);
    m_apply->setText(applyTitle());
    // Changed local text alone does not disable the button, since the press is then needed to
    // review it. A preview equal to the local text does, as there is nothing to import.
    m_apply->setEnabled(!loading && preview && !busy && !isUpToDate() && credentials && replaceable);
}
