/*
 * Puts one tab widget into a layout that fills the window; Qt::Window keeps it top-level even when
 * it has a parent.
 */
#include "app/SettingsWindow.h"

#include <QTabWidget>
#include <QVBoxLayout>

SettingsWindow::SettingsWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(tr("Settings"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("settings.tabs"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    resize(720, 520);
}
