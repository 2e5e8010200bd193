/*
 * Lays out the agent server's settings page and keeps it in step with the service. The constructor
 * builds every section once; after that refresh() only changes texts and visibility, at each
 * signal that the enabled state or the clients changed. The import folder takes a separate path:
 * choosing or clearing it writes the stored defaults and m_importFolderPath, and
 * refreshImportFolder() shows the result, also after a resize because the path is shortened to
 * fit. Opening links and picking a folder go through the Desktop object, so both can be replaced
 * by the caller.
 */
#include "agent/ui/MCPTab.h"

#include "agent/MCPAgentFiles.h"
#include "agent/MCPFileLogger.h"
#include "agent/MCPService.h"
#include "agent/ui/MCPConnectedClientsList.h"
#include "agent/ui/MCPSettingsLabels.h"
#include "agent/ui/MCPSetupSection.h"
#include "platform/FileLocations.h"
#include "platform/UserDefaults.h"
#include "ui/illustrations/AgentIllustration.h"
#include "ui/illustrations/IllustrationView.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString notConfiguredText = QStringLiteral("Not configured. Agents can't read files from disk.");

// A header, a framed group of rows and a footer, as one section of the form.
QWidget *section(const QString &name, const QString &header, QWidget *content, const QString &footer, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(name);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (!header.isEmpty()) {
        auto *title = new QLabel(header, box);
        QFont font = title->font();
        font.setBold(true);
        title->setFont(font);
        column->addWidget(title);
    }
    auto *frame = new QFrame(box);
    frame->setFrameShape(QFrame::StyledPanel);
    auto *inside = new QVBoxLayout(frame);
    // Adding the content to this layout also moves it into the frame, whatever parent it was
    // created with.
    inside->addWidget(content);
    column->addWidget(frame);
    // An empty footer adds no label, so no stray gap appears; the setup section uses this when it
    // shows its warning.
    if (!footer.isEmpty())
        column->addWidget(MCPSettingsLabels::caption(footer, box));
    return box;
}

QPixmap dot(const QColor &color)
{
    QPixmap pixmap(8, 8);
    // A new pixmap has undefined contents, so the corners around the circle must be cleared first.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, 8, 8));
    return pixmap;
}

} // namespace

MCPTab::MCPTab(MCPService &service, QWidget *parent)
    : MCPTab(service, Desktop {}, Scheduler::mainThread(), parent)
{
}

MCPTab::MCPTab(MCPService &service, Desktop desktop, std::shared_ptr<Scheduler> scheduler, QWidget *parent)
    : QWidget(parent)
    , m_service(service)
    , m_desktop(std::move(desktop))
    , m_allowAgentLaunch(loadAllowAgentLaunch())
{
    // The presence of the key decides, not its text: without it m_importFolderPath stays unset and
    // the page shows the notice. This only loads the value; the labels are filled at the end of
    // the constructor.
    if (const QString shown = UserDefaults::standard().stringValue(MCPAgentFiles::importFolderDisplayKey);
        UserDefaults::standard().contains(MCPAgentFiles::importFolderDisplayKey))
        m_importFolderPath = shown;

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(18);

    // The introduction.
    auto *intro = new QWidget(this);
    auto *introRow = new QHBoxLayout(intro);
    introRow->setContentsMargins(0, 0, 0, 0);
    introRow->setSpacing(14);
    auto agent = std::make_unique<AgentIllustration>();
    // Set before the illustration is handed over, since the pointer is null after the move.
    agent->artboards = 3;
    auto *picture = new IllustrationView(std::move(agent), QSize(56, 56), intro);
    picture->setObjectName(QStringLiteral("mcp.illustration"));
    auto *pictureColumn = new QVBoxLayout;
    pictureColumn->setContentsMargins(0, 2, 0, 0);
    pictureColumn->addWidget(picture);
    pictureColumn->addStretch();
    introRow->addLayout(pictureColumn);
    auto *introTexts = new QVBoxLayout;
    introTexts->setSpacing(8);
    auto *lead
        = new QLabel(QStringLiteral("Let AI agents design, localize, and upload your App Store screenshots."), intro);
    lead->setWordWrap(true);
    lead->setForegroundRole(QPalette::PlaceholderText);
    introTexts->addWidget(lead);
    auto *learnMore = new QLabel(intro);
    learnMore->setObjectName(QStringLiteral("mcp.learnMore"));
    learnMore->setTextFormat(Qt::RichText);
    // Escaping keeps an ampersand or quote in the address from breaking the link's markup.
    learnMore->setText(QStringLiteral("<a href=\"%1\">Learn more</a>").arg(learnMoreUrl().toString().toHtmlEscaped()));
    // The label does not open links by itself, so the click arrives here and goes through
    // m_desktop.
    connect(learnMore, &QLabel::linkActivated, this, [this](const QString &link) { m_desktop.openUrl(QUrl(link)); });
    introTexts->addWidget(learnMore);
    introRow->addLayout(introTexts, 1);
    layout->addWidget(intro);

    // The server.
    auto *server = new QWidget(this);
    auto *serverRows = new QVBoxLayout(server);
    serverRows->setContentsMargins(0, 0, 0, 0);
    auto *statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    m_statusDot = new QLabel(server);
    m_statusText = new QLabel(server);
    m_statusText->setTextFormat(Qt::PlainText);
    m_statusText->setObjectName(QStringLiteral("mcp.status"));
    m_statusText->setForegroundRole(QPalette::PlaceholderText);
    statusRow->addWidget(m_statusDot);
    statusRow->addWidget(m_statusText, 1);
    serverRows->addLayout(statusRow);
    m_enable = new QCheckBox(QStringLiteral("Enable MCP Server"), server);
    m_enable->setObjectName(QStringLiteral("mcp.enableServer"));
    // clicked reports the user's action only. The setChecked() in refresh() does not emit it, so
    // showing the service's state never writes it back.
    connect(m_enable, &QCheckBox::clicked, this, [this](bool on) { m_service.setEnabled(on); });
    serverRows->addWidget(m_enable);
    m_allowLaunchRow = new QWidget(server);
    auto *launchColumn = new QVBoxLayout(m_allowLaunchRow);
    launchColumn->setContentsMargins(0, 0, 0, 0);
    launchColumn->setSpacing(2);
    m_allowLaunch = new QCheckBox(QStringLiteral("Allow agents to launch Glimmet"), m_allowLaunchRow);
    m_allowLaunch->setObjectName(QStringLiteral("mcp.allowAgentLaunch"));
    // Loaded in the initialiser list, so the value is ready here. Setting it before the connection
    // below is harmless either way, because setChecked() emits no clicked.
    m_allowLaunch->setChecked(m_allowAgentLaunch);
    connect(m_allowLaunch, &QCheckBox::clicked, this, &MCPTab::setAllowAgentLaunch);
    launchColumn->addWidget(m_allowLaunch);
    launchColumn->addWidget(MCPSettingsLabels::caption(
        QStringLiteral("When an agent calls a tool and Glimmet isn't running, it is launched automatically."),
        m_allowLaunchRow));
    serverRows->addWidget(m_allowLaunchRow);
    layout->addWidget(section(QStringLiteral("mcp.section.server"), QStringLiteral("MCP Server for AI Tools"), server,
        QStringLiteral("Starts a local connection point using the Model Context Protocol. Compatible with Cursor, "
                       "Claude Code, Codex, and other MCP hosts."),
        this));

    // The section is built even while the server is off; refresh() merely hides the box around it.
    // The footer is asked for once, which suffices because the helper path never changes.
    auto *setup = new MCPSetupSection(MCPSetupSection::defaultHelperBinaryPath(), scheduler, this);
    m_setup = section(
        QStringLiteral("mcp.section.setup"), QStringLiteral("Set Up Your AI Agent"), setup, setup->footerText(), this);
    layout->addWidget(m_setup);

    // The same scheduler drives this list's one-second updates and the setup section's copy
    // feedback.
    m_clientList = new MCPConnectedClientsList(
        scheduler, [] { return QDateTime::currentDateTimeUtc(); }, this);
    m_clients = section(QStringLiteral("mcp.section.clients"), QStringLiteral("Connected Clients"), m_clientList,
        QStringLiteral("Each host keeps its own MCP session. Closing one host should only remove that host's "
                       "connection here."),
        this);
    layout->addWidget(m_clients);

    // File access.
    auto *folder = new QWidget(this);
    auto *folderRow = new QHBoxLayout(folder);
    folderRow->setContentsMargins(0, 0, 0, 0);
    auto *folderTexts = new QVBoxLayout;
    folderTexts->setSpacing(2);
    folderTexts->addWidget(MCPSettingsLabels::subheadline(QStringLiteral("Agent Import Folder"), false, folder));
    // Created empty; refreshImportFolder() supplies the text, font and wrapping for either state.
    m_folderPath = MCPSettingsLabels::caption(QString(), folder);
    m_folderPath->setObjectName(QStringLiteral("mcp.importFolderPath"));
    folderTexts->addWidget(m_folderPath);
    folderRow->addLayout(folderTexts, 1);
    m_clearFolder = new QPushButton(QStringLiteral("Clear"), folder);
    m_clearFolder->setObjectName(QStringLiteral("mcp.clearImportFolder"));
    connect(m_clearFolder, &QPushButton::clicked, this, &MCPTab::clearImportFolder);
    folderRow->addWidget(m_clearFolder);
    m_chooseFolder = new QPushButton(folder);
    m_chooseFolder->setObjectName(QStringLiteral("mcp.chooseImportFolder"));
    connect(m_chooseFolder, &QPushButton::clicked, this, &MCPTab::chooseImportFolder);
    folderRow->addWidget(m_chooseFolder);
    m_files = section(QStringLiteral("mcp.section.files"), QStringLiteral("File Access"), folder,
        QStringLiteral("Pick a folder so AI agents can read screenshot images inside it. Glimmet remembers your choice "
                       "across launches. All subfolders are included."),
        this);
    layout->addWidget(m_files);

    // Diagnostics.
    auto *logs = new QWidget(this);
    auto *logColumn = new QVBoxLayout(logs);
    logColumn->setContentsMargins(0, 0, 0, 0);
    logColumn->setSpacing(8);
    logColumn->addWidget(MCPSettingsLabels::subheadline(QStringLiteral("MCP log folder:"), true, logs));
    auto *logRow = new QHBoxLayout;
    logRow->addWidget(MCPSettingsLabels::textBox(MCPFileLogger::logsDirectory(), logs), 1);
    auto *openLogs = new QPushButton(QStringLiteral("Open MCP Logs"), logs);
    openLogs->setObjectName(QStringLiteral("mcp.openLogs"));
    connect(openLogs, &QPushButton::clicked, this, &MCPTab::openLogsFolder);
    logRow->addWidget(openLogs);
    logColumn->addLayout(logRow);
    m_diagnostics = section(QStringLiteral("mcp.section.diagnostics"), QStringLiteral("Diagnostics"), logs,
        QStringLiteral("Glimmet writes a rotating MCP text log in Application Support, while host apps like Claude "
                       "and Codex continue to capture the shim's stderr output in their own logs."),
        this);
    layout->addWidget(m_diagnostics);
    layout->addStretch(1);

    // Both signals lead to the same full refresh, which reads the current state from the service
    // instead of relying on signal arguments.
    connect(&m_service, &MCPService::enabledChanged, this, &MCPTab::refresh);
    connect(&m_service, &MCPService::connectedClientsChanged, this, &MCPTab::refresh);
    // These come last because they touch widgets from nearly all the sections above, which must
    // exist by now.
    refresh();
    refreshImportFolder();
}

MCPTab::~MCPTab() = default;

void MCPTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width changes how much of the path fits, so it is elided again from the full text.
    refreshImportFolder();
}

// Being disabled wins over any client count. One client has its own text for the singular; two
// give "Connected, 2 clients active" in the same green.
MCPTab::Status MCPTab::status(bool enabled, size_t clientCount)
{
    if (!enabled)
        return { QStringLiteral("Disabled"), QColor(Qt::gray) };
    if (clientCount == 0)
        return { QStringLiteral("Ready, waiting for connections"), QColor(0xFF, 0x95, 0x00) };
    if (clientCount == 1)
        return { QStringLiteral("Connected, 1 client active"), QColor(0x34, 0xC7, 0x59) };
    return { QStringLiteral("Connected, %1 clients active").arg(clientCount), QColor(0x34, 0xC7, 0x59) };
}

bool MCPTab::loadAllowAgentLaunch()
{
    const UserDefaults group(UserDefaults::appGroupSuite);
    // Agents may launch the application unless the user has said no: a missing key counts as true.
    return !group.contains(allowAgentLaunchKey) || group.boolValue(allowAgentLaunchKey, true);
}

QUrl MCPTab::learnMoreUrl()
{
    QUrl url = MCPSetupSection::documentationPage();
    // An empty address stays empty; giving it a query would make it look like a real link.
    if (!url.isEmpty())
        url.setQuery(QStringLiteral("utm_source=macapp"));
    return url;
}

void MCPTab::setAllowAgentLaunch(bool allow)
{
    m_allowAgentLaunch = allow;
    // Keeps the box right when the method is called from code. After a click it already has this
    // value, and setChecked() does not emit clicked, so there is no loop.
    m_allowLaunch->setChecked(allow);
    // Written to the group's suite, the same one loadAllowAgentLaunch() reads, and not to the
    // standard defaults.
    UserDefaults(UserDefaults::appGroupSuite).setValue(allowAgentLaunchKey, allow);
}

void MCPTab::chooseImportFolder()
{
    const auto chosen = m_desktop.chooseFolder(this);
    // A cancelled panel or an empty path leaves the earlier choice as it is; clearing has its own
    // button.
    if (!chosen || chosen->isEmpty())
        return;
    // There are no security-scoped bookmarks here: the key holds the folder's path.
    UserDefaults::standard().setValue(MCPAgentFiles::importFolderKey, *chosen);
    // The constructor reads this second key to show the folder again at the next start, so the two
    // keys have to be written and removed together.
    UserDefaults::standard().setValue(MCPAgentFiles::importFolderDisplayKey, *chosen);
    m_importFolderPath = *chosen;
    refreshImportFolder();
}

void MCPTab::clearImportFolder()
{
    UserDefaults::standard().remove(MCPAgentFiles::importFolderKey);
    UserDefaults::standard().remove(MCPAgentFiles::importFolderDisplayKey);
    // Unset, not empty: refreshImportFolder() tells the two states apart by whether there is a
    // value.
    m_importFolderPath.reset();
    refreshImportFolder();
}

void MCPTab::openLogsFolder()
{
    // Called before the folder is opened, so that the log file is there to be found.
    MCPFileLogger::shared().ensureLogFileExists();
    m_desktop.openUrl(QUrl::fromLocalFile(MCPFileLogger::logsDirectory()));
}

std::optional<QString> MCPTab::chooseFolderWithPanel(QWidget *parent)
{
    QFileDialog panel(parent, QStringLiteral("Choose Agent Import Folder"));
    panel.setLabelText(QFileDialog::LookIn,
        QStringLiteral("AI agents will be able to read files inside this folder and all its subfolders."));
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly);
    // exec() blocks until the panel closes. Cancelling and an empty selection both give no value,
    // which chooseImportFolder() takes as no change.
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return std::nullopt;
    return panel.selectedFiles().front();
}

void MCPTab::openWithDesktop(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

void MCPTab::refresh()
{
    const bool enabled = m_service.isEnabled();
    const auto &clients = m_service.connectedClients();
    const Status now = status(enabled, clients.size());
    m_statusText->setText(now.text);
    m_statusDot->setPixmap(dot(now.color));
    // Follows the service rather than the last click, so the box shows the state the service is
    // really in.
    m_enable->setChecked(enabled);
    // While the server is off, only the introduction and the server section with its status and
    // switch remain.
    m_allowLaunchRow->setVisible(enabled);
    m_setup->setVisible(enabled);
    m_clients->setVisible(enabled && !clients.empty());
    // Runs even when the section is hidden: an empty list clears the rows and with them ends the
    // list's repeated refresh.
    m_clientList->setClients(clients);
    m_files->setVisible(enabled);
    m_diagnostics->setVisible(enabled);
}

void MCPTab::refreshImportFolder()
{
    // A path is elided to the width it gets; the notice wraps so it is read whole.
    m_folderPath->setWordWrap(!m_importFolderPath);
    // With Ignored the path's length no longer counts in the layout, so a long path cannot widen
    // the page; the label takes the width it is given and the text is cut to that.
    m_folderPath->setSizePolicy(
        m_importFolderPath ? QSizePolicy::Ignored : QSizePolicy::Preferred, QSizePolicy::Preferred);
    if (m_importFolderPath) {
        // The font is set before the text is measured, because fontMetrics() below must be those
        // of the monospaced font.
        m_folderPath->setFont(QFont(QStringLiteral("monospace"), m_folderPath->font().pointSize()));
        // Before the first layout there is no width to elide to.
        const int width = m_folderPath->width();
        // Below 50 px the whole path is set and a later resize shortens it. Eliding in the middle
        // keeps both the start of the path and the folder's own name.
        m_folderPath->setText(width < 50
                ? *m_importFolderPath
                : m_folderPath->fontMetrics().elidedText(*m_importFolderPath, Qt::ElideMiddle, width));
        // The full path stays readable here even when the label shows a shortened one.
        m_folderPath->setToolTip(*m_importFolderPath);
    } else {
        // Undoes what the other branch set, font and tooltip alike, since the same label serves
        // both states.
        m_folderPath->setFont(font());
        m_folderPath->setText(notConfiguredText);
        m_folderPath->setToolTip(QString());
    }
    // Clearing makes sense only with a folder set, and the other button's word tells a first
    // choice from a change.
    m_clearFolder->setVisible(bool(m_importFolderPath));
    m_chooseFolder->setText(m_importFolderPath ? QStringLiteral("Change\u2026") : QStringLiteral("Choose\u2026"));
}
