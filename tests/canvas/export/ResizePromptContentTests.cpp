/*
 * Checks the wording of the resize prompt and the condition on its accept call. Prompts are built
 * from a plan, a permission flag and a callback, then read or accepted. The number formatting test
 * also swaps the process-wide default locale.
 */
#include "canvas/export/ResizePromptContent.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

TEST(ResizePromptTest, TheTextsFollowThePlansCounts)
{
    struct Case {
        int states, languages;
        const char *cardTitle;
        const char *subtitle;
    };
    // Only a count of exactly 1 gets the singular title or drops the language clause, so 0
    // languages still reads "Across 0 languages".
    const Case cases[] = {
        { 1, 1, "Resize this screenshot", "Text, images, and devices stay in proportion." },
        { 12, 3, "Resize all 12 screenshots", "Across 3 languages. Text, images, and devices stay in proportion." },
        { 2, 0, "Resize all 2 screenshots", "Across 0 languages. Text, images, and devices stay in proportion." },
        { 0, 1, "Resize all 0 screenshots", "Text, images, and devices stay in proportion." },
    };
    for (const auto &c : cases) {
        const ResizePromptContent prompt({ c.states, c.languages, { 1290, 2796 }, QUuid::createUuid() }, true, {});
        EXPECT_EQ(prompt.cardTitle(), c.cardTitle);
        EXPECT_EQ(prompt.cardSubtitle(), c.subtitle);
    }
}

TEST(ResizePromptTest, TheRequiredSizeNeverGroupsThousands)
{
    // A default-constructed QLocale copies the current default, so it must be taken before the
    // loop changes it.
    const QLocale previous;
    for (const char *locale : { "en_US", "de_DE", "fr_FR" }) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        const ResizePromptContent prompt({ 1, 1, { 1290, 2796 }, {} }, true, {});
        EXPECT_EQ(prompt.requirement(),
            QString::fromUtf8("App Store Connect now requires 1290\u00A0×\u00A02796 iPhone screenshots. Glimmet can "
                              "update this project for you."))
            << locale;
    }
    QLocale::setDefault(previous);
}

TEST(ResizePromptTest, YesRunsTheResizeOnceAndOnlyWhenItMay)
{
    int resized = 0;
    const ResizePromptContent allowed({ 1, 1, { 1290, 2796 }, {} }, true, [&] { ++resized; });
    EXPECT_TRUE(allowed.accept());
    EXPECT_EQ(resized, 1);
    // Both prompts share the counter, so its staying at 1 shows that the barred one did not run
    // its callback.
    const ResizePromptContent barred({ 1, 1, { 1290, 2796 }, {} }, false, [&] { ++resized; });
    EXPECT_FALSE(barred.accept());
    EXPECT_EQ(resized, 1);
}

} // namespace
