#include "app/settings/SettingsWindow.h"

#include "app/settings/SettingsSidebarRow.h"
#include "ui/FixedSidebarSplitView.h"
#include "ui/UiServices.h"

#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

const QList<SettingsWindow::Entry> &SettingsWindow::entries()
{
    using Tab = SettingsRouter::Tab;
    static const QList<Entry> list {
        { Tab::general, QStringLiteral("General"), QStringLiteral("gearshape") },
        { Tab::translations, QStringLiteral("Translate"), QStringLiteral("lasso.badge.sparkles") },
        { Tab::capture, QStringLiteral("Capture Tool"), QStringLiteral("camera.viewfinder") },
        { Tab::publish, QObject::tr("Integrations"), QStringLiteral("puzzlepiece.extension") },
        { Tab::shortcuts, QStringLiteral("Shortcuts"), QStringLiteral("keyboard") },
        { Tab::mcp, QStringLiteral("AI Agents (MCP)"), QStringLiteral("sparkles") },
    };
    return list;
}

SettingsWindow::SettingsWindow(PageFactory makePage, SettingsRouter &router, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_makePage(std::move(makePage))
    , m_router(router)
{
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(tr("Settings"));

    auto *sidebar = new QScrollArea;
    sidebar->setObjectName(QStringLiteral("settings.sidebar"));
    sidebar->setFrameShape(QFrame::NoFrame);
    sidebar->setWidgetResizable(true);
    sidebar->viewport()->setAutoFillBackground(false);
    auto *list = new QWidget;
    list->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    for (const Entry &entry : entries()) {
        auto *row = new SettingsSidebarRow(entry.title, entry.symbol, list);
        row->setObjectName(QStringLiteral("settings.row.%1").arg(int(entry.tab)));
        connect(row, &QAbstractButton::clicked, this, [this, tab = entry.tab] { m_router.setSelected(tab); });
        column->addWidget(row);
        m_rows.push_back(row);
    }
    column->addStretch();
    sidebar->setWidget(list);

    m_split = new FixedSidebarSplitView(sidebar, new QWidget, 187, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_split);
    setFixedSize(720, 560);

    // Closed as other windows are: Escape, or Ctrl+W (Close on this platform).
    for (const QKeySequence &keys : { QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W) }) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }

    connect(&m_router, &SettingsRouter::selectedChanged, this,
        [this](SettingsRouter::Tab tab) { showTab(tab, !UiServices::isMotionReduced()); });
    showTab(m_router.selected(), false);
}

void SettingsWindow::showTab(SettingsRouter::Tab tab, bool animated)
{
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setSelected(entries()[i].tab == tab, animated);
    QWidget *page = m_makePage ? m_makePage(tab) : nullptr;
    if (!page)
        page = new QWidget;
    page->setObjectName(QStringLiteral("settings.page.%1").arg(int(tab)));
    // A page taller than the fixed window scrolls rather than squeezing its rows onto each other.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("settings.pageScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(page);
    m_split->setDetail(scroll); // drops the page shown before
    m_page = page;
}
