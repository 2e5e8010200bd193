#pragma once

#include "platform/Clock.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>

class OnDeviceTranslation;

// Which on-device language packs are installed or can be downloaded, asked of the
// on-device translator language by language and kept for 30 s per source language.
class LanguagePackStatuses
{
public:
    enum class Status { installed, downloadable, unsupported };
    static constexpr double cacheSeconds = 30;

    LanguagePackStatuses(std::shared_ptr<OnDeviceTranslation> translator, std::shared_ptr<Clock> clock);

    // Lower-case target code → status, for every language the translator knows, from the
    // source's family (absent: the system language, else "en").
    QCoro::Task<QHash<QString, Status>> applePackStatuses(std::optional<QString> source);
    // One pair, uncached.
    QCoro::Task<Status> applePackStatus(std::optional<QString> source, QString target);
    // The targets installed or downloadable from the system language.
    QCoro::Task<QSet<QString>> onDeviceTranslatableLanguages();
    void clearApplePackStatusCache();

private:
    struct Entry {
        Clock::TimePoint storedAt;
        QHash<QString, Status> statuses;
    };

    std::shared_ptr<OnDeviceTranslation> m_translator;
    std::shared_ptr<Clock> m_clock;
    std::mutex m_lock;
    QHash<QString, Entry> m_cache;
};
