/*
 * Shows the recent projects as a column of rows, or a hint when there are none. The list is pulled
 * through the recentPaths callback each time the panel is shown or the application becomes active,
 * filtered by extension, and then the whole content is rebuilt. Rows hold no hover state of their
 * own: they report enter and leave to the panel, which keeps one hovered path, and they compare
 * their path with it when painting. Clicks and the context menu go out through the callbacks in
 * the options, each of which may be empty.
 */
#include "app/welcome/RecentProjectsPanel.h"

#include "ui/SymbolIcon.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStyle>
#include <algorithm>

// One project: a clickable row that lights up under the pointer.
class RecentProjectRow : public QWidget
{
public:
    // The row keeps a reference to the panel, which must outlive it; this holds because the row is
    // a descendant of the panel. The layout that takes the row later moves it under the list
    // widget.
    RecentProjectRow(RecentProjectsPanel &panel, const QString &path)
        : QWidget(&panel)
        , m_panel(panel)
        , m_path(path)
    {
        setObjectName(QStringLiteral("recentProjects.row"));
        // Only the last extension is cut off: "Shop.v2.glimmet" reads as "Shop.v2".
        setAccessibleName(QFileInfo(path).completeBaseName());
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(panel.m_options.rowHeight);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(10, 0, 10, 0);
        layout->setSpacing(10);

        auto *icon = new QLabel(this);
        icon->setFixedSize(28, 28);
        icon->setPixmap(QFileIconProvider().icon(QFileInfo(path)).pixmap(28, 28));
        layout->addWidget(icon);

        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = new QLabel(QFileInfo(path).completeBaseName(), this);
        name->setObjectName(QStringLiteral("recentProjects.name"));
        QFont nameFont = name->font();
        nameFont.setPixelSize(14);
        nameFont.setWeight(QFont::DemiBold);
        name->setFont(nameFont);
        auto *folder = new QLabel(RecentProjectsPanel::folderDisplayPath(path, QDir::homePath()), this);
        folder->setObjectName(QStringLiteral("recentProjects.folder"));
        folder->setForegroundRole(QPalette::PlaceholderText);
        for (QLabel *label : { name, folder }) {
            // One line, cut short rather than widening the panel.
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            // File and folder names may contain characters that look like markup; as plain text
            // they are shown as they are written.
            label->setTextFormat(Qt::PlainText);
        }
        texts->addWidget(name);
        texts->addWidget(folder);
        layout->addLayout(texts, 1);
    }

    [[nodiscard]] const QString &path() const { return m_path; }

protected:
    void enterEvent(QEnterEvent *) override { m_panel.setHovered(m_path); }
    // Clears the hover only if it is still this row's. If the pointer has already entered another
    // row and set its path, a late leave must not wipe that out.
    void leaveEvent(QEvent *) override
    {
        if (m_panel.hovered() == m_path)
            m_panel.setHovered({});
    }
    // The project opens on release, and only if the pointer is still inside the row, so a press
    // can be taken back by dragging away before letting go.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
            && m_panel.m_options.onOpenRecent)
            m_panel.m_options.onOpenRecent(m_path);
    }
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        QMenu menu(this);
        QAction *show = menu.addAction(RecentProjectsPanel::tr("Show in Files"));
        // exec() waits until the menu closes and returns null when it was dismissed, which never
        // equals `show`, so nothing happens then.
        if (menu.exec(event->globalPos()) == show && m_panel.m_options.onShowInFiles)
            m_panel.m_options.onShowInFiles(m_path);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Hover is judged by path, so two rows with the same path would light up together. The
        // highlight is drawn at 12 percent opacity, the resting white at 6.
        QColor fill = m_panel.hovered() == m_path ? palette().color(QPalette::Highlight) : QColor(Qt::white);
        fill.setAlphaF(m_panel.hovered() == m_path ? 0.12 : 0.06);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        const qreal corner = m_panel.m_options.rowCorner;
        painter.drawRoundedRect(QRectF(rect()), corner, corner);
    }

private:
    RecentProjectsPanel &m_panel;
    QString m_path;
};

RecentProjectsPanel::RecentProjectsPanel(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("recentProjectsPanel"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 12, 0, 0);
    outer->setSpacing(8);

    auto *headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(12, 0, 12, 0);
    headerRow->setSpacing(6);
    auto *header = new QLabel(tr("Recent Projects"), this);
    header->setObjectName(QStringLiteral("recentProjects.header"));
    QFont headerFont = header->font();
    headerFont.setWeight(QFont::DemiBold);
    header->setFont(headerFont);
    header->setForegroundRole(QPalette::PlaceholderText);
    auto *headerIcon = new QLabel(this);
    headerIcon->setObjectName(QStringLiteral("recentProjects.headerIcon"));
    // The clock symbol takes the height of the header's font, so the two stay matched when the
    // font changes.
    const int headerIconSize = header->fontMetrics().height();
    headerIcon->setPixmap(
        SymbolIcon::icon(QStringLiteral("clock.arrow.circlepath"), palette().color(QPalette::PlaceholderText))
            .pixmap(headerIconSize, headerIconSize));
    headerRow->addWidget(headerIcon);
    headerRow->addWidget(header);
    headerRow->addStretch();
    outer->addLayout(headerRow);

    // This container stays for the panel's lifetime; rebuild() only swaps what lies inside it,
    // leaving the header untouched.
    m_content = new QWidget(this);
    m_layout = new QVBoxLayout(m_content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_content, 1);

    // Other programs may have changed the recent list while this one was in the background.
    // Passing `this` as context ends the connection together with the panel.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            reloadRecents();
    });
}

// The suffix is what follows the last dot, in any case: "Shop.GLIMMET" is kept and
// "Shop.glimmet.bak" is dropped. Duplicates stay.
QStringList RecentProjectsPanel::projectsFrom(const QStringList &recentPaths)
{
    QStringList projects;
    for (const QString &path : recentPaths) {
        if (QFileInfo(path).suffix().toLower() == QStringLiteral("glimmet"))
            projects.append(path);
    }
    return projects;
}

// With the home "/home/me", the path "/home/me/Work/Shop.glimmet" gives "~/Work", and a project
// directly in the home folder gives "~". The test for an empty home is needed because every string
// starts with the empty one, which would put "~" before every folder.
QString RecentProjectsPanel::folderDisplayPath(const QString &path, const QString &home)
{
    const QString folder = QFileInfo(path).path();
    // A plain prefix test, as the folder is only shown.
    if (!home.isEmpty() && folder.startsWith(home))
        return QStringLiteral("~") + folder.mid(home.size());
    return folder;
}

// Without a recentPaths callback the list is empty and the hint appears. The hover is cleared
// before rebuilding, since the row it referred to is about to be deleted.
void RecentProjectsPanel::reloadRecents()
{
    m_recents = projectsFrom(m_options.recentPaths ? m_options.recentPaths() : QStringList());
    m_hovered.clear();
    rebuild();
}

void RecentProjectsPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    reloadRecents();
}

void RecentProjectsPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.18f));
    gradient.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.10f));
    // Without a corner radius a plain rectangle is enough, and the path work below is skipped.
    if (m_options.trailingCorner <= 0) {
        painter.fillRect(rect(), gradient);
        return;
    }
    // Square on the left, where the panel meets the card's other column; rounded with the card on the right.
    const qreal radius = m_options.trailingCorner;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    QPainterPath leading;
    // Covers everything but a strip one radius wide at the right. In a panel 300 wide with radius
    // 20 it spans 0 to 280 and squares off both left corners. The maximum keeps the width from
    // going negative in a panel narrower than the radius.
    leading.addRect(QRectF(0, 0, std::max<qreal>(width() - radius, 0), height()));
    painter.setRenderHint(QPainter::Antialiasing);
    // The shapes are joined before filling; filled one after the other, the translucent gradient
    // would be laid twice where they overlap and look darker there.
    painter.fillPath(shape.united(leading), gradient);
}

// The early return avoids repaints when nothing changed. Rows read the hovered path while
// painting, so it must be stored before they are asked to update.
void RecentProjectsPanel::setHovered(const QString &path)
{
    if (m_hovered == path)
        return;
    m_hovered = path;
    for (auto *row : m_content->findChildren<RecentProjectRow *>())
        row->update();
}

void RecentProjectsPanel::rebuild()
{
    // takeAt() hands over the layout item but deletes neither it nor its widget, so both are
    // deleted here. Deleting the scroll area takes the list and its rows along.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }

    if (m_recents.isEmpty()) {
        auto *empty = new QWidget(m_content);
        empty->setObjectName(QStringLiteral("recentProjects.empty"));
        auto *layout = new QVBoxLayout(empty);
        layout->setSpacing(8);
        layout->addStretch();
        auto *symbol = new QLabel(empty);
        symbol->setObjectName(QStringLiteral("recentProjects.emptySymbol"));
        symbol->setPixmap(
            SymbolIcon::icon(QStringLiteral("folder.badge.plus"), palette().color(QPalette::PlaceholderText))
                .pixmap(28, 28));
        auto *title = new QLabel(tr("No recent projects yet"), empty);
        title->setForegroundRole(QPalette::PlaceholderText);
        auto *hint = new QLabel(tr("Create or open a project to see it here."), empty);
        hint->setForegroundRole(QPalette::PlaceholderText);
        for (QLabel *label : { symbol, title, hint }) {
            label->setAlignment(Qt::AlignCenter);
            label->setWordWrap(true);
            layout->addWidget(label);
        }
        layout->addStretch();
        m_layout->addWidget(empty);
        return;
    }

    auto *scroll = new QScrollArea(m_content);
    scroll->setObjectName(QStringLiteral("recentProjects.list"));
    // Lets the list follow the viewport's width, so rows fill the column and their shortened
    // labels never call for sideways scrolling.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget(scroll);
    list->setAutoFillBackground(false);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(12, 0, 12, 12);
    rows->setSpacing(8);
    // Only the rows are capped: with 15 projects and a limit of 12, the first 12 are shown while
    // recents() still returns 15. A shorter list is taken whole.
    for (const QString &path : m_recents.mid(0, m_options.maxItems))
        rows->addWidget(new RecentProjectRow(*this, path));
    // Takes up the spare height, so a few rows stay at the top instead of spreading out.
    rows->addStretch();
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    m_layout->addWidget(scroll);
}
