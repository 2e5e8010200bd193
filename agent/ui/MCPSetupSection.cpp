/*
 * Offers the helper program's path to an AI agent in three forms: a prompt, the bare path and a
 * JSON configuration, each with a copy button. The constructor decides once, from the path,
 * between a lone warning and the full set of controls; with the warning the control pointers stay
 * null, and the methods that use them check for that. Copying the prompt sets a flag that the
 * button's text and icon follow, and a scheduled call clears it again. The static functions build
 * the texts from a path alone, so what is shown and what is copied come from the same source.
 */
#include "agent/ui/MCPSetupSection.h"

#include "agent/ui/MCPSettingsLabels.h"
#include "platform/ProductLinks.h"
#include "ui/RichTipModifier.h"
#include "ui/SymbolIcon.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

namespace {

constexpr auto copyFeedbackDuration = std::chrono::milliseconds(1500);

const QString copyPromptTitle = QStringLiteral("Copy Setup Prompt");
const QString copiedTitle = QStringLiteral("Copied");

void putOnClipboard(const QString &text)
{
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

QToolButton *copyIconButton(const QString &tip, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(SymbolIcon::icon(QStringLiteral("doc.on.doc")));
    // The button has an icon and no text, so the tip also serves as its name for screen readers.
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    RichTipModifier::attach(button, RichTipContent { tip });
    return button;
}

// A heading over a text box with its copy button.
QWidget *copyBlock(
    const QString &heading, const QString &text, QToolButton *button, Qt::Alignment rowAlignment, QWidget *parent)
{
    auto *block = new QWidget(parent);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(MCPSettingsLabels::subheadline(heading, true, block));
    auto *row = new QHBoxLayout;
    row->addWidget(MCPSettingsLabels::textBox(text, block), 1, rowAlignment);
    // The caller creates the button under another parent; from here on it belongs to the block it
    // is shown in.
    button->setParent(block);
    row->addWidget(button, 0, rowAlignment);
    column->addLayout(row);
    return block;
}

} // namespace

MCPSetupSection::MCPSetupSection(QString helperBinaryPath, std::shared_ptr<Scheduler> scheduler, QWidget *parent)
    : QWidget(parent)
    , m_helperBinaryPath(std::move(helperBinaryPath))
    , m_scheduler(std::move(scheduler))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    if (isTranslocated(m_helperBinaryPath)) {
        auto *warning = new QWidget(this);
        warning->setObjectName(QStringLiteral("mcp.setup.translocationWarning"));
        auto *row = new QHBoxLayout(warning);
        row->setContentsMargins(0, 0, 0, 0);
        auto *icon = new QLabel(warning);
        const int size = style()->pixelMetric(QStyle::PM_SmallIconSize);
        icon->setPixmap(SymbolIcon::icon(QStringLiteral("exclamationmark.triangle.fill")).pixmap(size, size));
        icon->setStyleSheet(QStringLiteral("color: orange;"));
        row->addWidget(icon, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(new QLabel(QStringLiteral("Move Glimmet to your Applications folder"), warning));
        texts->addWidget(MCPSettingsLabels::caption(
            QStringLiteral("Glimmet is running from a temporary location, so an agent set up now would stop working "
                           "after you quit. Move it to Applications, reopen it, and come back here."),
            warning));
        row->addLayout(texts, 1);
        layout->addWidget(warning);
        // m_copyButton, m_disclosure and m_advanced stay null on this path. Code that touches them
        // later has to test for that, as refreshCopyButton() and setShowsAdvancedSetup() do.
        return;
    }

    auto *prompt = new QVBoxLayout;
    prompt->setSpacing(6);
    prompt->setContentsMargins(0, 2, 0, 2);
    m_copyButton = new QPushButton(this);
    m_copyButton->setObjectName(QStringLiteral("mcp.setup.copyPrompt"));
    connect(m_copyButton, &QPushButton::clicked, this, &MCPSetupSection::copySetupPrompt);
    prompt->addWidget(m_copyButton, 0, Qt::AlignLeading);
    prompt->addWidget(MCPSettingsLabels::caption(QStringLiteral("Copy this prompt into Claude Code, Codex, Cursor, or "
                                                                "another AI agent. It will add Glimmet for you."),
        this));
    layout->addLayout(prompt);
    // Gives the button its text and icon before its width is measured; without them the minimum
    // would be too small.
    refreshCopyButton();
    // The widest label fixes the width, so the button does not jump when it says "Copied".
    m_copyButton->setMinimumWidth(m_copyButton->sizeHint().width());

    m_disclosure = new QToolButton(this);
    m_disclosure->setObjectName(QStringLiteral("mcp.setup.advanced"));
    m_disclosure->setText(QStringLiteral("Advanced Setup"));
    m_disclosure->setCheckable(true);
    m_disclosure->setAutoRaise(true);
    m_disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_disclosure->setArrowType(Qt::RightArrow);
    // Follows the checked state however it changes, by a click or by setShowsAdvancedSetup()
    // itself.
    connect(m_disclosure, &QToolButton::toggled, this, &MCPSetupSection::setShowsAdvancedSetup);
    layout->addWidget(m_disclosure, 0, Qt::AlignLeading);

    m_advanced = new QWidget(this);
    m_advanced->setObjectName(QStringLiteral("mcp.setup.advancedContent"));
    auto *advanced = new QVBoxLayout(m_advanced);
    advanced->setContentsMargins(0, 6, 0, 0);
    advanced->setSpacing(14);
    auto *copyPath = copyIconButton(QStringLiteral("Copy path"), QStringLiteral("mcp.setup.copyPath"), m_advanced);
    connect(copyPath, &QToolButton::clicked, this, [this] { putOnClipboard(m_helperBinaryPath); });
    advanced->addWidget(
        copyBlock(QStringLiteral("Helper binary path:"), m_helperBinaryPath, copyPath, Qt::AlignVCenter, m_advanced));
    auto *copyConfig
        = copyIconButton(QStringLiteral("Copy config"), QStringLiteral("mcp.setup.copyConfig"), m_advanced);
    // The snippet is built again from the same constant path, so the clipboard gets exactly the
    // text shown in the box below.
    connect(copyConfig, &QToolButton::clicked, this, [this] { putOnClipboard(hostConfigSnippet(m_helperBinaryPath)); });
    advanced->addWidget(copyBlock(QStringLiteral("MCP host config (paste into your AI tool's MCP settings):"),
        hostConfigSnippet(m_helperBinaryPath), copyConfig, Qt::AlignTop, m_advanced));
    // Starts closed, in step with the unchecked button, its right arrow and m_showsAdvancedSetup.
    m_advanced->setVisible(false);
    layout->addWidget(m_advanced);
}

MCPSetupSection::~MCPSetupSection() = default;

QString MCPSetupSection::defaultHelperBinaryPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/glimmet-mcp");
}

// macOS may run a downloaded application from a temporary, randomly named folder below a directory
// of this name. Such a path does not last, so it must not end up in an agent's configuration.
bool MCPSetupSection::isTranslocated(const QString &path)
{
    return path.contains(QStringLiteral("/AppTranslocation/"));
}

QUrl MCPSetupSection::documentationPage()
{
    // Without a documentation link the result is an empty URL, which callers can test for; nothing
    // is appended to it.
    QUrl page = ProductLinks::shipped().url(ProductLinks::Link::Documentation).value_or(QUrl());
    if (page.isEmpty())
        return page;
    // The slash is added only where it is missing, so "/docs" and "/docs/" both lead to
    // "/docs/mcp-server".
    QString path = page.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    page.setPath(path + QStringLiteral("mcp-server"));
    // Drops a query the base link may carry; MCPTab::learnMoreUrl() then sets its own.
    page.setQuery(QString());
    return page;
}

// The list is joined with line breaks, so each empty entry becomes a blank line between the
// paragraphs. The path goes in as it is, without quotes.
QString MCPSetupSection::setupPrompt(const QString &helperBinaryPath)
{
    return QStringList {
        QStringLiteral("Please add Glimmet as an MCP server for me."),
        QString(),
        QStringLiteral("- Name: glimmet"),
        QStringLiteral("- Transport: stdio"),
        QStringLiteral("- Command: ") + helperBinaryPath,
        QStringLiteral("- No arguments or environment variables"),
        QString(),
        QStringLiteral("Use your built-in way of adding MCP servers. Install it for my whole user account, not just "
                       "this project, and keep any servers I already have. If you can't change your own settings, "
                       "tell me exactly where to paste this. Then check that Glimmet's tools show up. If you need to "
                       "be restarted first, tell me."),
        QString(),
        QStringLiteral("Docs: ") + documentationPage().toString(),
    }
        .join(QLatin1Char('\n'));
}

QString MCPSetupSection::hostConfigSnippet(const QString &helperBinaryPath)
{
    // dump() adds the surrounding quotes and escapes what JSON requires, so a backslash or quote
    // in the path cannot break the snippet: C:\a becomes "C:\\a". The line below must therefore
    // add no quotes of its own.
    const QString path = QString::fromStdString(nlohmann::json(helperBinaryPath.toStdString()).dump());
    return QStringList {
        QStringLiteral("{"),
        QStringLiteral("  \"mcpServers\": {"),
        QStringLiteral("    \"glimmet\": {"),
        QStringLiteral("      \"command\": ") + path,
        QStringLiteral("    }"),
        QStringLiteral("  }"),
        QStringLiteral("}"),
    }
        .join(QLatin1Char('\n'));
}

QString MCPSetupSection::footerText() const
{
    // The footer points to Advanced Setup, which does not exist beside the warning.
    if (isTranslocated(m_helperBinaryPath))
        return {};
    return QStringLiteral("Using an app that can't change its own settings? Open Advanced Setup and paste the config "
                          "into its MCP settings.");
}

void MCPSetupSection::setShowsAdvancedSetup(bool shows)
{
    // The wish is recorded even when there is no disclosure button to show it.
    m_showsAdvancedSetup = shows;
    if (!m_disclosure)
        return;
    // Called from code, this emits toggled and enters the method a second time with the same
    // value. That inner call finds the button already set, so no further signal follows and the
    // recursion ends.
    m_disclosure->setChecked(shows);
    m_disclosure->setArrowType(shows ? Qt::DownArrow : Qt::RightArrow);
    m_advanced->setVisible(shows);
}

void MCPSetupSection::copySetupPrompt()
{
    putOnClipboard(setupPrompt(m_helperBinaryPath));
    m_didCopySetupPrompt = true;
    // Reads the flag set just above, so the order matters; the scheduled call below keeps the same
    // order.
    refreshCopyButton();
    // Replacing the handle cancels the earlier reset, so it never ends a later copy's feedback.
    m_copyFeedback = m_scheduler->schedule(copyFeedbackDuration, [this] {
        m_didCopySetupPrompt = false;
        refreshCopyButton();
    });
}

void MCPSetupSection::refreshCopyButton()
{
    if (!m_copyButton)
        return;
    m_copyButton->setText(m_didCopySetupPrompt ? copiedTitle : copyPromptTitle);
    m_copyButton->setIcon(
        SymbolIcon::icon(m_didCopySetupPrompt ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc")));
}
