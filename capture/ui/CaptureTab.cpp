/*
 * Builds and drives a settings tab that turns a capture tool on or off, records where the
 * developer folder and Xcode are, and shows the result of a setup check. build creates the widgets
 * once; refresh copies the members and the diagnostics state into them, so handlers change state
 * first and call refresh last. Showing the tab restores the saved locations and starts a check
 * through restartCheckTask, which skips a repeat of the same configuration. After the check a
 * one-second tick keeps the support report current. Hiding the tab ends the tick and makes late
 * callbacks of the old run do nothing.
 */
#include "capture/ui/CaptureTab.h"

#include "canvas/CaptureAutoAttachment.h"
#include "capture/AutoStartupManager.h"
#include "capture/PropertyList.h"
#include "capture/SecurityManager.h"
#include "capture/SharedCaptureWidgetWindowManager.h"
#include "platform/ProductLinks.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "ui/GroupedForm.h"
#include "ui/LineLimitedLabel.h"
#include "ui/SymbolIcon.h"
#include "ui/TextStyles.h"
#include "ui/illustrations/CaptureIllustration.h"
#include "ui/illustrations/IllustrationView.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Blocks until the dialog closes and returns none on cancel, which selectDeveloperFolder takes as
// no change.
std::optional<QString> captureTabPickFolder(QWidget *parent, const QString &start)
{
    QFileDialog dialog(parent, QObject::tr("Select Developer Folder"), start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // Adds hidden entries to the filter already set. On macOS the Library folder in the home
    // directory is hidden, and the default developer folder lies inside it.
    dialog.setFilter(dialog.filter() | QDir::Hidden);
    dialog.setLabelText(QFileDialog::Accept, QObject::tr("Select"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

std::optional<QString> captureTabPickXcode(QWidget *parent, const QString &start)
{
    // An application bundle is a folder here as everywhere else.
    QFileDialog dialog(parent, QObject::tr("Select Xcode.app"), start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setFilter(dialog.filter() | QDir::Hidden);
    dialog.setLabelText(QFileDialog::Accept, QObject::tr("Select"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

// Qt makes push buttons inside a dialog auto-default, so Return could press one. With that off,
// Return pressed elsewhere in the dialog does not trigger a button of this tab.
QPushButton *captureTabButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Supplies the real dialogs, the desktop's URL opener and the main-thread scheduler. The empty
// diagnostics environment gets its scheduler from the other constructor.
CaptureTab::CaptureTab(QWidget *parent)
    : CaptureTab({ captureTabPickFolder, captureTabPickXcode, [](const QUrl &url) { QDesktopServices::openUrl(url); } },
        Scheduler::mainThread(), {}, parent)
{
}

CaptureTab::CaptureTab(Desktop desktop, std::shared_ptr<Scheduler> scheduler,
    CaptureToolDiagnostics::Environment diagnostics, QWidget *parent)
    : QWidget(parent)
    , m_desktop(std::move(desktop))
    , m_scheduler(std::move(scheduler))
    , m_enabled(CaptureAutoAttachment::isEnabled())
{
    // A scheduler the caller put into the environment is kept. The fallback is the member, because
    // the parameter was moved from in the initialiser list.
    if (!diagnostics.scheduler)
        diagnostics.scheduler = m_scheduler;
    m_diagnostics = std::make_unique<CaptureToolDiagnostics>(std::move(diagnostics));
    // Reacts to DidSet, when the new value is in place, so that refresh does not draw the state
    // about to be replaced.
    m_diagnosticsObservation = m_diagnostics->observation().observe({}, [this](ObservationKey, auto phase) {
        if (phase == ObservationRegistrar::Phase::DidSet)
            refresh();
    });
    // build has to come first, as refresh returns without effect while there is no switch. The
    // saved locations are not read here; that waits for showEvent.
    build();
    refresh();
}

CaptureTab::~CaptureTab() = default;

bool CaptureTab::systemCanCapture()
{
    return AutoStartupManager::shared().canCapture();
}

// The text depends on which location is missing and on whether the tool is switched on. With Xcode
// missing, an enabled tool is said to be unable to run, while a disabled one gets the step that
// allows turning it on. None hides the line under the switch's title.
std::optional<QString> CaptureTab::captureToolRequirementMessage() const
{
    // Where nothing can capture, no location would change that: the notice above says so.
    if ((m_developer && m_xcode) || !systemCanCapture())
        return std::nullopt;
    if (!m_developer && !m_xcode)
        return m_enabled ? tr("The Capture Tool cannot run until you select your Developer folder and Xcode.app.")
                         : tr("Select your Developer folder and Xcode.app to turn on the Capture Tool.");
    if (!m_developer)
        return m_enabled ? tr("The Capture Tool cannot run until you select your Developer folder.")
                         : tr("Select your Developer folder to turn on the Capture Tool.");
    return m_enabled ? tr("The Capture Tool cannot run until you select Xcode.app.")
                     : tr("Select Xcode.app to turn on the Capture Tool.");
}

// Everything that decides whether a check has to run again, compared as a whole by
// restartCheckTask. The paths make a changed location count as new; the revision does the same for
// a repeat with equal paths.
CaptureTab::CheckConfiguration CaptureTab::checkConfiguration() const
{
    return { m_enabled, m_developer, m_xcode, m_checkRevision };
}

// None when the property list cannot be read or its top level is not a dictionary; refresh then
// shows the file name of the chosen path.
std::optional<QString> CaptureTab::xcodeVersionText(const QString &xcodePath)
{
    const auto info = PropertyList::readFile(QDir(xcodePath).filePath(QStringLiteral("Contents/Info.plist")));
    if (!info || info->metaType() != QMetaType::fromType<QVariantMap>())
        return std::nullopt;
    const QVariantMap map = info->toMap();
    const QVariant name = map.value(QStringLiteral("CFBundleName"));
    const QVariant version = map.value(QStringLiteral("CFBundleShortVersionString"));
    // Without a version string the bundle's file name stands in. cleanPath drops a trailing slash
    // first: fileName of "/Applications/Xcode.app/" would be empty, while the cleaned path gives
    // "Xcode.app".
    if (version.metaType() != QMetaType::fromType<QString>())
        return QFileInfo(QDir::cleanPath(xcodePath)).fileName();
    const QString shownName
        = name.metaType() == QMetaType::fromType<QString>() ? name.toString() : QStringLiteral("Xcode");
    return shownName + QLatin1Char(' ') + version.toString();
}

// Called once, from the constructor. Texts set here and not in refresh stay as they are for the
// life of the tab; the members assigned here are the ones refresh needs.
void CaptureTab::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *introRow = new QHBoxLayout;
    introRow->setSpacing(14);
    auto *pictureColumn = new QVBoxLayout;
    pictureColumn->setContentsMargins(0, 2, 0, 0);
    auto *picture = new IllustrationView(std::make_unique<CaptureIllustration>(), QSize(56, 56), this);
    picture->setObjectName(QStringLiteral("capture.illustration"));
    pictureColumn->addWidget(picture);
    pictureColumn->addStretch();
    introRow->addLayout(pictureColumn);
    auto *introTexts = new QVBoxLayout;
    introTexts->setSpacing(8);
    // Asked once for the intro, which refresh does not touch. refresh asks again for the switch
    // and the sections.
    const bool capable = systemCanCapture();
    // Where nothing can capture, that is what the tab says, once, in place of the promise.
    auto *intro
        = new QLabel(capable ? tr("Quickly capture screenshots directly from Xcode Device Hub and iOS Simulators.")
                             : platformNotice(),
            this);
    intro->setObjectName(capable ? QStringLiteral("capture.intro") : QStringLiteral("capture.platformNotice"));
    intro->setWordWrap(true);
    intro->setForegroundRole(QPalette::PlaceholderText);
    introTexts->addWidget(intro);
    if (const auto guide = learnMoreUrl()) {
        auto *learnMore = new QLabel(this);
        learnMore->setObjectName(QStringLiteral("capture.learnMore"));
        learnMore->setTextFormat(Qt::RichText);
        // Both placeholders are filled in one call, so a percent sequence such as %2F in the
        // address is not mistaken for a placeholder. The escaping keeps an ampersand or a quote
        // from breaking the attribute.
        learnMore->setText(
            QStringLiteral("<a href=\"%1\">%2</a>").arg(guide->toString().toHtmlEscaped(), tr("Learn more")));
        // QLabel reports a clicked link instead of opening it unless told otherwise, so the
        // opening goes through m_desktop. With no opener set, a click does nothing.
        connect(learnMore, &QLabel::linkActivated, this, [this](const QString &link) {
            if (m_desktop.openUrl)
                m_desktop.openUrl(QUrl(link));
        });
        introTexts->addWidget(learnMore);
    }
    introTexts->addStretch();
    introRow->addLayout(introTexts, 1);
    layout->addLayout(introRow);

    auto *enableRow = new QHBoxLayout;
    auto *enableText = new QVBoxLayout;
    enableText->setSpacing(4);
    m_enableTitle = new QLabel(tr("Enable Capture Tool"), this);
    m_enableTitle->setObjectName(QStringLiteral("capture.enable.title"));
    enableText->addWidget(m_enableTitle);
    m_requirement = new QLabel(this);
    m_requirement->setObjectName(QStringLiteral("capture.requirement"));
    m_requirement->setWordWrap(true);
    enableText->addWidget(m_requirement);
    enableRow->addLayout(enableText, 1);
    m_enableSwitch = new QCheckBox(this);
    m_enableSwitch->setAccessibleName(tr("Enable Capture Tool"));
    // toggled also fires when code changes the box. The comparison keeps a change that only
    // matches the current state from storing the setting and restarting things again.
    connect(m_enableSwitch, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_enabled)
            setCaptureToolEnabled(on);
    });
    enableRow->addWidget(m_enableSwitch);
    layout->addLayout(enableRow);

    m_checkSection = new QWidget(this);
    auto *check = new QVBoxLayout(m_checkSection);
    check->setContentsMargins(0, 0, 0, 0);
    check->setSpacing(8);
    auto *statusLine = new QHBoxLayout;
    statusLine->setSpacing(8);
    m_checking = new QProgressBar(m_checkSection);
    m_checking->setObjectName(QStringLiteral("capture.check.progress"));
    // Equal bounds make the bar indeterminate: it shows activity without a share of work done.
    m_checking->setRange(0, 0);
    m_checking->setFixedSize(16, 8);
    m_checking->setTextVisible(false);
    m_statusGlyph = new QLabel(m_checkSection);
    m_statusGlyph->setObjectName(QStringLiteral("capture.check.glyph"));
    m_status = new QLabel(m_checkSection);
    m_status->setObjectName(QStringLiteral("capture.check.status"));
    QFont medium = m_status->font();
    medium.setWeight(QFont::Medium);
    m_status->setFont(medium);
    statusLine->addWidget(m_checking, 0, Qt::AlignVCenter);
    statusLine->addWidget(m_statusGlyph, 0, Qt::AlignVCenter);
    statusLine->addWidget(m_status, 1, Qt::AlignVCenter);
    // Four lines at most, the last shortened with "…"; the whole text stays in the copied details.
    m_message = new LineLimitedLabel(4, Qt::ElideRight, m_checkSection);
    m_message->setObjectName(QStringLiteral("capture.check.message"));
    // Plain text shows a character such as < as it is instead of reading it as markup.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_message->setForegroundRole(QPalette::PlaceholderText);
    TextStyles::apply(m_message, TextStyles::Style::callout);
    // Measured after the style is applied, since the style can change the font. A line spacing of
    // 16 pixels gives a limit of 64.
    m_message->setMaximumHeight(4 * m_message->fontMetrics().lineSpacing());
    check->addLayout(statusLine);
    check->addWidget(m_message);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_checkAgain = captureTabButton(tr("Check Again"), m_checkSection);
    m_copyDetails = captureTabButton(tr("Copy Details"), m_checkSection);
    connect(m_checkAgain, &QPushButton::clicked, this, &CaptureTab::checkAgain);
    connect(m_copyDetails, &QPushButton::clicked, this, &CaptureTab::copyDetails);
    buttons->addWidget(m_checkAgain);
    buttons->addWidget(m_copyDetails);
    buttons->addStretch();
    check->addLayout(buttons);
    layout->addWidget(m_checkSection);

    // Only a system with Xcode's tools gets the locations they live in.
    m_locations = new QWidget(this);
    m_locations->setObjectName(QStringLiteral("capture.locations"));
    auto *locations = new QVBoxLayout(m_locations);
    locations->setContentsMargins(0, 0, 0, 0);
    // Builds one location row and writes its widgets into the pointers passed by reference, which
    // are members, so refresh can reach them later. The name becomes part of the object names:
    // "xcode" gives "capture.xcode.glyph" and "capture.xcode.detail".
    auto locationRow
        = [&](const QString &name, const QString &title, QLabel *&glyph, LineLimitedLabel *&detail,
              QPushButton *&select, QPushButton *&clear, const QString &selectText, auto onSelect, auto onClear) {
              auto *row = new QHBoxLayout;
              row->setSpacing(12);
              glyph = new QLabel(this);
              glyph->setObjectName(QStringLiteral("capture.%1.glyph").arg(name));
              glyph->setFixedWidth(20);
              glyph->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
              row->addWidget(glyph, 0, Qt::AlignTop);
              auto *texts = new QVBoxLayout;
              texts->setSpacing(4);
              texts->addWidget(new QLabel(title, this));
              // A path the user picked, or a version a program printed: one line, shortened in the middle.
              detail = new LineLimitedLabel(1, Qt::ElideMiddle, this);
              detail->setObjectName(QStringLiteral("capture.%1.detail").arg(name));
              TextStyles::apply(detail, TextStyles::Style::callout);
              detail->setForegroundRole(QPalette::PlaceholderText);
              texts->addWidget(detail);
              row->addLayout(texts, 1);
              // Tops up the gap before the buttons to 12. With the row's spacing already 12 this
              // adds 0.
              row->addSpacing(12 - row->spacing());
              auto *buttons = new QHBoxLayout;
              buttons->setSpacing(8);
              select = captureTabButton(selectText, this);
              clear = captureTabButton(tr("Clear"), this);
              connect(select, &QPushButton::clicked, this, onSelect);
              connect(clear, &QPushButton::clicked, this, onClear);
              buttons->addWidget(select);
              buttons->addWidget(clear);
              row->addLayout(buttons);
              locations->addLayout(row);
          };
    locationRow(QStringLiteral("developer"), tr("Developer Folder"), m_developerGlyph, m_developerDetail,
        m_developerSelect, m_developerClear, tr("Select Folder…"), &CaptureTab::selectDeveloperFolder,
        &CaptureTab::clearDeveloperFolder);
    locationRow(QStringLiteral("xcode"), tr("Xcode Application"), m_xcodeGlyph, m_xcodeDetail, m_xcodeSelect,
        m_xcodeClear, tr("Select Xcode.app…"), &CaptureTab::selectXcodeApp, &CaptureTab::clearXcodeApp);
    auto *footer = GroupedForm::secondaryLabel(
        tr("Select these locations to give Glimmet access to Xcode and your simulators. To show the Capture Tool, "
           "open a Glimmet project, start a simulated device, and focus Simulator or Device Hub."),
        m_locations, 0.85);
    footer->setObjectName(QStringLiteral("capture.footer"));
    locations->addWidget(footer);
    layout->addWidget(m_locations);

    layout->addStretch();
}

QString CaptureTab::platformNotice()
{
    return tr("Capturing from the iOS Simulator needs macOS, where Xcode and the Simulator run, so this system cannot "
              "capture from it. Screenshots come in by drag and drop, the linked screenshots folder or the agent "
              "tools.");
}

// Appends the guide's path to the documentation link: "/docs" and "/docs/" both become
// "/docs/capture/capturing-from-xcode/". A query in the link is replaced and a fragment dropped.
// None when there is no documentation link, and build then leaves the label out.
std::optional<QUrl> CaptureTab::learnMoreUrl()
{
    auto site = ProductLinks::shipped().url(ProductLinks::Link::Documentation);
    if (!site)
        return std::nullopt;
    QString path = site->path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    site->setPath(path + QStringLiteral("capture/capturing-from-xcode/"));
    site->setQuery(QStringLiteral("utm_source=macapp"));
    site->setFragment(QString());
    return site;
}

// None during a check and before the first result; refresh then hides the glyph label.
std::optional<CaptureTab::StatusGlyph> CaptureTab::statusGlyph() const
{
    if (m_diagnostics->isChecking())
        return std::nullopt;
    const auto &health = m_diagnostics->health();
    if (!health)
        return std::nullopt;
    switch (health->statusMessage().first) {
    case CaptureToolHealth::Status::ready:
        return StatusGlyph { QStringLiteral("checkmark.circle.fill"), QColor(0x34, 0xc7, 0x59) };
    case CaptureToolHealth::Status::waiting:
        return StatusGlyph { QStringLiteral("clock"), palette().color(QPalette::PlaceholderText) };
    case CaptureToolHealth::Status::needsAttention:
        return StatusGlyph { QStringLiteral("exclamationmark.triangle.fill"), QColor(0xff, 0x95, 0x00) };
    }
    return std::nullopt;
}

// A running check is tested first, so an earlier "Ready" does not stand beside the moving progress
// bar.
QString CaptureTab::statusText() const
{
    if (m_diagnostics->isChecking())
        return tr("Checking Capture Tool…");
    if (const auto &health = m_diagnostics->health()) {
        switch (health->statusMessage().first) {
        case CaptureToolHealth::Status::ready:
            return tr("Ready");
        case CaptureToolHealth::Status::waiting:
            return tr("Waiting");
        case CaptureToolHealth::Status::needsAttention:
            return tr("Needs attention");
        }
    }
    return tr("Not checked");
}

// Follows the same order as statusText, so the two lines describe the same state. The text comes
// from the second half of the pair whose first half is the status.
QString CaptureTab::messageText() const
{
    if (m_diagnostics->isChecking())
        return {};
    if (const auto &health = m_diagnostics->health())
        return health->statusMessage().second;
    return tr("Choose Check Again to verify the Capture Tool setup.");
}

// Brings the widgets in line with the current state without changing a setting, so it can be
// called repeatedly, also from the diagnostics observer.
void CaptureTab::refresh()
{
    if (!m_enableSwitch)
        return;
    // Without the blocker setChecked would reach the toggled handler. With the setting on but a
    // system that cannot capture, the box is set to off, and the handler would store that as the
    // user's choice.
    const QSignalBlocker block(m_enableSwitch);
    // Where nothing can capture the tool is off, whatever the setting says, and stays off.
    const bool capable = systemCanCapture();
    m_enableSwitch->setChecked(m_enabled && capable);
    // An enabled tool can still be switched off when a location is missing; switching it on needs
    // canEnableCaptureTool.
    m_enableSwitch->setEnabled(capable && (m_enabled || canEnableCaptureTool()));
    // The switch's title is greyed with it: a box that cannot be ticked reads as such.
    m_enableTitle->setEnabled(m_enableSwitch->isEnabled());
    const auto requirement = captureToolRequirementMessage();
    m_requirement->setVisible(requirement.has_value());
    m_requirement->setText(requirement.value_or(QString()));
    m_checkSection->setVisible(m_enabled && capable);
    m_locations->setVisible(capable);
    m_checking->setVisible(m_diagnostics->isChecking());
    const auto glyph = statusGlyph();
    m_statusGlyph->setVisible(glyph.has_value());
    if (glyph)
        m_statusGlyph->setPixmap(SymbolIcon::icon(glyph->symbol, glyph->tint).pixmap(16, 16));
    m_status->setText(statusText());
    m_message->setFullText(messageText());
    m_message->setVisible(!m_diagnostics->isChecking());
    m_checkAgain->setEnabled(!m_diagnostics->isChecking());
    // There is something to copy once no check is running and the details are not empty.
    m_copyDetails->setEnabled(!m_diagnostics->isChecking() && !m_diagnostics->details().isEmpty());
    const auto showDone = [](QLabel *glyph, bool done) {
        const QString symbol = done ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
        glyph->setProperty("symbol", symbol);
        glyph->setPixmap(SymbolIcon::secondaryIcon(symbol).pixmap(16, 16));
        glyph->setAccessibleName(done ? tr("Done") : tr("Not done"));
    };
    showDone(m_developerGlyph, m_developer.has_value());
    showDone(m_xcodeGlyph, m_xcode.has_value());
    m_developerDetail->setFullText(m_developer.value_or(tr("Not selected")));
    m_developerSelect->setText(m_developer ? tr("Change…") : tr("Select Folder…"));
    m_developerClear->setVisible(m_developer.has_value());
    // Takes the most telling text there is: the version, else the file name, else the placeholder.
    // A chosen "/Applications/Xcode.app" without a readable version shows as "Xcode.app".
    m_xcodeDetail->setFullText(m_xcodeVersion ? *m_xcodeVersion
            : m_xcode                         ? QFileInfo(*m_xcode).fileName()
                                              : tr("Not selected"));
    m_xcodeSelect->setText(m_xcode ? tr("Change…") : tr("Select Xcode.app…"));
    m_xcodeClear->setVisible(m_xcode.has_value());
}

// Works out where the dialog opens, then stores the choice and has it checked. A cancelled dialog
// leaves the saved location and the running check alone.
void CaptureTab::selectDeveloperFolder()
{
    QString start;
    if (m_developer) {
        // A saved path that is no longer a folder is replaced by its parent, so the dialog opens
        // near the old place.
        start = QFileInfo(*m_developer).isDir() ? *m_developer : QFileInfo(*m_developer).path();
    } else {
        const QString home = QDir::homePath();
        const QString library = home + QStringLiteral("/Library");
        const QString developer = library + QStringLiteral("/Developer");
        // With nothing saved, the start is the deepest folder that exists: Library/Developer, then
        // Library, then home. In the second case Developer is created before the dialog opens, so
        // that it is there to be picked.
        if (QFileInfo(developer).isDir()) {
            start = developer;
        } else if (QFileInfo(library).isDir()) {
            start = library;
            QDir().mkpath(developer);
        } else {
            start = home;
        }
    }
    // A missing dialog function counts as a cancel.
    const auto chosen = m_desktop.chooseDeveloperFolder ? m_desktop.chooseDeveloperFolder(this, start) : std::nullopt;
    if (!chosen)
        return;
    SecurityManager::shared().saveBookmark(*chosen, SecurityManager::developerFolderBookmarkKey);
    m_developer = chosen;
    // Picking the same folder again leaves the path equal; the new revision is what makes
    // restartCheckTask run. It has to be raised before that call, which reads the members.
    ++m_checkRevision;
    restartCheckTask();
    refresh();
}

// Follows the same steps as selectDeveloperFolder, starting in the applications folder when
// nothing is saved.
void CaptureTab::selectXcodeApp()
{
    QString start = QStringLiteral("/Applications");
    if (m_xcode)
        start = QFileInfo(*m_xcode).isDir() ? *m_xcode : QFileInfo(*m_xcode).path();
    const auto chosen = m_desktop.chooseXcodeApp ? m_desktop.chooseXcodeApp(this, start) : std::nullopt;
    if (!chosen)
        return;
    SecurityManager::shared().saveBookmark(*chosen, SecurityManager::xcodeBookmarkKey);
    m_xcode = chosen;
    // Read once here and kept, so that refresh does not read the property list each time it draws.
    m_xcodeVersion = xcodeVersionText(*chosen);
    ++m_checkRevision;
    restartCheckTask();
    refresh();
}

// Needs no new revision, because dropping the path already changes the configuration that
// restartCheckTask compares.
void CaptureTab::clearDeveloperFolder()
{
    UserDefaults::standard().remove(SecurityManager::developerFolderBookmarkKey);
    m_developer.reset();
    // A tool that could not be enabled in this state is switched off as well, stored setting
    // included. That call restarts and refreshes by itself; the restart below then finds the same
    // configuration and returns.
    if (m_enabled && !canEnableCaptureTool())
        setCaptureToolEnabled(false);
    restartCheckTask();
    refresh();
}

// The version goes with the path, since refresh prefers it and would go on showing the cleared
// application.
void CaptureTab::clearXcodeApp()
{
    UserDefaults::standard().remove(SecurityManager::xcodeBookmarkKey);
    m_xcode.reset();
    m_xcodeVersion.reset();
    if (m_enabled && !canEnableCaptureTool())
        setCaptureToolEnabled(false);
    restartCheckTask();
    refresh();
}

// The one place in this code that stores the setting. m_enabled is set first, because both the
// check configuration and refresh are derived from it.
void CaptureTab::setCaptureToolEnabled(bool enabled)
{
    m_enabled = enabled;
    UserDefaults::standard().setValue(CaptureAutoAttachment::key, enabled);
    if (enabled) {
        AutoStartupManager::shared().start();
    } else {
        // Switching off also closes the open capture widgets and discards the last check result,
        // so that the next time the tool is enabled no old status is shown.
        AutoStartupManager::shared().stop();
        SharedCaptureWidgetWindowManager::shared().closeAllWidgets();
        m_diagnostics->resetCheck();
    }
    restartCheckTask();
    refresh();
}

// Runs on each show, so the tab picks up locations saved or removed since it was last visible. The
// callbacks only store what was resolved; the restart and refresh after them work with the values
// stored by then.
void CaptureTab::restoreBookmarks()
{
    auto &security = SecurityManager::shared();
    security.resolveBookmark(SecurityManager::developerFolderBookmarkKey,
        [this](std::optional<QString> path) { m_developer = std::move(path); });
    security.resolveBookmark(SecurityManager::xcodeBookmarkKey, [this](std::optional<QString> path) {
        m_xcode = std::move(path);
        // Recomputed with the path, so a location that no longer resolves loses its version too.
        m_xcodeVersion = m_xcode ? xcodeVersionText(*m_xcode) : std::nullopt;
    });
    restartCheckTask();
    refresh();
}

// Nothing but the revision differs from the last run, and that is enough for restartCheckTask not
// to skip it.
void CaptureTab::checkAgain()
{
    ++m_checkRevision;
    restartCheckTask();
    refresh();
}

void CaptureTab::copyDetails()
{
    // Brings the report up to date first, so the copied text does not lag behind by the time since
    // the last tick.
    m_diagnostics->refreshSupportReport();
    QApplication::clipboard()->setText(m_diagnostics->details());
}

// Replaces the current run when the configuration has changed. Callers can call it after each
// change of state, since it does nothing for a hidden tab or an unchanged configuration.
void CaptureTab::restartCheckTask()
{
    const CheckConfiguration config = checkConfiguration();
    if (!isVisible() || m_taskConfiguration == config)
        return;
    m_taskConfiguration = config;
    // The number identifies this run. If run 4 is replaced by run 5 while its check is still
    // going, the completion of run 4 finds 4 unequal to 5 and starts no tick.
    const int generation = ++m_taskGeneration;
    m_tick.cancel();
    // Leaves after the old tick has been cancelled and the configuration recorded, so a disabled
    // tool has neither a running tick nor a new check.
    if (!config.enabled || !systemCanCapture())
        return;
    // Started before the check, also when the tool was enabled earlier and not through the switch
    // of this tab.
    AutoStartupManager::shared().start();
    m_diagnostics->runCheck([this, generation] {
        if (generation == m_taskGeneration)
            scheduleSupportReport(generation);
    });
}

// Refreshes the report after a second and then schedules itself again, which goes on until the
// tick is cancelled or the run number changes.
void CaptureTab::scheduleSupportReport(int generation)
{
    // m_tick holds the pending call, so that restartCheckTask and hideEvent can cancel it. The
    // comparison inside covers a call that still arrives for an old run.
    m_tick = m_scheduler->schedule(Clock::fromSeconds(1), [this, generation] {
        if (generation != m_taskGeneration)
            return;
        m_diagnostics->refreshSupportReport();
        scheduleSupportReport(generation);
    });
}

// The base class is called first. Restoring then leads to restartCheckTask, which needs the tab to
// be visible, as it already is when Qt delivers this event.
void CaptureTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    restoreBookmarks();
}

void CaptureTab::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The check runs only while the tab shows.
    ++m_taskGeneration;
    // Forgetting the configuration lets the next show start a check even if nothing has changed;
    // otherwise restartCheckTask would take it for a repeat. The capture tool itself is not
    // stopped here.
    m_taskConfiguration.reset();
    m_tick.cancel();
}
