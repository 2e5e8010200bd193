/*
 * Wraps the welcome card in a frameless window and turns the card's callbacks into calls on the
 * owner's actions. Dismissing, creating and opening hide the window before the owner's action
 * runs, while the tutorials, show-in-files and recent-paths callbacks are handed to the card
 * unchanged and leave it open. Mouse events move the window, since it has no title bar.
 */
#include "app/welcome/WelcomeWindowContent.h"

#include "app/welcome/WelcomeSplashContent.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

WelcomeWindowContent::WelcomeWindowContent(Actions actions, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("welcomeWindow"));
    setWindowTitle(tr("Welcome to Glimmet"));
    setAttribute(Qt::WA_TranslucentBackground);

    // Each action closes the window first, then asks for the document.
    const auto dismissThen = [this](std::function<void()> next) {
        // The lambda owns its copy of the action, and an empty one still hides the window.
        return [this, next = std::move(next)] {
            hide();
            if (next)
                next();
        };
    };
    WelcomeSplashContent::Actions card;
    card.onDismiss = dismissThen(m_actions.didDismiss);
    card.onNewDocument = dismissThen(m_actions.newDocument);
    card.onOpenDocument = dismissThen(m_actions.openDocument);
    card.onOpenRecent = [this](const QString &path) {
        hide();
        if (m_actions.openRecent)
            m_actions.openRecent(path);
    };
    card.onTutorials = m_actions.openTutorials;
    card.onShowInFiles = m_actions.showInFiles;
    card.recentPaths = m_actions.recentPaths;
    m_splash = new WelcomeSplashContent(std::move(card), this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splash);
    setFixedSize(WelcomeSplashContent::cardSize);
}

void WelcomeWindowContent::mousePressEvent(QMouseEvent *event)
{
    // The offset is the grip point inside the window: a press at (500, 300) with the window at
    // (400, 250) stores (100, 50), so moving to (510, 300) puts the window at (410, 250).
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QWidget::mousePressEvent(event);
}

void WelcomeWindowContent::mouseMoveEvent(QMouseEvent *event)
{
    // Move events carry no single button, so the held ones are tested.
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragOffset);
    QWidget::mouseMoveEvent(event);
}

void WelcomeWindowContent::keyPressEvent(QKeyEvent *event)
{
    // Reaches the window itself when no control has the focus.
    if (event->key() == Qt::Key_Escape) {
        m_splash->dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WelcomeWindowContent::closeEvent(QCloseEvent *event)
{
    // Closed by the window manager (Alt+F4): the same as the close button.
    event->accept();
    hide();
    if (m_actions.didDismiss)
        m_actions.didDismiss();
}
