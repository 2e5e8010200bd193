/*
 * Answers which languages the on-device translator can handle from a given source, and whether
 * each is installed or still to be downloaded. The full listing asks the translator for its
 * languages, then for the status of each pair, and caches the result by source family for a
 * limited time. The single-pair query goes to the translator directly, while the set of
 * translatable languages is derived from the full listing. A lock guards the cache but is not held
 * while a coroutine waits.
 */
#include "translation/LanguagePackStatuses.h"

#include "model/core/LanguageRegistry.h"
#include "platform/CallbackAwaiter.h"
#include "platform/OnDeviceTranslation.h"

#include <QStringList>

namespace {

// A value outside the listed cases ends up as unsupported, so an unknown answer does not offer a
// language.
LanguagePackStatuses::Status fromTranslator(OnDeviceTranslation::Status status)
{
    switch (status) {
    case OnDeviceTranslation::Status::installed:
        return LanguagePackStatuses::Status::installed;
    case OnDeviceTranslation::Status::supported:
        return LanguagePackStatuses::Status::downloadable;
    case OnDeviceTranslation::Status::unsupported:
        break;
    }
    return LanguagePackStatuses::Status::unsupported;
}

} // namespace

LanguagePackStatuses::LanguagePackStatuses(
    std::shared_ptr<OnDeviceTranslation> translator, std::shared_ptr<Clock> clock)
    : m_translator(std::move(translator))
    , m_clock(std::move(clock))
{
}

// The source is taken by value because the coroutine outlives the call's arguments. This object
// must stay alive until the task finishes, as the code after each wait uses its members.
QCoro::Task<QHash<QString, LanguagePackStatuses::Status>> LanguagePackStatuses::applePackStatuses(
    std::optional<QString> source)
{
    const QString family = LanguageRegistry::sourceFamilyCode(source);
    const QString key = family.toLower();
    {
        // The inner scope releases the lock before the first wait. Holding a mutex across one
        // would block other callers, and the coroutine might resume on another thread, which may
        // not unlock it.
        const std::lock_guard guard(m_lock);
        const auto cached = m_cache.constFind(key);
        if (cached != m_cache.cend() && Clock::seconds(m_clock->now() - cached->storedAt) < cacheSeconds)
            co_return cached->statuses;
    }
    OnDeviceTranslation &translator = *m_translator;
    // Named: GCC 12 destroys temporaries of a co_await expression twice.
    CallbackAwaiter<std::vector<OnDeviceTranslation::Language>> listing(
        [&translator](auto deliver) { translator.supportedLanguages(std::move(deliver)); });
    const auto languages = co_await std::move(listing);
    QStringList targets;
    for (const auto &language : languages) {
        const QString code = LanguageRegistry::translatorFamilyCode(language.languageCode, language.script);
        // Several listed languages can reduce to one code; keeping the first avoids asking for the
        // same pair twice.
        if (!targets.contains(code))
            targets.append(code);
    }
    targets.sort();
    QHash<QString, Status> statuses;
    for (const QString &target : targets) {
        // The source's own family is skipped, so it has no entry in the result. Callers must not
        // read a missing key as unsupported.
        if (target == family)
            continue;
        CallbackAwaiter<OnDeviceTranslation::Status> asking([&translator, family, target](auto deliver) {
            translator.status(family, LanguageRegistry::familyCode(target), std::move(deliver));
        });
        const auto status = co_await std::move(asking);
        // Keys are lower case, so lookups must use lower-case codes.
        statuses.insert(target.toLower(), fromTranslator(status));
    }
    const std::lock_guard guard(m_lock);
    // The age counts from the end of the queries, not from their start.
    m_cache.insert(key, { m_clock->now(), statuses });
    co_return statuses;
}

QCoro::Task<LanguagePackStatuses::Status> LanguagePackStatuses::applePackStatus(
    std::optional<QString> source, QString target)
{
    OnDeviceTranslation &translator = *m_translator;
    const QString family = LanguageRegistry::sourceFamilyCode(source);
    CallbackAwaiter<OnDeviceTranslation::Status> asking([&translator, family, target](auto deliver) {
        translator.status(family, LanguageRegistry::familyCode(target), std::move(deliver));
    });
    co_return fromTranslator(co_await std::move(asking));
}

QCoro::Task<QSet<QString>> LanguagePackStatuses::onDeviceTranslatableLanguages()
{
    auto asking = applePackStatuses(LanguageRegistry::systemLanguageCode());
    const auto statuses = co_await asking;
    QSet<QString> codes;
    for (auto it = statuses.cbegin(); it != statuses.cend(); ++it) {
        // A pack still to be downloaded counts as translatable. The system language's own family
        // is absent, having no entry in the listing.
        if (it.value() != Status::unsupported)
            codes.insert(it.key());
    }
    co_return codes;
}

void LanguagePackStatuses::clearApplePackStatusCache()
{
    const std::lock_guard guard(m_lock);
    m_cache.clear();
}
