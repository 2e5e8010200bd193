#pragma once

#include <QPoint>
#include <QWidget>
#include <functional>

class WelcomeSplashContent;

// The welcome window: a borderless, transparent window around the welcome card, which
// the user moves by dragging the card. Every action of the card closes the window
// before it hands over to the document controller.
class WelcomeWindowContent : public QWidget
{
    Q_OBJECT

public:
    struct Actions {
        // The window was closed by its close button or Escape.
        std::function<void()> didDismiss;
        std::function<void()> newDocument;
        std::function<void()> openDocument;
        std::function<void(const QString &path)> openRecent;
        std::function<void()> openTutorials;
        std::function<void(const QString &path)> showInFiles;
        std::function<QStringList()> recentPaths;
    };

    explicit WelcomeWindowContent(Actions actions, QWidget *parent = nullptr);

    [[nodiscard]] WelcomeSplashContent *splash() const { return m_splash; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    Actions m_actions;
    WelcomeSplashContent *m_splash = nullptr;
    QPoint m_dragOffset;
};
