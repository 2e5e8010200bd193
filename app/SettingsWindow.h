#pragma once

#include <QWidget>

class QTabWidget;

// The Settings window. Its tabs come from the settings work; until then it is an
// empty tab strip with the window's title and size.
class SettingsWindow : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsWindow(QWidget *parent = nullptr);

    [[nodiscard]] QTabWidget *tabs() const { return m_tabs; }

private:
    QTabWidget *m_tabs = nullptr;
};
