#pragma once

#include <QSize>
#include <QWidget>
#include <functional>

class QToolButton;
class RecentProjectsPanel;

// The welcome card: the application's icon, name and tagline, the create, open and
// tutorials buttons, and the recent projects beside them. It only calls the actions it
// is given and never closes a window itself.
class WelcomeSplashContent : public QWidget
{
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> onDismiss;
        std::function<void()> onNewDocument;
        std::function<void()> onOpenDocument;
        std::function<void(const QString &path)> onOpenRecent;
        std::function<void()> onTutorials;
        std::function<void(const QString &path)> onShowInFiles;
        std::function<QStringList()> recentPaths;
    };

    static constexpr QSize cardSize { 660, 420 };
    static constexpr int cornerRadius = 16;
    static constexpr int closeSymbolSize = 18;

    explicit WelcomeSplashContent(Actions actions, QWidget *parent = nullptr);

    [[nodiscard]] RecentProjectsPanel *recentProjects() const { return m_recents; }
    // The close button's action, which Escape also takes.
    void dismiss();
    // The recent projects take 42 % of the card, at least 220 points.
    [[nodiscard]] static double recentsPanelWidth(double cardWidth);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Actions m_actions;
    RecentProjectsPanel *m_recents = nullptr;
    QToolButton *m_close = nullptr;
};
