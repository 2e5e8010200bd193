#include "model/core/LanguageRegistry.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <tuple>

namespace {

TEST(LanguageRegistry, NormalizesTags)
{
    const std::pair<QString, QString> rows[] = {
        { " en_us ", "en-US" },
        { "ZH-tw", "zh-Hant" },
        { "zh-CN", "zh-Hans" },
        { "zh-SG", "zh-Hans" },
        { "zh-HK", "zh-Hant" },
        { "zh-MO", "zh-Hant" },
        { "zh-Hans-CN", "zh-Hans-CN" },
        { "zh-Latn-TW", "zh-Latn-TW" },
        { "iw", "he" },
        { "es-419", "es-419" },
        { "sr-latn-rs", "sr-Latn-RS" },
        { "de-DE-1996", "de-DE-1996" },
        { "en-us-posix", "en-US-posix" },
        { "   ", "   " },
        { "-", "-" },
        { "", "" },
    };
    for (const auto &[given, expected] : rows)
        EXPECT_EQ(LanguageRegistry::normalize(given), expected) << given.toStdString();
}

TEST(LanguageRegistry, MapsTagsToAppStoreLocales)
{
    const std::pair<QString, std::optional<QString>> rows[] = {
        { "en", "en-US" },
        { "en-IN", "en-US" },
        { "en-GB", "en-GB" },
        { "fr-BE", "fr-FR" },
        { "pt-br", "pt-BR" },
        { "es-AR", "es-ES" },
        { "es_419", "es-MX" },
        { "es-MX", "es-MX" },
        { "nb-NO", "no" },
        { "he-IL", "he" },
        { "iw", "he" },
        { "zh", "zh-Hans" },
        { "zh-TW", "zh-Hant" },
        { "ZH-hk", "zh-Hant" },
        { "zh-Hant-CN", "zh-Hant" },
        { "de", "de-DE" },
        { "fil", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto &[given, expected] : rows)
        EXPECT_EQ(LanguageRegistry::appStoreLocale(given), expected) << given.toStdString();
    EXPECT_EQ(LanguageRegistry::appStoreLanguageCodes().size(), 50);
    EXPECT_TRUE(LanguageRegistry::sameAppStoreLocale(QString("en"), QString("en-IN")));
    EXPECT_FALSE(LanguageRegistry::sameAppStoreLocale(QString("en"), QString("en-GB")));
    EXPECT_FALSE(LanguageRegistry::sameAppStoreLocale(QString("fil"), QString("fil")));
    EXPECT_FALSE(LanguageRegistry::sameAppStoreLocale(std::nullopt, QString("en")));
}

TEST(LanguageRegistry, FamilyCodesKeepOnlyChineseScripts)
{
    const std::pair<QString, QString> rows[] = {
        { "zh-TW", "zh-Hant" },
        { "zh-Hans-CN", "zh-Hans" },
        { "zh-hant", "zh-Hant" },
        { "zh", "zh" },
        { "zh-Latn", "zh" },
        { "pt-BR", "pt" },
        { "pt_BR", "pt" },
        { "iw-IL", "he" },
        { "", "" },
    };
    for (const auto &[given, expected] : rows)
        EXPECT_EQ(LanguageRegistry::familyCode(given), expected) << given.toStdString();
}

namespace {

// A source language, the system's locale and what a registry rule makes of the two.
struct SourceUnderLocale {
    std::optional<QString> source;
    const char *locale;
    const char *expected;
};

template <typename Rule> void expectUnderEachLocale(std::initializer_list<SourceUnderLocale> rows, Rule rule)
{
    const QLocale saved;
    for (const auto &row : rows) {
        QLocale::setDefault(QLocale(QString::fromLatin1(row.locale)));
        EXPECT_EQ(rule(row.source), QString::fromLatin1(row.expected)) << row.locale;
    }
    QLocale::setDefault(saved);
}

} // namespace

TEST(LanguageRegistry, ATranslationStartsFromTheSourceElseTheSystemElseEnglish)
{
    expectUnderEachLocale(
        {
            { QStringLiteral("zh-TW"), "de_DE", "zh-Hant" },
            { QStringLiteral("pt_BR"), "C", "pt" },
            { std::nullopt, "de_DE", "de" },
            { std::nullopt, "zh_Hant_TW", "zh" },
            { std::nullopt, "C", "en" },
        },
        LanguageRegistry::sourceFamilyCode);
}

// What the document, its source menu and its translations take for the source language.
TEST(LanguageRegistry, TheSourceLanguageIsTheDocumentsElseTheSystemsElseEnglishUS)
{
    expectUnderEachLocale(
        {
            { QStringLiteral("pt_br"), "de_DE", "pt-BR" },
            { QStringLiteral("en"), "de_DE", "en-US" },
            { QStringLiteral("en-GB"), "C", "en-GB" },
            { std::nullopt, "de_DE", "de" },
            { std::nullopt, "en_GB", "en-US" },
            { std::nullopt, "C", "en-US" },
        },
        LanguageRegistry::sourceLanguageCode);
}

TEST(LanguageRegistry, TheTranslatorsLanguagesKeepTheirCodeButChineseTakesItsScript)
{
    // Language, script, family.
    const std::tuple<QString, QString, QString> rows[] = {
        { "de", "", "de" },
        { "zh", "Hans", "zh-Hans" },
        { "zh", "hant", "zh-Hant" },
        { "zh", "Latn", "zh" },
        { "sr", "Hant", "sr" },
        { "", "Hans", "und" },
    };
    for (const auto &[language, script, expected] : rows)
        EXPECT_EQ(LanguageRegistry::translatorFamilyCode(language, script), expected)
            << language.toStdString() << " " << script.toStdString();
}

TEST(LanguageRegistry, OffersTheAppStoreLanguagesButTheSources)
{
    const QStringList fromEnglish = LanguageRegistry::availableLanguages(true, QString("en"));
    EXPECT_EQ(fromEnglish.size(), 49);
    EXPECT_FALSE(fromEnglish.contains("en-US"));
    const QStringList fromBritish = LanguageRegistry::availableLanguages(true, QString("en-GB"));
    EXPECT_FALSE(fromBritish.contains("en-GB"));
    EXPECT_TRUE(fromBritish.contains("en-US"));
    const QStringList all = LanguageRegistry::availableLanguages(true, std::nullopt);
    EXPECT_EQ(all.size(), 50);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    EXPECT_TRUE(LanguageRegistry::availableLanguages(false, std::nullopt).isEmpty());
}

TEST(LanguageRegistry, FlagsComeFromTheTableTheFamilyOrTheRegion)
{
    EXPECT_EQ(LanguageRegistry::flagEmoji("pt-BR"), QString::fromUtf8("\xF0\x9F\x87\xA7\xF0\x9F\x87\xB7"));
    EXPECT_EQ(LanguageRegistry::flagEmoji("zh-TW"), QString::fromUtf8("\xF0\x9F\x87\xB9\xF0\x9F\x87\xBC"));
    EXPECT_EQ(LanguageRegistry::flagEmoji("sr-RS"), QString::fromUtf8("\xF0\x9F\x87\xB7\xF0\x9F\x87\xB8"));
    EXPECT_EQ(LanguageRegistry::flagEmoji("xx"), QString::fromUtf8("\xF0\x9F\x8C\x90"));
}

} // namespace
