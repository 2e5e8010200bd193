/*
 * Checks how App Store texts are prepared for upload: a text is first composed to its shortest
 * Unicode form and then cut to a limit counted in visible characters. One test drives the cutting
 * function directly with a table of texts, the other checks that an entry applies a separate limit
 * to each of its three fields.
 */
#include "model/package/AppStoreMetadataEntry.h"

#include <gtest/gtest.h>

namespace {

QString repeated(const QString &unit, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += unit;
    return text;
}

// U+1F1E9 U+1F1EA, the German flag: two code points, four UTF-16 units, one character.
const QString germanFlag = QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA");
const QString composedE = QString::fromUtf8("\xC3\xA9");
// The letter e followed by U+0301: two UTF-16 units that compose to the single unit of composedE.
const QString decomposedE = QString::fromUtf8("e\xCC\x81");

TEST(AppStoreTextsUploadForm, EachTextIsComposedThenCutToItsLimitInCharacters)
{
    struct Case {
        const char *name;
        QString text;
        int limit;
        QString expected;
    };
    // In the flag case, 169 letters and the flag make 170 characters but 173 UTF-16 units, so a
    // cut by units would split the flag; only the "b", character 171, goes.
    const Case cases[] = {
        { "171 letters lose the last", repeated("a", 171), 170, repeated("a", 170) },
        { "exactly the limit stays", repeated("a", 170), 170, repeated("a", 170) },
        { "a combining accent is composed", decomposedE, 170, composedE },
        // Before composing these are 342 units; the cut counts what the user sees.
        { "decomposed letters count once each", repeated(decomposedE, 171), 170, repeated(composedE, 170) },
        { "a flag at the cut stays whole", repeated("a", 169) + germanFlag + "b", 170,
            repeated("a", 169) + germanFlag },
        { "flags count one character each", repeated(germanFlag, 171), 170, repeated(germanFlag, 170) },
        { "spaces are not trimmed", "  hi  ", 170, "  hi  " },
        { "empty stays empty", "", 170, "" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(AppStoreMetadataEntry::preparedText(c.text, c.limit), c.expected) << c.name;
}

TEST(AppStoreTextsUploadForm, TheEntryCutsDescriptionPromotionalTextAndWhatsNewToTheirOwnLimits)
{
    // The promotional text is 200 long and loses 30 characters; the 4001 decomposed letters are
    // 8002 units, yet only one letter is lost.
    const AppStoreMetadataEntry entry { repeated("d", 4001), repeated("p", 200), repeated(decomposedE, 4001) };
    const AppStoreMetadataEntry prepared = entry.preparedForUpload();
    EXPECT_EQ(prepared.description, repeated("d", 4000));
    EXPECT_EQ(prepared.promotionalText, repeated("p", 170));
    EXPECT_EQ(prepared.whatsNew, repeated(composedE, 4000));
}

} // namespace
