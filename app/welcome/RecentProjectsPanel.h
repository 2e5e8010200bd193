#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QScrollArea;
class QVBoxLayout;

// The right-hand column of the welcome window: the projects opened lately, one row
// each with the package's icon, name and folder. A click opens the project; the row's
// context menu shows it in the file manager.
class RecentProjectsPanel : public QWidget
{
    Q_OBJECT

public:
    struct Options {
        std::function<void(const QString &path)> onOpenRecent;
        std::function<void(const QString &path)> onShowInFiles;
        // The recent documents, newest first.
        std::function<QStringList()> recentPaths;
        int rowCorner = 10;
        // The radius of the card corners the panel sits in, on its right side.
        int trailingCorner = 0;
        int rowHeight = 56;
        int maxItems = 12;
    };

    explicit RecentProjectsPanel(Options options, QWidget *parent = nullptr);

    // Reads the recent documents again and rebuilds the rows.
    void reloadRecents();
    [[nodiscard]] const QStringList &recents() const { return m_recents; }
    // The row under the pointer; empty when none.
    [[nodiscard]] const QString &hovered() const { return m_hovered; }

    // The projects among recent documents, in the same order: packages whose extension is
    // "glimmet" in any case. Whether they still exist is not checked.
    [[nodiscard]] static QStringList projectsFrom(const QStringList &recentPaths);
    // The folder shown under a project's name, with the home folder written as "~".
    [[nodiscard]] static QString folderDisplayPath(const QString &path, const QString &home);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class RecentProjectRow;
    void setHovered(const QString &path);
    void rebuild();

    Options m_options;
    QStringList m_recents;
    QString m_hovered;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_content = nullptr;
};
