#pragma once

#include "platform/Cancellable.h"

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <QWidget>
#include <optional>

class QLabel;
class QProgressBar;
class QVBoxLayout;
class UserPreferences;

// The About window: the application's icon and wordmark, the installed version, how many
// artboards the user has made and since when, the legal pages, the acknowledgements read
// from the shipped "Acknowledgements.md", and a copyright footer. It writes nothing.
class AboutWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int contentWidth = 450;
    static constexpr int contentHeight = 805;

    explicit AboutWindow(UserPreferences &preferences, QWidget *parent = nullptr);

    // Opens the one About window, or brings it to the front. Each new window reads the
    // acknowledgements again.
    static AboutWindow *showShared();

    // The acknowledgements file as text, or the message that takes its place when it is
    // missing, unreadable or not UTF-8.
    [[nodiscard]] static QString acknowledgementsText(const QString &path);
    // Paragraphs split at blank lines (any line endings), trimmed, empty ones dropped.
    [[nodiscard]] static QStringList acknowledgementParagraphs(const QString &markdown);
    // The application version, or "1.0" when there is none.
    [[nodiscard]] static QString installedVersion(const QString &applicationVersion);
    // A plain decimal count, without digit grouping.
    [[nodiscard]] static QString artboardsText(qint64 count);
    // Month name and year, in the user's locale.
    [[nodiscard]] static QString memberSinceText(const QDate &date, const QLocale &locale = QLocale());
    [[nodiscard]] static QString copyrightLine(int year);

    // Null while loading; the text (or the message in its place) once loaded.
    [[nodiscard]] std::optional<QString> acknowledgementsMarkdown() const { return m_acknowledgementsMarkdown; }
    // Reads the facts from the user's preferences, and again whenever one of them changes.
    void refreshFacts();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadAcknowledgements();
    void showAcknowledgements();

    UserPreferences &m_preferences;
    Cancellable m_factsTracking;
    std::optional<QString> m_acknowledgementsMarkdown;
    bool m_loadStarted = false;
    QLabel *m_version;
    QLabel *m_artboards;
    QLabel *m_memberSince;
    QVBoxLayout *m_acknowledgementsColumn;
    QProgressBar *m_loading;
};
