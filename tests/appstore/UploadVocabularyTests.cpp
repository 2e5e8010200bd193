#include "appstore/ASCLibraryFailure.h"
#include "appstore/ASCPublishVocabulary.h"
#include "model/catalogs/ASCScreenshotDisplayTypeName.h"
#include "model/catalogs/ASCUploadVocabulary.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/core/VXArtboard.h"

#include <gtest/gtest.h>

namespace {

constexpr float perPixel = 1.0f / 800.0f;

std::shared_ptr<VXArtboard> board(std::optional<QString> preset, int width, int height,
    std::optional<QString> purpose = std::nullopt, std::optional<VXVariation> variation = std::nullopt,
    std::optional<qint64> index = std::nullopt, QString name = {})
{
    return VXArtboard::make({ .name = std::move(name),
        .variation = std::move(variation),
        .sequenceIndex = index,
        .sizePresetID = std::move(preset),
        .assetPurpose = std::move(purpose),
        .size = { float(width) * perPixel, float(height) * perPixel } });
}

VXVariation language(const QString &code)
{
    return { VXVariationKind::language, code };
}

QString failureOf(const std::function<void()> &run)
{
    try {
        run();
    } catch (const ASCLibraryFailure &failure) {
        return failure.errorDescription().value_or("");
    }
    return {};
}

TEST(UploadVocabulary, NamesSizesPlatformsAndClasses)
{
    const auto preset = [](const char *id) { return *ArtboardSizePreset::withID(QString(id)); };
    EXPECT_EQ(ascScreenshotDisplayTypeName(preset("app_store_iphone_duo_closed_landscape")), "iPhone Duo");
    EXPECT_EQ(ascScreenshotDisplayTypeName(preset("app_store_ipad")), preset("app_store_ipad").label);

    EXPECT_TRUE(isRequiredMediumIPhoneSize(2622, 1206));
    EXPECT_TRUE(isRequiredMediumIPhoneSize(1179, 2556));
    EXPECT_FALSE(isRequiredMediumIPhoneSize(1206, 2556));

    const std::pair<const char *, const char *> platforms[]
        = { { "ios", "IPHONE_APP_STORE" }, { "vision_os", "VISION_PRO_APP_STORE" }, { "IPADOS", "IPAD_APP_STORE" },
              { "Mac_OS", "MAC_APP_STORE" }, { "WATCH_OS", "WATCH_APP_STORE" }, { "tv_os", "TV_APP_STORE" } };
    for (const auto &[platform, id] : platforms)
        EXPECT_EQ(ascPlatformID(platform), id) << platform;
    for (const char *unknown : { "visionOS", "tvOS", "", "android" })
        EXPECT_EQ(failureOf([&] { (void)ascPlatformID(unknown); }), "Unsupported App Store platform.") << unknown;

    EXPECT_EQ(ascDisplayClassID(QString("app_store_iphone_medium_landscape")), "IPHONE_DYNAMIC_ISLAND_MEDIUM_DISPLAY");
    EXPECT_EQ(ascDisplayClassID(QString("app_store_iphone_6_5")), "IPHONE_FACE_ID_LARGE_DISPLAY");
    EXPECT_EQ(ascDisplayClassID(QString("app_store_apple_tv")), "DEFAULT");
    EXPECT_EQ(ascDisplayClassID(QString("APP_STORE_IPAD")), std::nullopt);
    EXPECT_EQ(ascDisplayClassID(QString("app_store_apple_watch")), std::nullopt);
    EXPECT_EQ(ascDisplayClassID(std::nullopt), std::nullopt);
}

TEST(UploadVocabulary, EligibilityFollowsTheFamilyOfThePresetOrTheCustomSize)
{
    struct Row {
        std::shared_ptr<VXArtboard> artboard;
        std::optional<QString> displayType;
        bool screenshot;
        QStringList eligible;
    };
    const Row rows[] = {
        { board(QString("app_store_iphone_medium"), 1206, 2622), std::nullopt, true, { "IOS" } },
        { board(QString("app_store_ipad"), 2064, 2752), std::nullopt, true, { "IPADOS" } },
        { board(QString("app_store_header"), 4320, 1080), std::nullopt, false, {} },
        { board(std::nullopt, 1206, 2622), QString("app_store_iphone_medium"), true, { "IOS" } },
        // Only the header preset has this size: no display type, no purpose, no platform.
        { board(std::nullopt, 4320, 1080), std::nullopt, true, {} },
        { board(std::nullopt, 410, 502), QString("app_store_apple_watch"), true, { "WATCH_OS" } },
        { board(std::nullopt, 1206, 2622, QString("header")), std::nullopt, false, {} },
        { board(QString("not_a_preset"), 1000, 1000, QString("header")), std::nullopt, false, {} },
        { board(QString("not_a_preset"), 1000, 1000), std::nullopt, true, {} },
    };
    const QStringList all { "IOS", "IPADOS", "MAC_OS", "WATCH_OS", "VISION_OS", "TV_OS" };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row &row = rows[i];
        EXPECT_EQ(customSizeDisplayType(*row.artboard), row.displayType) << i;
        EXPECT_EQ(isScreenshotArtboard(*row.artboard), row.screenshot) << i;
        for (const QString &platform : all)
            EXPECT_EQ(isScreenshotEligible(*row.artboard, platform), row.eligible.contains(platform))
                << i << " " << platform.toStdString();
    }
    EXPECT_TRUE(isScreenshotEligible(*rows[0].artboard, "ios"));
    EXPECT_EQ(uploadPurpose(*rows[3].artboard), AssetPurpose(AssetPurpose::screenshot));
    EXPECT_EQ(uploadPurpose(*rows[4].artboard), std::nullopt);
    // An earlier catalog preset of the same size decides.
    EXPECT_EQ(customSizeDisplayType(*board(std::nullopt, 1179, 2556)), "app_store_iphone_6_1");
}

TEST(UploadVocabulary, TheRequiredIPhoneSizeIsLookedForPerLanguage)
{
    const std::vector<std::shared_ptr<VXArtboard>> boards { board(QString("app_store_iphone_medium"), 1206, 2622),
        board(QString("app_store_iphone"), 1320, 2868, std::nullopt, language("de")),
        board(QString("app_store_iphone_medium"), 1206, 2622, std::nullopt, language("fr")) };
    EXPECT_TRUE(hasRequiredIPhoneSize(boards, std::nullopt));
    EXPECT_FALSE(hasRequiredIPhoneSize(boards, QString("de")));
    EXPECT_TRUE(hasRequiredIPhoneSize(boards, QString("fr")));
    EXPECT_FALSE(hasRequiredIPhoneSize({ boards[1], boards[2] }, std::nullopt));
    EXPECT_FALSE(hasRequiredIPhoneSize({}, std::nullopt));
}

TEST(UploadVocabulary, LocalesMapAndArtboardsComeInUploadOrder)
{
    EXPECT_EQ(ascLocaleMapping("en-us").locale, "en-US");
    EXPECT_EQ(ascLocaleMapping("en-us").note, std::nullopt);
    EXPECT_EQ(ascLocaleMapping("es-419").note, "Mapped 'es-419' to 'es-MX'.");
    EXPECT_EQ(ascLocaleMapping("tlh").locale, std::nullopt);

    const auto late = board(QString("app_store_iphone"), 1320, 2868, std::nullopt, std::nullopt, std::nullopt, "A");
    const auto second = board(QString("app_store_iphone"), 1320, 2868, std::nullopt, std::nullopt, 2, "B");
    const auto first = board(QString("app_store_iphone"), 1320, 2868, std::nullopt, std::nullopt, 2, " A ");
    const auto german = board(QString("app_store_iphone"), 1320, 2868, std::nullopt, language("de"), 1, "D");
    const auto klingon = board(QString("app_store_iphone"), 1320, 2868, std::nullopt, language("tlh"), 1, "K");
    const std::vector<std::shared_ptr<VXArtboard>> all { late, second, german, first, klingon };
    EXPECT_EQ(artboardsForAppStoreLocale(all, "en-US", std::nullopt),
        (std::vector<std::shared_ptr<VXArtboard>> { first, second, late }));
    EXPECT_EQ(artboardsForAppStoreLocale(all, "de-DE", QString("de")),
        (std::vector<std::shared_ptr<VXArtboard>> { german, first, second, late }));
    EXPECT_EQ(failureOf([&] { (void)artboardsForAppStoreLocale(all, "tlh", std::nullopt); }),
        "Unsupported App Store locale.");
}

} // namespace
