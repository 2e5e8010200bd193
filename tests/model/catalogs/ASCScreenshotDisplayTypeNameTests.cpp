/*
 * Checks that the tested iPhone ids give fixed App Store names, while other ids fall back to the
 * preset's own label.
 */
#include "model/catalogs/ASCScreenshotDisplayTypeName.h"
#include "model/catalogs/ArtboardSizePreset.h"

#include <gtest/gtest.h>

TEST(ASCScreenshotDisplayTypeName, IPhoneTypesHaveFixedNamesOthersTheirLabel)
{
    const std::pair<const char *, QString> cases[] = {
        { "app_store_iphone", QStringLiteral("iPhone 6.9\u2033 for App Store") },
        { "app_store_iphone_6_5_landscape", QStringLiteral("iPhone 6.5\u2033 for App Store (Landscape)") },
        { "app_store_iphone_medium", QStringLiteral("iPhone Medium for App Store") },
        { "app_store_iphone_duo_closed_landscape", QStringLiteral("iPhone Duo") },
        { "app_store_ipad", QStringLiteral("Label of app_store_ipad") },
        { "custom", QStringLiteral("Label of custom") },
    };
    for (const auto &[id, name] : cases) {
        ArtboardSizePreset preset;
        preset.id = QString::fromLatin1(id);
        // The label is built from the id, so a result taken from the label can be told apart from
        // a fixed name, and a mix-up between rows shows.
        preset.label = QStringLiteral("Label of ") + preset.id;
        EXPECT_EQ(ascScreenshotDisplayTypeName(preset), name) << id;
    }
}
