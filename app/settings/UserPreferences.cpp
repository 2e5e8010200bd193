#include "app/settings/UserPreferences.h"

#include "platform/AppAnalytics.h"
#include "platform/UserDefaults.h"
#include "render/engine/RenderQualityChanged.h"

#include <QStringList>
#include <algorithm>
#include <utility>

namespace {

constexpr ObservationKey isRestoringProperty = "isRestoringFromDefaults";
constexpr ObservationKey themeProperty = "theme";
constexpr ObservationKey renderQualityProperty = "renderQuality";
constexpr ObservationKey enableRealTimePreviewProperty = "enableRealTimePreview";
constexpr ObservationKey showRulersProperty = "showRulers";
constexpr ObservationKey showGridProperty = "showGrid";
constexpr ObservationKey snapToGridProperty = "snapToGrid";
constexpr ObservationKey enableSpecialEffectsProperty = "enableSpecialEffects";
constexpr ObservationKey roundArtboardCornersProperty = "roundArtboardCorners";
constexpr ObservationKey notifyOnBackgroundCompletionProperty = "notifyOnBackgroundCompletion";
constexpr ObservationKey favoriteTemplateSetIDsProperty = "favoriteTemplateSetIDs";
constexpr ObservationKey hasRatedAppStoreProperty = "hasRatedAppStore";
constexpr ObservationKey hasPannedCanvasProperty = "hasPannedCanvas";
constexpr ObservationKey dismissedAnnouncementIDProperty = "dismissedAnnouncementID";
constexpr ObservationKey artboardsCreatedCountProperty = "artboardsCreatedCount";
constexpr ObservationKey ascUploadedDesignsCountProperty = "ascUploadedDesignsCount";
constexpr ObservationKey firstLaunchDateProperty = "firstLaunchDate";

QString enabledText(bool enabled)
{
    return enabled ? QStringLiteral("true") : QStringLiteral("false");
}

QStringList sortedList(const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    std::sort(list.begin(), list.end());
    return list;
}

// The ini format hands a one-element list back as plain text and an empty one as an
// invalid value, so both count as an array of strings when the key exists.
std::optional<QSet<QString>> storedStringSet(const UserDefaults &defaults, const QString &key)
{
    if (!defaults.contains(key))
        return std::nullopt;
    const QVariant value = defaults.value(key);
    if (!value.isValid())
        return QSet<QString> {};
    if (value.typeId() == QMetaType::QString)
        return QSet<QString> { value.toString() };
    if (value.typeId() == QMetaType::QStringList) {
        const QStringList list = value.toStringList();
        return QSet<QString>(list.begin(), list.end());
    }
    if (value.typeId() == QMetaType::QVariantList) {
        QSet<QString> set;
        for (const QVariant &element : value.toList()) {
            if (element.typeId() != QMetaType::QString)
                return std::nullopt;
            set.insert(element.toString());
        }
        return set;
    }
    return std::nullopt;
}

} // namespace

const QList<UserPreferences::Theme> &UserPreferences::allThemes()
{
    static const QList<Theme> themes { Theme::system, Theme::light, Theme::dark };
    return themes;
}

QString UserPreferences::rawValue(Theme theme)
{
    switch (theme) {
    case Theme::system:
        return QStringLiteral("System");
    case Theme::light:
        return QStringLiteral("Light");
    case Theme::dark:
        return QStringLiteral("Dark");
    }
    return {};
}

std::optional<UserPreferences::Theme> UserPreferences::themeFromRawValue(const QString &raw)
{
    for (Theme theme : allThemes()) {
        if (rawValue(theme) == raw)
            return theme;
    }
    return std::nullopt;
}

QString UserPreferences::key(ObservationKey property)
{
    return QStringLiteral("UserPreferences.") + QString::fromLatin1(property.data(), qsizetype(property.size()));
}

UserPreferences::UserPreferences(UserDefaults &defaults, std::shared_ptr<Clock> clock)
    : m_defaults(&defaults)
    , m_clock(std::move(clock))
    , m_firstLaunchDate(m_clock->wallNow())
{
    loadStoredValues();
}

UserPreferences &UserPreferences::shared()
{
    // Never released: views and services hold on to it until the process ends.
    static UserPreferences *const preferences = new UserPreferences(UserDefaults::standard());
    return *preferences;
}

void UserPreferences::loadStoredValues()
{
    UserDefaults &d = *m_defaults;

    if (const auto theme = themeFromRawValue(d.stringValue(key(themeProperty))))
        setTheme(*theme);
    else {
        setTheme(Theme::dark);
        d.setValue(key(themeProperty), rawValue(Theme::dark));
    }

    if (const auto quality = RenderQuality::fromRawValue(d.stringValue(key(renderQualityProperty))))
        setRenderQuality(*quality);
    else {
        setRenderQuality(RenderQuality::high);
        d.setValue(key(renderQualityProperty), RenderQuality(RenderQuality::high).rawValue());
    }

    const auto loadBool = [&d](ObservationKey property, bool fallback, auto setter, UserPreferences &self) {
        const QString k = key(property);
        if (d.contains(k))
            (self.*setter)(d.boolValue(k, fallback));
        else {
            (self.*setter)(fallback);
            d.setValue(k, fallback);
        }
    };
    loadBool(hasRatedAppStoreProperty, false, &UserPreferences::setHasRatedAppStore, *this);
    loadBool(hasPannedCanvasProperty, false, &UserPreferences::setHasPannedCanvas, *this);

    const QString announcementKey = key(dismissedAnnouncementIDProperty);
    if (d.value(announcementKey).typeId() == QMetaType::QString)
        setDismissedAnnouncementID(d.stringValue(announcementKey));
    else {
        setDismissedAnnouncementID(QString());
        d.setValue(announcementKey, QString());
    }

    const auto loadCount = [&d](ObservationKey property, auto setter, UserPreferences &self) {
        const QString k = key(property);
        if (d.contains(k))
            (self.*setter)(d.value(k).toLongLong());
        else {
            (self.*setter)(0);
            d.setValue(k, qint64(0));
        }
    };
    loadCount(artboardsCreatedCountProperty, &UserPreferences::setArtboardsCreatedCount, *this);
    loadCount(ascUploadedDesignsCountProperty, &UserPreferences::setAscUploadedDesignsCount, *this);

    const QString launchKey = key(firstLaunchDateProperty);
    const QVariant storedLaunch = d.value(launchKey);
    if (storedLaunch.typeId() == QMetaType::QDateTime && storedLaunch.toDateTime().isValid())
        setFirstLaunchDate(storedLaunch.toDateTime());
    else {
        setFirstLaunchDate(m_clock->wallNow());
        d.setValue(launchKey, m_firstLaunchDate);
    }

    loadBool(enableSpecialEffectsProperty, true, &UserPreferences::setEnableSpecialEffects, *this);
    loadBool(roundArtboardCornersProperty, true, &UserPreferences::setRoundArtboardCorners, *this);
    loadBool(notifyOnBackgroundCompletionProperty, true, &UserPreferences::setNotifyOnBackgroundCompletion, *this);

    const QString favoritesKey = key(favoriteTemplateSetIDsProperty);
    if (auto favorites = storedStringSet(d, favoritesKey))
        setFavoriteTemplateSetIDs(std::move(*favorites));
    else {
        setFavoriteTemplateSetIDs({});
        d.setValue(favoritesKey, QStringList());
    }

    RenderQuality::setCurrent(m_renderQuality);
    assignObserved(m_registrar, isRestoringProperty, m_isRestoringFromDefaults, false);
}

template <typename T>
void UserPreferences::assign(ObservationKey property, T &storage, T value, void (UserPreferences::*save)(const T &))
{
    T old = storage;
    assignObserved(m_registrar, property, storage, std::move(value));
    if (save)
        (this->*save)(old);
}

template <typename T, typename Change>
void UserPreferences::modify(
    ObservationKey property, T &storage, Change change, void (UserPreferences::*save)(const T &))
{
    T old = storage;
    m_registrar.withMutation(property, [&] { change(storage); });
    (this->*save)(old);
}

bool UserPreferences::isRestoringFromDefaults() const
{
    m_registrar.access(isRestoringProperty);
    return m_isRestoringFromDefaults;
}

UserPreferences::Theme UserPreferences::theme() const
{
    m_registrar.access(themeProperty);
    return m_theme;
}

void UserPreferences::setTheme(Theme theme)
{
    assign(themeProperty, m_theme, theme, &UserPreferences::saveTheme);
}

void UserPreferences::saveTheme(const Theme &old)
{
    if (old == m_theme)
        return;
    m_defaults->setValue(key(themeProperty), rawValue(m_theme));
    if (!m_isRestoringFromDefaults)
        AppAnalytics::capture(
            QStringLiteral("Settings.Theme.changed"), { { QStringLiteral("value"), rawValue(m_theme).toLower() } });
}

RenderQuality UserPreferences::renderQuality() const
{
    m_registrar.access(renderQualityProperty);
    return m_renderQuality;
}

void UserPreferences::setRenderQuality(RenderQuality quality)
{
    assign(renderQualityProperty, m_renderQuality, quality, &UserPreferences::saveRenderQuality);
}

void UserPreferences::saveRenderQuality(const RenderQuality &old)
{
    if (old == m_renderQuality)
        return;
    m_defaults->setValue(key(renderQualityProperty), m_renderQuality.rawValue());
    RenderQuality::setCurrent(m_renderQuality);
    if (m_isRestoringFromDefaults)
        return;
    RenderQualityChanged::post();
    AppAnalytics::capture(
        QStringLiteral("Settings.RenderQuality.changed"), { { QStringLiteral("value"), m_renderQuality.rawValue() } });
}

bool UserPreferences::enableRealTimePreview() const
{
    m_registrar.access(enableRealTimePreviewProperty);
    return m_enableRealTimePreview;
}

bool UserPreferences::showRulers() const
{
    m_registrar.access(showRulersProperty);
    return m_showRulers;
}

void UserPreferences::setShowRulers(bool show)
{
    assign<bool>(showRulersProperty, m_showRulers, show, nullptr);
}

bool UserPreferences::showGrid() const
{
    m_registrar.access(showGridProperty);
    return m_showGrid;
}

void UserPreferences::setShowGrid(bool show)
{
    assign<bool>(showGridProperty, m_showGrid, show, nullptr);
}

bool UserPreferences::snapToGrid() const
{
    m_registrar.access(snapToGridProperty);
    return m_snapToGrid;
}

bool UserPreferences::enableSpecialEffects() const
{
    m_registrar.access(enableSpecialEffectsProperty);
    return m_enableSpecialEffects;
}

void UserPreferences::setEnableSpecialEffects(bool enabled)
{
    assign(enableSpecialEffectsProperty, m_enableSpecialEffects, enabled, &UserPreferences::saveEnableSpecialEffects);
}

void UserPreferences::saveEnableSpecialEffects(const bool &old)
{
    if (old == m_enableSpecialEffects)
        return;
    m_defaults->setValue(key(enableSpecialEffectsProperty), m_enableSpecialEffects);
    if (!m_isRestoringFromDefaults)
        AppAnalytics::capture(QStringLiteral("Settings.SpecialFX.changed"),
            { { QStringLiteral("enabled"), enabledText(m_enableSpecialEffects) } });
}

bool UserPreferences::roundArtboardCorners() const
{
    m_registrar.access(roundArtboardCornersProperty);
    return m_roundArtboardCorners;
}

void UserPreferences::setRoundArtboardCorners(bool round)
{
    assign(roundArtboardCornersProperty, m_roundArtboardCorners, round, &UserPreferences::saveRoundArtboardCorners);
}

void UserPreferences::saveRoundArtboardCorners(const bool &old)
{
    if (old == m_roundArtboardCorners)
        return;
    m_defaults->setValue(key(roundArtboardCornersProperty), m_roundArtboardCorners);
    if (!m_isRestoringFromDefaults)
        AppAnalytics::capture(QStringLiteral("Settings.RoundArtboardCorners.changed"),
            { { QStringLiteral("enabled"), enabledText(m_roundArtboardCorners) } });
}

bool UserPreferences::notifyOnBackgroundCompletion() const
{
    m_registrar.access(notifyOnBackgroundCompletionProperty);
    return m_notifyOnBackgroundCompletion;
}

void UserPreferences::setNotifyOnBackgroundCompletion(bool notify)
{
    assign(notifyOnBackgroundCompletionProperty, m_notifyOnBackgroundCompletion, notify,
        &UserPreferences::saveNotifyOnBackgroundCompletion);
}

void UserPreferences::saveNotifyOnBackgroundCompletion(const bool &old)
{
    if (old != m_notifyOnBackgroundCompletion)
        m_defaults->setValue(key(notifyOnBackgroundCompletionProperty), m_notifyOnBackgroundCompletion);
}

QSet<QString> UserPreferences::favoriteTemplateSetIDs() const
{
    m_registrar.access(favoriteTemplateSetIDsProperty);
    return m_favoriteTemplateSetIDs;
}

void UserPreferences::setFavoriteTemplateSetIDs(QSet<QString> ids)
{
    assign(favoriteTemplateSetIDsProperty, m_favoriteTemplateSetIDs, std::move(ids),
        &UserPreferences::saveFavoriteTemplateSetIDs);
}

void UserPreferences::toggleFavoriteTemplateSet(const QString &id)
{
    modify(
        favoriteTemplateSetIDsProperty, m_favoriteTemplateSetIDs,
        [&id](QSet<QString> &set) {
            if (!set.remove(id))
                set.insert(id);
        },
        &UserPreferences::saveFavoriteTemplateSetIDs);
}

void UserPreferences::pruneFavoriteTemplateSets(const QSet<QString> &offered)
{
    modify(
        favoriteTemplateSetIDsProperty, m_favoriteTemplateSetIDs,
        [&offered](QSet<QString> &set) { set.intersect(offered); }, &UserPreferences::saveFavoriteTemplateSetIDs);
}

void UserPreferences::saveFavoriteTemplateSetIDs(const QSet<QString> &old)
{
    if (old != m_favoriteTemplateSetIDs)
        m_defaults->setValue(key(favoriteTemplateSetIDsProperty), sortedList(m_favoriteTemplateSetIDs));
}

bool UserPreferences::hasRatedAppStore() const
{
    m_registrar.access(hasRatedAppStoreProperty);
    return m_hasRatedAppStore;
}

void UserPreferences::setHasRatedAppStore(bool rated)
{
    assign(hasRatedAppStoreProperty, m_hasRatedAppStore, rated, &UserPreferences::saveHasRatedAppStore);
}

void UserPreferences::saveHasRatedAppStore(const bool &old)
{
    if (old != m_hasRatedAppStore)
        m_defaults->setValue(key(hasRatedAppStoreProperty), m_hasRatedAppStore);
}

bool UserPreferences::hasPannedCanvas() const
{
    m_registrar.access(hasPannedCanvasProperty);
    return m_hasPannedCanvas;
}

void UserPreferences::setHasPannedCanvas(bool panned)
{
    assign(hasPannedCanvasProperty, m_hasPannedCanvas, panned, &UserPreferences::saveHasPannedCanvas);
}

void UserPreferences::saveHasPannedCanvas(const bool &old)
{
    if (old != m_hasPannedCanvas)
        m_defaults->setValue(key(hasPannedCanvasProperty), m_hasPannedCanvas);
}

QString UserPreferences::dismissedAnnouncementID() const
{
    m_registrar.access(dismissedAnnouncementIDProperty);
    return m_dismissedAnnouncementID;
}

void UserPreferences::setDismissedAnnouncementID(const QString &id)
{
    assign(
        dismissedAnnouncementIDProperty, m_dismissedAnnouncementID, id, &UserPreferences::saveDismissedAnnouncementID);
}

void UserPreferences::saveDismissedAnnouncementID(const QString &old)
{
    if (old != m_dismissedAnnouncementID)
        m_defaults->setValue(key(dismissedAnnouncementIDProperty), m_dismissedAnnouncementID);
}

qint64 UserPreferences::artboardsCreatedCount() const
{
    m_registrar.access(artboardsCreatedCountProperty);
    return m_artboardsCreatedCount;
}

void UserPreferences::setArtboardsCreatedCount(qint64 count)
{
    assign(artboardsCreatedCountProperty, m_artboardsCreatedCount, count, &UserPreferences::saveArtboardsCreatedCount);
}

void UserPreferences::addArtboardsCreated(qint64 count)
{
    modify(
        artboardsCreatedCountProperty, m_artboardsCreatedCount, [count](qint64 &value) { value += count; },
        &UserPreferences::saveArtboardsCreatedCount);
}

void UserPreferences::saveArtboardsCreatedCount(const qint64 &old)
{
    if (old != m_artboardsCreatedCount)
        m_defaults->setValue(key(artboardsCreatedCountProperty), m_artboardsCreatedCount);
}

qint64 UserPreferences::ascUploadedDesignsCount() const
{
    m_registrar.access(ascUploadedDesignsCountProperty);
    return m_ascUploadedDesignsCount;
}

void UserPreferences::setAscUploadedDesignsCount(qint64 count)
{
    assign(ascUploadedDesignsCountProperty, m_ascUploadedDesignsCount, count,
        &UserPreferences::saveAscUploadedDesignsCount);
}

void UserPreferences::addAscUploadedDesigns(qint64 count)
{
    modify(
        ascUploadedDesignsCountProperty, m_ascUploadedDesignsCount, [count](qint64 &value) { value += count; },
        &UserPreferences::saveAscUploadedDesignsCount);
}

void UserPreferences::saveAscUploadedDesignsCount(const qint64 &old)
{
    if (old != m_ascUploadedDesignsCount)
        m_defaults->setValue(key(ascUploadedDesignsCountProperty), m_ascUploadedDesignsCount);
}

QDateTime UserPreferences::firstLaunchDate() const
{
    m_registrar.access(firstLaunchDateProperty);
    return m_firstLaunchDate;
}

void UserPreferences::setFirstLaunchDate(const QDateTime &date)
{
    assign<QDateTime>(firstLaunchDateProperty, m_firstLaunchDate, date, nullptr);
}

void UserPreferences::resetOnboardingAndUsageData()
{
    for (ObservationKey property : { hasRatedAppStoreProperty, hasPannedCanvasProperty, dismissedAnnouncementIDProperty,
             artboardsCreatedCountProperty, ascUploadedDesignsCountProperty })
        m_defaults->remove(key(property));
    // Only a value that changes is written, so a key stays absent when its value was the default.
    setHasRatedAppStore(false);
    setHasPannedCanvas(false);
    setDismissedAnnouncementID(QString());
    setArtboardsCreatedCount(0);
    setAscUploadedDesignsCount(0);
}
