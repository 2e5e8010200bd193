/*
 * Builds a fixed-size window once in the constructor, then fills two parts of it by separate
 * routes. The facts come from the preferences through refreshFacts, which tracks what it reads and
 * runs again after a change. The acknowledgements wait for the first show: showEvent queues
 * loadAcknowledgements, which stores the text, and showAcknowledgements turns it into one label
 * per paragraph. The static text helpers depend on neither route, and openLink hands the legal
 * pages to the desktop.
 */
#include "app/shell/AboutWindow.h"

#include "app/services/AppConstants.h"
#include "app/settings/UserPreferences.h"
#include "platform/FileLocations.h"
#include "platform/Observation.h"
#include "platform/ProductLinks.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStringDecoder>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString unableToLoad = QStringLiteral("Unable to load acknowledgements.");

// The product's holder and notice; Glimmet's own values.
const QString copyrightHolder = QStringLiteral("The Glimmet authors");
const QString trademarkNotice
    = QStringLiteral("App Store is a trademark of Apple Inc., registered in the U.S. and other countries.");

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The stretch between caption and value pushes the value to the right edge. The returned label
// starts empty and belongs to the row.
QLabel *factRow(QVBoxLayout *column, QWidget *parent, const QString &label, const QString &objectName)
{
    auto *row = new QWidget(parent);
    row->setMinimumHeight(28);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->addWidget(new QLabel(label, row));
    layout->addStretch(1);
    auto *value = new QLabel(row);
    value->setObjectName(objectName);
    value->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(value);
    column->addWidget(row);
    return value;
}

void openLink(ProductLinks::Link link)
{
    if (const auto url = ProductLinks::shipped().url(link))
        QDesktopServices::openUrl(*url);
}

} // namespace

// The window keeps a reference to the preferences, not a copy, so they must outlive it.
AboutWindow::AboutWindow(UserPreferences &preferences, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_preferences(preferences)
{
    setObjectName(QStringLiteral("about.window"));
    setWindowTitle(tr("About %1").arg(AppConstants::appDisplayName()));
    setFixedSize(contentWidth, contentHeight);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(16);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("about.icon"));
    icon->setAlignment(Qt::AlignCenter);
    icon->setContentsMargins(0, 8, 0, 0);
    QIcon artwork(FileLocations::resourcePath(QStringLiteral("About-Icon.svg")));
    if (artwork.isNull())
        artwork = QApplication::windowIcon();
    icon->setPixmap(artwork.pixmap(160, 160));
    stack->addWidget(icon);

    auto *wordmark = new QLabel(this);
    wordmark->setObjectName(QStringLiteral("about.wordmark"));
    wordmark->setAlignment(Qt::AlignCenter);
    // A pixmap carries no text, so screen readers get the name from here.
    wordmark->setAccessibleName(AppConstants::appDisplayName());
    // The artwork is 5:1; shown at 22 points high in its own colours.
    const QString wordmarkPath = FileLocations::resourcePath(QStringLiteral("Glimmet-wordmark.svg"));
    if (QFileInfo::exists(wordmarkPath)) {
        wordmark->setPixmap(QIcon(wordmarkPath).pixmap(QSize(110, 22)));
    } else {
        wordmark->setText(AppConstants::appDisplayName());
        QFont wordmarkFont = wordmark->font();
        wordmarkFont.setPixelSize(22);
        wordmarkFont.setWeight(QFont::Bold);
        wordmark->setFont(wordmarkFont);
    }
    stack->addWidget(wordmark);

    auto *facts = new QGroupBox(this);
    auto *factsColumn = new QVBoxLayout(facts);
    factsColumn->setContentsMargins(12, 0, 12, 0);
    factsColumn->setSpacing(0);
    // The three value labels have no initial value in the class; they must be set here before
    // refreshFacts writes to them.
    m_version = factRow(factsColumn, facts, tr("Version installed"), QStringLiteral("about.versionValue"));
    factsColumn->addWidget(divider(facts));
    m_artboards = factRow(factsColumn, facts, tr("Artboards exported"), QStringLiteral("about.artboardsValue"));
    factsColumn->addWidget(divider(facts));
    m_memberSince = factRow(factsColumn, facts, tr("Member since"), QStringLiteral("about.memberSinceValue"));
    stack->addWidget(facts);

    auto *links = new QHBoxLayout;
    links->setContentsMargins(0, 8, 0, 0);
    links->setSpacing(12);
    links->addStretch(1);
    auto *eula = new QPushButton(tr("License Agreement"), this);
    eula->setObjectName(QStringLiteral("about.eulaButton"));
    connect(eula, &QPushButton::clicked, this, [] { openLink(ProductLinks::Link::EndUserAgreement); });
    links->addWidget(eula);
    auto *privacy = new QPushButton(tr("Privacy Policy"), this);
    privacy->setObjectName(QStringLiteral("about.privacyButton"));
    connect(privacy, &QPushButton::clicked, this, [] { openLink(ProductLinks::Link::PrivacyPolicy); });
    links->addWidget(privacy);
    links->addStretch(1);
    stack->addLayout(links);

    stack->addStretch(1);
    stack->addWidget(divider(this));

    auto *heading = new QLabel(tr("About"), this);
    QFont headline = heading->font();
    headline.setBold(true);
    heading->setFont(headline);
    auto *section = new QVBoxLayout;
    section->setSpacing(8);
    section->addWidget(heading);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("about.acknowledgements"));
    scroll->setWidgetResizable(true);
    scroll->setMinimumHeight(140);
    scroll->setMaximumHeight(260);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(scroll);
    m_acknowledgementsColumn = new QVBoxLayout(body);
    m_acknowledgementsColumn->setSpacing(8);
    m_loading = new QProgressBar(body);
    // An equal minimum and maximum makes the bar a busy indicator, as there is no progress to
    // report.
    m_loading->setRange(0, 0);
    m_loading->setMaximumWidth(80);
    m_loading->setTextVisible(false);
    m_acknowledgementsColumn->addWidget(m_loading, 0, Qt::AlignLeft);
    m_acknowledgementsColumn->addStretch(1);
    scroll->setWidget(body);
    section->addWidget(scroll);
    stack->addLayout(section);

    stack->addStretch(1);

    auto *footerColumn = new QVBoxLayout;
    footerColumn->setSpacing(2);
    for (const QString &line : { copyrightLine(QDate::currentDate().year()), trademarkNotice }) {
        auto *footer = new QLabel(line, this);
        footer->setAlignment(Qt::AlignCenter);
        footer->setWordWrap(true);
        footer->setForegroundRole(QPalette::PlaceholderText);
        QFont footnote = footer->font();
        // Two points smaller than the usual label, so 10 becomes 8; a size of 2 or less is left as
        // it is, since a point size must stay above zero.
        footnote.setPointSizeF(footnote.pointSizeF() > 2 ? footnote.pointSizeF() - 2 : footnote.pointSizeF());
        footer->setFont(footnote);
        footerColumn->addWidget(footer);
    }
    stack->addLayout(footerColumn);

    refreshFacts();
}

// The QPointer clears itself when closing deletes the window, so the next call builds a new one;
// until then, calls show and raise the same window.
AboutWindow *AboutWindow::showShared()
{
    static QPointer<AboutWindow> window;
    if (!window) {
        window = new AboutWindow(UserPreferences::shared());
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// Failures of opening or reading add the file's error string; a missing file and bad encoding
// share one fixed message.
QString AboutWindow::acknowledgementsText(const QString &path)
{
    if (path.isEmpty() || !QFile::exists(path))
        return unableToLoad;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Error loading acknowledgements: ") + file.errorString();
    const QByteArray bytes = file.readAll();
    // readAll may return only part of the file when reading fails and does not say so itself, so
    // the error state is asked before the bytes are used.
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("Error loading acknowledgements: ") + file.errorString();
    // Being stateless, the decoder expects no further input, so a character cut off at the end of
    // the file counts as an error too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return unableToLoad;
    return text;
}

// Line endings are unified first, because "\r\n\r\n" does not contain "\n\n". So
// "A\r\n\r\n\r\n\r\nB" becomes "A\n\n\n\nB", splits into "A", "" and "B", and gives two
// paragraphs. Single line breaks inside a paragraph are kept.
QStringList AboutWindow::acknowledgementParagraphs(const QString &markdown)
{
    QString text = markdown;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList paragraphs;
    const auto parts = text.split(QStringLiteral("\n\n"));
    for (const QString &part : parts) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            paragraphs.append(trimmed);
    }
    return paragraphs;
}

QString AboutWindow::installedVersion(const QString &applicationVersion)
{
    return applicationVersion.isEmpty() ? QStringLiteral("1.0") : applicationVersion;
}

QString AboutWindow::artboardsText(qint64 count)
{
    return QString::number(count);
}

QString AboutWindow::memberSinceText(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, QStringLiteral("MMMM yyyy"));
}

QString AboutWindow::copyrightLine(int year)
{
    return QStringLiteral("\u00A9 %1 %2").arg(QString::number(year), copyrightHolder);
}

// Each run starts a new tracking and puts it in m_factsTracking in place of the one before. The
// version is read outside the tracked function, so only the artboard count and the first launch
// date lead to another run.
void AboutWindow::refreshFacts()
{
    m_version->setText(installedVersion(QCoreApplication::applicationVersion()));
    m_factsTracking = ObservationTracking::track(
        [this] {
            m_artboards->setText(artboardsText(m_preferences.artboardsCreatedCount()));
            // The month is that of the user's time zone: 23:30 UTC on 31 January counts as
            // February at UTC+1.
            m_memberSince->setText(memberSinceText(m_preferences.firstLaunchDate().toLocalTime().date()));
        },
        [this] { QMetaObject::invokeMethod(this, &AboutWindow::refreshFacts, Qt::QueuedConnection); },
        ObservationRegistrar::Phase::DidSet);
}

void AboutWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_loadStarted) {
        m_loadStarted = true;
        // A zero timer lets this show event finish first; with the window as context, nothing runs
        // if it has been destroyed by then.
        QTimer::singleShot(0, this, &AboutWindow::loadAcknowledgements);
    }
}

void AboutWindow::loadAcknowledgements()
{
    m_acknowledgementsMarkdown
        = acknowledgementsText(FileLocations::resourcePath(QStringLiteral("Acknowledgements.md")));
    showAcknowledgements();
}

void AboutWindow::showAcknowledgements()
{
    // Deleting the bar also takes it out of the layout, which leaves the stretch at index 0. The
    // labels then go in at 0, 1, 2 and so on, pushing the stretch down, so they keep the file's
    // order and gather at the top.
    delete m_loading;
    m_loading = nullptr;
    int index = 0;
    const QStringList paragraphs = acknowledgementParagraphs(m_acknowledgementsMarkdown.value_or(QString()));
    for (const QString &paragraph : paragraphs) {
        auto *label = new QLabel(m_acknowledgementsColumn->parentWidget());
        label->setObjectName(QStringLiteral("about.acknowledgement.%1").arg(index));
        label->setTextFormat(Qt::MarkdownText);
        label->setText(paragraph);
        label->setWordWrap(true);
        label->setContentsMargins(0, 2, 0, 2);
        label->setTextInteractionFlags(Qt::TextBrowserInteraction);
        label->setOpenExternalLinks(true);
        m_acknowledgementsColumn->insertWidget(index++, label);
    }
}
