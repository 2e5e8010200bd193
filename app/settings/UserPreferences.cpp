#include "app/settings/UserPreferences.h"

#include "platform/AppAnalytics.h"
#include "platform/UserDefaults.h"
#include "render/engine/RenderQualityChanged.h"

#include <QStringList>
#include <algorithm>
#include <utility>

namespace {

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
{
    m_firstLaunchDate.setInitial(m_clock->wallNow());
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

    if (const auto theme = themeFromRawValue(d.stringValue(key(m_theme.key()))))
        setTheme(*theme);
    else {
        setTheme(Theme::dark);
        d.setValue(key(m_theme.key()), rawValue(Theme::dark));
    }

    if (const auto quality = RenderQuality::fromRawValue(d.stringValue(key(m_renderQuality.key()))))
        setRenderQuality(*quality);
    else {
        setRenderQuality(RenderQuality::high);
        d.setValue(key(m_renderQuality.key()), RenderQuality(RenderQuality::high).rawValue());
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
    loadBool(m_hasRatedAppStore.key(), false, &UserPreferences::setHasRatedAppStore, *this);
    loadBool(m_hasPannedCanvas.key(), false, &UserPreferences::setHasPannedCanvas, *this);

    const QString announcementKey = key(m_dismissedAnnouncementID.key());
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
    loadCount(m_artboardsCreatedCount.key(), &UserPreferences::setArtboardsCreatedCount, *this);
    loadCount(m_ascUploadedDesignsCount.key(), &UserPreferences::setAscUploadedDesignsCount, *this);

    const QString launchKey = key(m_firstLaunchDate.key());
    const QVariant storedLaunch = d.value(launchKey);
    if (storedLaunch.typeId() == QMetaType::QDateTime && storedLaunch.toDateTime().isValid())
        setFirstLaunchDate(storedLaunch.toDateTime());
    else {
        setFirstLaunchDate(m_clock->wallNow());
        d.setValue(launchKey, m_firstLaunchDate.peek());
    }

    loadBool(m_enableSpecialEffects.key(), true, &UserPreferences::setEnableSpecialEffects, *this);
    loadBool(m_roundArtboardCorners.key(), true, &UserPreferences::setRoundArtboardCorners, *this);
    loadBool(m_notifyOnBackgroundCompletion.key(), true, &UserPreferences::setNotifyOnBackgroundCompletion, *this);

    const QString favoritesKey = key(m_favoriteTemplateSetIDs.key());
    if (auto favorites = storedStringSet(d, favoritesKey))
        setFavoriteTemplateSetIDs(std::move(*favorites));
    else {
        setFavoriteTemplateSetIDs({});
        d.setValue(favoritesKey, QStringList());
    }

    RenderQuality::setCurrent(m_renderQuality.peek());
    m_isRestoringFromDefaults.set(false);
}

template <typename T>
void UserPreferences::assign(Observed<T> &property, T value, void (UserPreferences::*save)(const T &))
{
    T old = property.peek();
    property.set(std::move(value));
    if (save)
        (this->*save)(old);
}

template <typename T, typename Change>
void UserPreferences::modify(Observed<T> &property, Change change, void (UserPreferences::*save)(const T &))
{
    T old = property.peek();
    property.mutate(change);
    (this->*save)(old);
}

bool UserPreferences::isRestoringFromDefaults() const
{
    return m_isRestoringFromDefaults.get();
}

UserPreferences::Theme UserPreferences::theme() const
{
    return m_theme.get();
}

void UserPreferences::setTheme(Theme theme)
{
    assign(m_theme, theme, &UserPreferences::saveTheme);
}

void UserPreferences::saveTheme(const Theme &old)
{
    if (old == m_theme.peek())
        return;
    m_defaults->setValue(key(m_theme.key()), rawValue(m_theme.peek()));
    if (!m_isRestoringFromDefaults.peek())
        AppAnalytics::capture(QStringLiteral("Settings.Theme.changed"),
            { { QStringLiteral("value"), rawValue(m_theme.peek()).toLower() } });
}

RenderQuality UserPreferences::renderQuality() const
{
    return m_renderQuality.get();
}

void UserPreferences::setRenderQuality(RenderQuality quality)
{
    assign(m_renderQuality, quality, &UserPreferences::saveRenderQuality);
}

void UserPreferences::saveRenderQuality(const RenderQuality &old)
{
    if (old == m_renderQuality.peek())
        return;
    m_defaults->setValue(key(m_renderQuality.key()), m_renderQuality.peek().rawValue());
    RenderQuality::setCurrent(m_renderQuality.peek());
    if (m_isRestoringFromDefaults.peek())
        return;
    RenderQualityChanged::post();
    AppAnalytics::capture(QStringLiteral("Settings.RenderQuality.changed"),
        { { QStringLiteral("value"), m_renderQuality.peek().rawValue() } });
}

bool UserPreferences::enableRealTimePreview() const
{
    return m_enableRealTimePreview.get();
}

bool UserPreferences::showRulers() const
{
    return m_showRulers.get();
}

void UserPreferences::setShowRulers(bool show)
{
    assign<bool>(m_showRulers, show, nullptr);
}

bool UserPreferences::showGrid() const
{
    return m_showGrid.get();
}

void UserPreferences::setShowGrid(bool show)
{
    assign<bool>(m_showGrid, show, nullptr);
}

bool UserPreferences::snapToGrid() const
{
    return m_snapToGrid.get();
}

bool UserPreferences::enableSpecialEffects() const
{
    return m_enableSpecialEffects.get();
}

void UserPreferences::setEnableSpecialEffects(bool enabled)
{
    assign(m_enableSpecialEffects, enabled, &UserPreferences::saveEnableSpecialEffects);
}

void UserPreferences::saveEnableSpecialEffects(const bool &old)
{
    if (old == m_enableSpecialEffects.peek())
        return;
    m_defaults->setValue(key(m_enableSpecialEffects.key()), m_enableSpecialEffects.peek());
    if (!m_isRestoringFromDefaults.peek())
        AppAnalytics::capture(QStringLiteral("Settings.SpecialFX.changed"),
            { { QStringLiteral("enabled"), enabledText(m_enableSpecialEffects.peek()) } });
}

bool UserPreferences::roundArtboardCorners() const
{
    return m_roundArtboardCorners.get();
}

void UserPreferences::setRoundArtboardCorners(bool round)
{
    assign(m_roundArtboardCorners, round, &UserPreferences::saveRoundArtboardCorners);
}

void UserPreferences::saveRoundArtboardCorners(const bool &old)
{
    if (old == m_roundArtboardCorners.peek())
        return;
    m_defaults->setValue(key(m_roundArtboardCorners.key()), m_roundArtboardCorners.peek());
    if (!m_isRestoringFromDefaults.peek())
        AppAnalytics::capture(QStringLiteral("Settings.RoundArtboardCorners.changed"),
            { { QStringLiteral("enabled"), enabledText(m_roundArtboardCorners.peek()) } });
}

bool UserPreferences::notifyOnBackgroundCompletion() const
{
    return m_notifyOnBackgroundCompletion.get();
}

void UserPreferences::setNotifyOnBackgroundCompletion(bool notify)
{
    assign(m_notifyOnBackgroundCompletion, notify, &UserPreferences::saveNotifyOnBackgroundCompletion);
}

void UserPreferences::saveNotifyOnBackgroundCompletion(const bool &old)
{
    if (old != m_notifyOnBackgroundCompletion.peek())
        m_defaults->setValue(key(m_notifyOnBackgroundCompletion.key()), m_notifyOnBackgroundCompletion.peek());
}

QSet<QString> UserPreferences::favoriteTemplateSetIDs() const
{
    return m_favoriteTemplateSetIDs.get();
}

void UserPreferences::setFavoriteTemplateSetIDs(QSet<QString> ids)
{
    assign(m_favoriteTemplateSetIDs, std::move(ids), &UserPreferences::saveFavoriteTemplateSetIDs);
}

void UserPreferences::toggleFavoriteTemplateSet(const QString &id)
{
    modify(
        m_favoriteTemplateSetIDs,
        [&id](QSet<QString> &set) {
            if (!set.remove(id))
                set.insert(id);
        },
        &UserPreferences::saveFavoriteTemplateSetIDs);
}

void UserPreferences::pruneFavoriteTemplateSets(const QSet<QString> &offered)
{
    modify(
        m_favoriteTemplateSetIDs, [&offered](QSet<QString> &set) { set.intersect(offered); },
        &UserPreferences::saveFavoriteTemplateSetIDs);
}

void UserPreferences::saveFavoriteTemplateSetIDs(const QSet<QString> &old)
{
    if (old != m_favoriteTemplateSetIDs.peek())
        m_defaults->setValue(key(m_favoriteTemplateSetIDs.key()), sortedList(m_favoriteTemplateSetIDs.peek()));
}

bool UserPreferences::hasRatedAppStore() const
{
    return m_hasRatedAppStore.get();
}

void UserPreferences::setHasRatedAppStore(bool rated)
{
    assign(m_hasRatedAppStore, rated, &UserPreferences::saveHasRatedAppStore);
}

void UserPreferences::saveHasRatedAppStore(const bool &old)
{
    if (old != m_hasRatedAppStore.peek())
        m_defaults->setValue(key(m_hasRatedAppStore.key()), m_hasRatedAppStore.peek());
}

bool UserPreferences::hasPannedCanvas() const
{
    return m_hasPannedCanvas.get();
}

void UserPreferences::setHasPannedCanvas(bool panned)
{
    assign(m_hasPannedCanvas, panned, &UserPreferences::saveHasPannedCanvas);
}

void UserPreferences::saveHasPannedCanvas(const bool &old)
{
    if (old != m_hasPannedCanvas.peek())
        m_defaults->setValue(key(m_hasPannedCanvas.key()), m_hasPannedCanvas.peek());
}

QString UserPreferences::dismissedAnnouncementID() const
{
    return m_dismissedAnnouncementID.get();
}

void UserPreferences::setDismissedAnnouncementID(const QString &id)
{
    assign(m_dismissedAnnouncementID, id, &UserPreferences::saveDismissedAnnouncementID);
}

void UserPreferences::saveDismissedAnnouncementID(const QString &old)
{
    if (old != m_dismissedAnnouncementID.peek())
        m_defaults->setValue(key(m_dismissedAnnouncementID.key()), m_dismissedAnnouncementID.peek());
}

qint64 UserPreferences::artboardsCreatedCount() const
{
    return m_artboardsCreatedCount.get();
}

void UserPreferences::setArtboardsCreatedCount(qint64 count)
{
    assign(m_artboardsCreatedCount, count, &UserPreferences::saveArtboardsCreatedCount);
}

void UserPreferences::addArtboardsCreated(qint64 count)
{
    modify(
        m_artboardsCreatedCount, [count](qint64 &value) { value += count; },
        &UserPreferences::saveArtboardsCreatedCount);
}

void UserPreferences::saveArtboardsCreatedCount(const qint64 &old)
{
    if (old != m_artboardsCreatedCount.peek())
        m_defaults->setValue(key(m_artboardsCreatedCount.key()), m_artboardsCreatedCount.peek());
}

qint64 UserPreferences::ascUploadedDesignsCount() const
{
    return m_ascUploadedDesignsCount.get();
}

void UserPreferences::setAscUploadedDesignsCount(qint64 count)
{
    assign(m_ascUploadedDesignsCount, count, &UserPreferences::saveAscUploadedDesignsCount);
}

void UserPreferences::addAscUploadedDesigns(qint64 count)
{
    modify(
        m_ascUploadedDesignsCount, [count](qint64 &value) { value += count; },
        &UserPreferences::saveAscUploadedDesignsCount);
}

void UserPreferences::saveAscUploadedDesignsCount(const qint64 &old)
{
    if (old != m_ascUploadedDesignsCount.peek())
        m_defaults->setValue(key(m_ascUploadedDesignsCount.key()), m_ascUploadedDesignsCount.peek());
}

QDateTime UserPreferences::firstLaunchDate() const
{
    return m_firstLaunchDate.get();
}

void UserPreferences::setFirstLaunchDate(const QDateTime &date)
{
    assign<QDateTime>(m_firstLaunchDate, date, nullptr);
}

void UserPreferences::resetOnboardingAndUsageData()
{
    for (ObservationKey property : { m_hasRatedAppStore.key(), m_hasPannedCanvas.key(), m_dismissedAnnouncementID.key(),
             m_artboardsCreatedCount.key(), m_ascUploadedDesignsCount.key() })
        m_defaults->remove(key(property));
    // Only a value that changes is written, so a key stays absent when its value was the default.
    setHasRatedAppStore(false);
    setHasPannedCanvas(false);
    setDismissedAnnouncementID(QString());
    setArtboardsCreatedCount(0);
    setAscUploadedDesignsCount(0);
}
