#pragma once

#include "app/settings/UserPreferences.h"

#include <QDateTime>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class ThemePicker;
class UserDefaults;

// The settings window's General page: appearance, preview quality, rounded corners,
// updates, the analytics opt-in and "Reset Cache & Onboarding". It keeps nothing itself:
// the preferences object saves each choice and sends its events.
class GeneralTab : public QWidget
{
    Q_OBJECT
public:
    // What the page asks of the rest of the application; tests install their own.
    struct Actions {
        std::function<bool(QWidget *parent)> confirmReset; // the "Reset Cache & Onboarding?" alert
        std::function<void()> checkForUpdates;
        std::function<void(bool)> setAnalyticsEnabled; // stores "tdEnabled" and tells the client
        std::function<void()> openPrivacyPolicy;
        std::function<void()> removeThumbnailCache;
        std::function<void()> pruneAgentStaging; // every staged asset
        std::function<QDateTime()> now;
    };
    static inline constexpr qint64 importedImagesPruneAge = 2'592'000; // 30 days

    GeneralTab(UserPreferences &preferences, UserDefaults &defaults, Actions actions, QWidget *parent = nullptr);

    // Clears onboarding, tips and usage counters, empties caches and prunes old imports.
    static void resetCacheAndOnboarding(UserPreferences &preferences, UserDefaults &defaults, const Actions &actions);
    // Deletes imported images last modified more than `ageSeconds` before `now`; hidden
    // files and folders stay.
    static void pruneImportedImages(qint64 ageSeconds, const QDateTime &now);

    [[nodiscard]] ThemePicker *themePicker() const { return m_themePicker; }
    [[nodiscard]] QComboBox *qualityPicker() const { return m_quality; }
    [[nodiscard]] QCheckBox *roundCornersToggle() const { return m_roundCorners; }
    [[nodiscard]] QCheckBox *analyticsToggle() const { return m_analytics; }
    // Asks for confirmation, then resets.
    void requestReset();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    UserPreferences &m_preferences;
    UserDefaults &m_defaults;
    Actions m_actions;
    ThemePicker *m_themePicker = nullptr;
    QComboBox *m_quality = nullptr;
    QCheckBox *m_roundCorners = nullptr;
    QCheckBox *m_automaticUpdates = nullptr;
    QCheckBox *m_analytics = nullptr;
    Cancellable m_observation;
};
