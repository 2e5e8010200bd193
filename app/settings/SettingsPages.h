#pragma once

#include "app/settings/SettingsWindow.h"

// The application's settings pages, made when their tab is chosen.
[[nodiscard]] SettingsWindow::PageFactory applicationSettingsPages();

// The General page's reset confirmation as the application asks it.
[[nodiscard]] bool confirmResetCacheAndOnboarding(QWidget *parent);
