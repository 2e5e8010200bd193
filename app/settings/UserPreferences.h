#pragma once

#include "platform/Clock.h"
#include "platform/Observed.h"
#include "render/engine/RenderQuality.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

class UserDefaults;

// The user's settings and usage counters, one store for the process. Every persisted
// property lives under "UserPreferences.<property>", is loaded once, and is written back
// only when its value really changes. Reading a property registers with the observation
// registrar; observers are told per property name ("theme", "renderQuality", ...).
class UserPreferences
{
public:
    enum class Theme { system, light, dark };

    [[nodiscard]] static const QList<Theme> &allThemes();
    // "System", "Light" or "Dark".
    [[nodiscard]] static QString rawValue(Theme theme);
    // Exact, case-sensitive match of a raw value.
    [[nodiscard]] static std::optional<Theme> themeFromRawValue(const QString &raw);

    // The user-defaults key of a persisted property: "UserPreferences." and its name.
    [[nodiscard]] static QString key(ObservationKey property);

    // Loads every property from `defaults` and writes the default of each key that is
    // missing or unreadable, so later readers of the raw defaults find every key.
    explicit UserPreferences(UserDefaults &defaults, std::shared_ptr<Clock> clock = Clock::system());
    UserPreferences(const UserPreferences &) = delete;
    UserPreferences &operator=(const UserPreferences &) = delete;

    // The process's store over the standard user defaults, created on first use.
    [[nodiscard]] static UserPreferences &shared();

    [[nodiscard]] UserDefaults &defaults() const { return *m_defaults; }
    [[nodiscard]] ObservationRegistrar &observationRegistrar() const { return m_registrar; }

    // True only while the constructor loads the stored values; no analytics event and no
    // render-quality notification goes out meanwhile.
    [[nodiscard]] bool isRestoringFromDefaults() const;

    [[nodiscard]] Theme theme() const;
    void setTheme(Theme theme);
    // Mirrored into RenderQuality::current(); a change posts RenderQualityChanged.
    [[nodiscard]] RenderQuality renderQuality() const;
    void setRenderQuality(RenderQuality quality);

    // In-memory settings, neither loaded nor saved.
    [[nodiscard]] bool enableRealTimePreview() const;
    [[nodiscard]] bool showRulers() const;
    void setShowRulers(bool show);
    [[nodiscard]] bool showGrid() const;
    void setShowGrid(bool show);
    [[nodiscard]] bool snapToGrid() const;

    [[nodiscard]] bool enableSpecialEffects() const;
    void setEnableSpecialEffects(bool enabled);
    [[nodiscard]] bool roundArtboardCorners() const;
    void setRoundArtboardCorners(bool round);
    // Whether completion notifications are posted.
    [[nodiscard]] bool notifyOnBackgroundCompletion() const;
    void setNotifyOnBackgroundCompletion(bool notify);

    // Template sets marked as favourites in the template chooser.
    [[nodiscard]] QSet<QString> favoriteTemplateSetIDs() const;
    void setFavoriteTemplateSetIDs(QSet<QString> ids);
    void toggleFavoriteTemplateSet(const QString &id);
    // Keeps only the favourites among `offered` (sets that are gone disappear). Observers
    // hear of it even when nothing was removed; the key is written only on a change.
    void pruneFavoriteTemplateSets(const QSet<QString> &offered);

    [[nodiscard]] bool hasRatedAppStore() const;
    void setHasRatedAppStore(bool rated);
    // Ends the first-use pan hint.
    [[nodiscard]] bool hasPannedCanvas() const;
    void setHasPannedCanvas(bool panned);
    // The last What's New announcement the user dismissed.
    [[nodiscard]] QString dismissedAnnouncementID() const;
    void setDismissedAnnouncementID(const QString &id);

    // All-time usage counters.
    [[nodiscard]] qint64 artboardsCreatedCount() const;
    void setArtboardsCreatedCount(qint64 count);
    void addArtboardsCreated(qint64 count = 1);
    [[nodiscard]] qint64 ascUploadedDesignsCount() const;
    void setAscUploadedDesignsCount(qint64 count);
    void addAscUploadedDesigns(qint64 count);

    // Stored by the constructor only; assigning changes the value in memory.
    [[nodiscard]] QDateTime firstLaunchDate() const;
    void setFirstLaunchDate(const QDateTime &date);

    // The settings window's reset of onboarding and usage data: the rating, pan hint,
    // dismissed announcement and counters go back to their defaults and their keys are
    // removed (written again at the next start). Settings and favourites are kept.
    void resetOnboardingAndUsageData();

private:
    template <typename T> void assign(Observed<T> &property, T value, void (UserPreferences::*save)(const T &));
    template <typename T, typename Change>
    void modify(Observed<T> &property, Change change, void (UserPreferences::*save)(const T &));

    void saveTheme(const Theme &old);
    void saveRenderQuality(const RenderQuality &old);
    void saveEnableSpecialEffects(const bool &old);
    void saveRoundArtboardCorners(const bool &old);
    void saveNotifyOnBackgroundCompletion(const bool &old);
    void saveFavoriteTemplateSetIDs(const QSet<QString> &old);
    void saveHasRatedAppStore(const bool &old);
    void saveHasPannedCanvas(const bool &old);
    void saveDismissedAnnouncementID(const QString &old);
    void saveArtboardsCreatedCount(const qint64 &old);
    void saveAscUploadedDesignsCount(const qint64 &old);

    void loadStoredValues();

    UserDefaults *m_defaults;
    std::shared_ptr<Clock> m_clock;
    mutable ObservationRegistrar m_registrar;
    Observed<bool> m_isRestoringFromDefaults { m_registrar, "isRestoringFromDefaults", true };
    Observed<Theme> m_theme { m_registrar, "theme", Theme::system };
    Observed<RenderQuality> m_renderQuality { m_registrar, "renderQuality", RenderQuality::high };
    Observed<bool> m_enableRealTimePreview { m_registrar, "enableRealTimePreview", true };
    Observed<bool> m_showRulers { m_registrar, "showRulers", false };
    Observed<bool> m_showGrid { m_registrar, "showGrid", false };
    Observed<bool> m_snapToGrid { m_registrar, "snapToGrid", true };
    Observed<bool> m_enableSpecialEffects { m_registrar, "enableSpecialEffects", true };
    Observed<bool> m_roundArtboardCorners { m_registrar, "roundArtboardCorners", true };
    Observed<bool> m_notifyOnBackgroundCompletion { m_registrar, "notifyOnBackgroundCompletion", true };
    Observed<QSet<QString>> m_favoriteTemplateSetIDs { m_registrar, "favoriteTemplateSetIDs" };
    Observed<bool> m_hasRatedAppStore { m_registrar, "hasRatedAppStore", false };
    Observed<bool> m_hasPannedCanvas { m_registrar, "hasPannedCanvas", false };
    Observed<QString> m_dismissedAnnouncementID { m_registrar, "dismissedAnnouncementID" };
    Observed<qint64> m_artboardsCreatedCount { m_registrar, "artboardsCreatedCount", 0 };
    Observed<qint64> m_ascUploadedDesignsCount { m_registrar, "ascUploadedDesignsCount", 0 };
    Observed<QDateTime> m_firstLaunchDate { m_registrar, "firstLaunchDate" };
};
