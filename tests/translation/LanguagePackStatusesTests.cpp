/*
 * Checks how the states of on-device language packs are asked for, normalised and cached. A
 * counting translator answers at once and records each listing and each language pair asked, so
 * the tests can tell a cached answer from a new one. A manual clock sets the age of the cache, and
 * a second test runs against the unsupported translator.
 */
#include "FakeOnDeviceTranslation.h"
#include "TranslationTestSupport.h"
#include "translation/LanguagePackStatuses.h"

namespace {

class CountingTranslator final : public OnDeviceTranslation
{
public:
    void supportedLanguages(std::function<void(std::vector<Language>)> done) override
    {
        ++listings;
        // The list is unsorted, names de twice, holds the source en itself and gives zh in two
        // scripts, so the caller has to sort, drop repeats and leave out the source.
        done({ { "de", {} }, { "en", {} }, { "zh", "Hant" }, { "zh", "Hans" }, { "fr", {} }, { "de", {} } });
    }
    void status(const QString &source, const QString &target, std::function<void(Status)> done) override
    {
        asked.append(source + "->" + target);
        done(target == "de" ? Status::installed : target == "fr" ? Status::supported : Status::unsupported);
    }
    void prepare(const std::optional<QString> &, const QString &, const CancellationToken &,
        std::function<void(Outcome)> done) override
    {
        done({});
    }
    void translate(const std::optional<QString> &, const QString &, std::vector<Request>, const CancellationToken &,
        std::function<void(Response)>, std::function<void(Outcome)> done) override
    {
        done({});
    }
    int listings = 0;
    QStringList asked;
};

TEST(LanguagePackStatuses, AskEachTargetOnceAndKeepTheAnswerFor30Seconds)
{
    using Status = LanguagePackStatuses::Status;
    const auto translator = std::make_shared<CountingTranslator>();
    const auto clock = std::make_shared<ManualClock>();
    LanguagePackStatuses packs(translator, clock);
    const auto statuses = finished(packs.applePackStatuses(QString("en-GB")));
    // The keys of the result are in lower case, zh-hans, while the translator is asked for
    // zh-Hans.
    EXPECT_EQ(statuses,
        (QHash<QString, Status> { { "de", Status::installed }, { "fr", Status::downloadable },
            { "zh-hans", Status::unsupported }, { "zh-hant", Status::unsupported } }));
    // en-GB is reduced to en before asking, and de is asked for once.
    EXPECT_EQ(translator->asked, (QStringList { "en->de", "en->fr", "en->zh-Hans", "en->zh-Hant" }));

    // At 29.9 s the answer fetched for en-GB still serves en. The further 0.1 s brings its age to
    // exactly 30 s, which already counts as expired.
    clock->advanceSeconds(29.9);
    (void)finished(packs.applePackStatuses(QString("en")));
    EXPECT_EQ(translator->listings, 1);
    clock->advanceSeconds(0.1);
    (void)finished(packs.applePackStatuses(QString("en")));
    EXPECT_EQ(translator->listings, 2);
    packs.clearApplePackStatusCache();
    (void)finished(packs.applePackStatuses(QString("en")));
    EXPECT_EQ(translator->listings, 3);
    // fr-CA has no entry of its own and is answered by fr.
    EXPECT_EQ(finished(packs.applePackStatus(std::nullopt, "fr-CA")), Status::downloadable);
}

TEST(LanguagePackStatuses, TheLinuxTranslatorOffersNothing)
{
    LanguagePackStatuses packs(OnDeviceTranslation::unsupported(), std::make_shared<ManualClock>());
    EXPECT_TRUE(finished(packs.onDeviceTranslatableLanguages()).isEmpty());
    EXPECT_EQ(finished(packs.applePackStatus(QString("en"), "de")), LanguagePackStatuses::Status::unsupported);
}

} // namespace
