#pragma once

#include <QObject>
#include <functional>

// Which tab the settings window shows, shared by every window: a window that wants the
// settings opened at a tab sets it here and asks for the window. The choice is not saved,
// so each run starts at General.
class SettingsRouter : public QObject
{
    Q_OBJECT
public:
    enum class Tab { general, translations, capture, publish, shortcuts, mcp };

    [[nodiscard]] static SettingsRouter &shared();

    [[nodiscard]] Tab selected() const { return m_selected; }
    // Tells only of a real change.
    void setSelected(Tab tab);

    // Shows or raises the settings window at `tab`; the application installs the opener.
    void open(Tab tab);
    void setOpener(std::function<void()> opener) { m_opener = std::move(opener); }

signals:
    void selectedChanged(SettingsRouter::Tab tab);

private:
    Tab m_selected = Tab::general;
    std::function<void()> m_opener;
};
