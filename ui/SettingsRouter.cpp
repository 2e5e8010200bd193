/*
 * Keeps one settings tab for the whole process and sets it before the opener runs.
 */
#include "ui/SettingsRouter.h"

SettingsRouter &SettingsRouter::shared()
{
    static SettingsRouter router;
    return router;
}

void SettingsRouter::setSelected(Tab tab)
{
    if (tab == m_selected)
        return;
    // Stored before the signal, so slots that call selected() get the new tab.
    m_selected = tab;
    emit selectedChanged(tab);
}

void SettingsRouter::open(Tab tab)
{
    setSelected(tab);
    if (m_opener)
        m_opener();
}
