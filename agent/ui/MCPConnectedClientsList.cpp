/*
 * Shows one block of labels per connected client and keeps the "Last activity" line of each
 * current. setClients() throws the old rows away and builds new ones, then refreshActivity() fills
 * in the relative times and books its own next run a second later through the scheduler. That
 * chain goes on while there are rows and stops when the list is empty. The clock and the scheduler
 * are passed in, so the times shown depend on nothing else.
 */
#include "agent/ui/MCPConnectedClientsList.h"

#include "agent/ui/MCPClientStateBadge.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

// The widget is a child of the list and owns the labels; the other pointers only refer to them.
// The lines run top to bottom with the name first, and lastActivity is also the last of them.
struct MCPConnectedClientsList::Row {
    QWidget *widget = nullptr;
    std::vector<QLabel *> lines;
    QLabel *lastActivity = nullptr;
    QDateTime lastActivityAt;
};

namespace {

QLabel *captionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    // The text comes from the client's data; as plain text, anything that looks like HTML is shown
    // literally.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

MCPConnectedClientsList::MCPConnectedClientsList(
    std::shared_ptr<Scheduler> scheduler, std::function<QDateTime()> now, QWidget *parent)
    : QWidget(parent)
    , m_scheduler(std::move(scheduler))
    , m_now(std::move(now))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
}

// Defined here because destroying m_rows needs the complete Row, which the header only declares.
MCPConnectedClientsList::~MCPConnectedClientsList() = default;

QString MCPConnectedClientsList::relativeText(const QDateTime &when, const QDateTime &now)
{
    // A time in the future counts as now and gives "0 seconds ago". The divisions below round
    // down: 119 s is "1 minute ago", 7199 s is still "1 hour ago".
    const qint64 seconds = std::max<qint64>(0, when.secsTo(now));
    const auto ago = [](qint64 count, const char *unit) {
        return QStringLiteral("%1 %2%3 ago")
            .arg(count)
            .arg(QLatin1String(unit))
            .arg(count == 1 ? QString() : QStringLiteral("s"));
    };
    if (seconds < 60)
        return ago(seconds, "second");
    if (seconds < 3600)
        return ago(seconds / 60, "minute");
    if (seconds < 86400)
        return ago(seconds / 3600, "hour");
    return ago(seconds / 86400, "day");
}

void MCPConnectedClientsList::setClients(const std::vector<MCPConnectedClient> &clients)
{
    // Deleting the widget takes its labels along and removes it from the layout. It must come
    // before the clear, which drops the pointers without deleting any widget.
    for (auto &row : m_rows)
        delete row->widget;
    m_rows.clear();
    for (const MCPConnectedClient &client : clients) {
        auto row = std::make_unique<Row>();
        row->widget = new QWidget(this);
        auto *column = new QVBoxLayout(row->widget);
        column->setSpacing(6);
        column->setContentsMargins(0, 4, 0, 4);

        auto *header = new QHBoxLayout;
        header->setSpacing(8);
        auto *name = new QLabel(client.displayName, row->widget);
        name->setTextFormat(Qt::PlainText);
        QFont headline = name->font();
        headline.setBold(true);
        name->setFont(headline);
        header->addWidget(name, 0, Qt::AlignBaseline);
        header->addSpacing(12);
        header->addStretch(1);
        auto *badge = new MCPClientStateBadge(row->widget);
        badge->setInitialized(client.initializedAt.has_value());
        header->addWidget(badge);
        column->addLayout(header);
        row->lines.push_back(name);

        QStringList lines;
        if (client.secondaryIdentity)
            lines << *client.secondaryIdentity;
        if (client.capabilitySummary)
            lines << QStringLiteral("Capabilities: ") + *client.capabilitySummary;
        lines << client.activityLine();
        lines << QStringLiteral("Connected ")
                + QLocale().toString(client.connectedAt.toLocalTime(), QLocale::ShortFormat);
        for (const QString &text : lines) {
            auto *label = captionLabel(text, row->widget);
            column->addWidget(label);
            row->lines.push_back(label);
        }
        row->lastActivityAt = client.lastActivityAt;
        // Left empty here; refreshActivity() at the end writes the text for all the new rows.
        row->lastActivity = captionLabel(QString(), row->widget);
        column->addWidget(row->lastActivity);
        row->lines.push_back(row->lastActivity);
        m_layout->addWidget(row->widget);
        m_rows.push_back(std::move(row));
    }
    refreshActivity();
}

std::vector<QStringList> MCPConnectedClientsList::rowTexts() const
{
    std::vector<QStringList> texts;
    for (const auto &row : m_rows) {
        QStringList lines;
        for (const QLabel *label : row->lines)
            lines << label->text();
        // The badge is no label in the row's lines, so its text is put in after the name, where it
        // stands on screen.
        lines.insert(1, row->widget->findChild<MCPClientStateBadge *>()->text());
        texts.push_back(lines);
    }
    return texts;
}

void MCPConnectedClientsList::refreshActivity()
{
    // One reading of the clock serves all rows, so their ages agree with each other.
    const QDateTime now = m_now();
    for (const auto &row : m_rows)
        row->lastActivity->setText(QStringLiteral("Last activity ") + relativeText(row->lastActivityAt, now));
    scheduleRefresh();
}

void MCPConnectedClientsList::scheduleRefresh()
{
    // Dropping the old handle first leaves at most one refresh pending, even when setClients()
    // comes in between two ticks.
    m_refresh = {};
    if (m_rows.empty())
        return;
    m_refresh = m_scheduler->schedule(std::chrono::seconds(1), [this] { refreshActivity(); });
}
