/*
 * Checks the text side of characters the store won't take: finding and removing control
 * characters, naming them visibly, reading rejected ones out of error messages and remembering
 * them between launches. The parts form a chain, in which rejections() turns an error detail into
 * characters per field, the memory keeps those characters in user defaults, and later texts are
 * searched and cleaned with such a list. Inputs are mostly built from code points, because many of
 * these characters can't be seen in source.
 */
#include "appstore/metadata/AppStoreMetadataRejectionMemory.h"
#include "appstore/metadata/AppStoreMetadataText.h"
#include "platform/UserDefaults.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace {

using Text = AppStoreMetadataText;

QString scalars(std::initializer_list<char32_t> list)
{
    // The length is passed explicitly, so a NUL inside the list stays part of the string instead
    // of ending it.
    const std::vector<char32_t> v(list);
    return QString::fromUcs4(v.data(), qsizetype(v.size()));
}

TEST(MetadataHiddenCharacters, FindsEachControlOnceAndKeepsEverythingElse)
{
    // Four of the twelve scalars go: both NULs, U+0085 and U+007F. Tab, line feed and carriage
    // return are controls too but are kept, and so are the no-break space and the zero-width
    // space, which are invisible without being controls.
    const QString text = scalars({ 'a', 0x00, '\t', 0x00, 'b', 0x85, '\n', 0xA0, 0x200B, '\r', 0x7F, 'c' });
    EXPECT_EQ(Text::hiddenCharacters(scalars({ 0x00, '\t', 0x00 })), (std::vector<char32_t> { 0x00 }));
    EXPECT_EQ(Text::hiddenCharacters(text), (std::vector<char32_t> { 0x00, 0x85, 0x7F }));
    EXPECT_EQ(Text::removingHiddenCharacters(text), scalars({ 'a', '\t', 'b', '\n', 0xA0, 0x200B, '\r', 'c' }));
    EXPECT_TRUE(Text::hiddenCharacters("tab\tline\nreturn\r").empty());
    EXPECT_EQ(Text::removingHiddenCharacters(""), "");
}

TEST(MetadataDescriptions, ScalarsReadVisibly)
{
    // Some controls read as their abbreviation; others, and characters with no visible shape, as
    // U+ with at least four digits. A combining accent is set on a dotted circle (U+25CC), since
    // it would otherwise attach to the character before it.
    const std::vector<std::pair<char32_t, QString>> rows {
        { 0x00, "NUL" },
        { 0x1B, "ESC" },
        { 0x7F, "DEL" },
        { 0x09, "U+0009" },
        { 0x85, "U+0085" },
        { 0xA0, "U+00A0" },
        { 0x200B, "U+200B" },
        { 0x2028, "U+2028" },
        { 0xE000, "U+E000" },
        { 0x0301, scalars({ 0x25CC, 0x0301 }) },
        { 0xE9, scalars({ 0xE9 }) },
        { 0x1F600, scalars({ 0x1F600 }) },
    };
    for (const auto &[scalar, described] : rows)
        EXPECT_EQ(Text::describe(scalar), described) << std::hex << uint(scalar);
    // Two scalars, a hand and a skin tone, that form one character. It is shown as it is, while
    // the single invisible U+200B is spelled out.
    const QString thumbs = scalars({ 0x1F44D, 0x1F3FD });
    EXPECT_EQ(Text::describeCharacters({ scalars({ 0x200B }), thumbs }), "U+200B, " + thumbs);
}

TEST(MetadataRejections, ErrorDetailsAreReadStatementByStatement)
{
    using Field = Text::Field;
    struct Row {
        QString detail;
        std::vector<Text::Rejection> expected;
    };
    const QString grinning = scalars({ 0x1F600 });
    // A statement needs the phrase with its colon and at least one character after it; ", ,."
    // yields nothing, but the statement behind it is still read. The full stop in "1.5" ends no
    // statement. Codes are read in either letter case and decoded, except those that are no valid
    // scalar or have too few or too many digits: U+D800, U+12 and U+0001F600 stay as text. Where
    // two fields are named, the later one is taken.
    const std::vector<Row> rows {
        { "The description can't contain the following characters: U+1F600, ™.",
            { { Field::description, { grinning, "™" } } } },
        { "Promotional text may not contain the following character: u+00a0. Sorry - What’s New can't contain the "
          "following characters: x, 1.5",
            { { Field::promotionalText, { scalars({ 0xA0 }) } }, { Field::whatsNew, { "x", "1.5" } } } },
        { "Something must not contain the following characters: U+D800, U+12, U+0001F600.",
            { { std::nullopt, { "U+D800", "U+12", "U+0001F600" } } } },
        { "The description and what's new contain the following character: ©", { { Field::whatsNew, { "©" } } } },
        { "The description can't contain the following characters U+1F600.", {} },
        { "Description can't contain the following characters: , ,. Promotional text can't contain the following "
          "character: ™",
            { { Field::promotionalText, { "™" } } } },
        { "", {} },
    };
    for (const Row &row : rows)
        EXPECT_EQ(Text::rejections(row.detail), row.expected) << row.detail.toStdString();
}

TEST(MetadataRememberedCharacters, FoundAfterComposingAndRemovedLongestFirst)
{
    const QString composedE = scalars({ 0xE9 });
    const QString typed = scalars({ 'c', 'a', 'f', 'e', 0x0301, '!' });
    // The text holds "e" plus U+0301 and the remembered character is the single U+00E9, so they
    // match only once the text has been composed.
    EXPECT_EQ(Text::rejectedCharacters(typed, { composedE, "x" }), QStringList { composedE });
    EXPECT_TRUE(Text::rejectedCharacters(typed, {}).isEmpty());
    const QString flag = scalars({ 0x1F1E9, 0x1F1EA });
    const QString text = "a" + flag + "b" + scalars({ 0x1F1E9 });
    // The flag consists of two scalars and its first is on the list as well. Taking that one out
    // first would break the flag and leave U+1F1EA behind.
    EXPECT_EQ(Text::removingRejectedCharacters(text, { flag, scalars({ 0x1F1E9 }) }), "ab");
    // Composing happens even with nothing to remove.
    EXPECT_EQ(Text::removingRejectedCharacters(typed, {}), scalars({ 'c', 'a', 'f', 0xE9, '!' }));
    // Between two spaces the removed character takes one of them along; at an edge or beside a word, none.
    EXPECT_EQ(Text::removingRejectedCharacters("Great \u2122 app \u2122", { "\u2122" }), "Great app ");
    EXPECT_EQ(Text::removingRejectedCharacters("Pro\u2122  tips", { "\u2122" }), "Pro  tips");
}

class MetadataRejectionMemoryTest : public ::testing::Test
{
protected:
    // A fresh name per test keeps values stored by another test or an earlier run from being
    // loaded.
    QString suite = "MetadataRejectionMemory-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
};

TEST_F(MetadataRejectionMemoryTest, RemembersAcrossLaunchesAndWritesOnlyNews)
{
    const QString grinning = scalars({ 0x1F600 });
    {
        UserDefaults defaults(suite);
        AppStoreMetadataRejectionMemory memory(defaults);
        int changes = 0;
        const Cancellable watch
            = memory.registrar().observe({ "characters" }, [&](ObservationKey, ObservationRegistrar::Phase p) {
                  // The observer is called for more than one phase of a change; counting DidSet
                  // alone gives one per change.
                  changes += p == ObservationRegistrar::Phase::DidSet;
              });
        const auto rejections = Text::rejections("Description can't contain the following characters: U+1F600, ™.");
        QStringList all;
        for (const auto &rejection : rejections)
            all += rejection.characters;
        memory.remember(all);
        // The characters were passed with the emoji first but are stored in sorted order, so the
        // saved list doesn't depend on the order of a set.
        EXPECT_EQ(defaults.value(AppStoreMetadataRejectionMemory::defaultsKey).toStringList(),
            (QStringList { "™", grinning }));
        // Replaces the stored list behind the memory's back. Remembering a known character and an
        // empty string must write nothing, which shows in the sentinel surviving; save() then
        // writes the remembered set over it.
        defaults.setValue(AppStoreMetadataRejectionMemory::defaultsKey, QStringList { "sentinel" });
        memory.remember({ "™", "" });
        EXPECT_EQ(
            defaults.value(AppStoreMetadataRejectionMemory::defaultsKey).toStringList(), QStringList { "sentinel" });
        EXPECT_EQ(changes, 1);
        memory.save();
    }
    UserDefaults reopened(suite);
    AppStoreMetadataRejectionMemory memory(reopened);
    EXPECT_EQ(memory.characters(), (QSet<QString> { "™", grinning }));
}

TEST_F(MetadataRejectionMemoryTest, AStoredValueOfAnotherTypeLoadsAsNothing)
{
    UserDefaults defaults(suite);
    defaults.setValue(AppStoreMetadataRejectionMemory::defaultsKey, 12);
    EXPECT_TRUE(AppStoreMetadataRejectionMemory(defaults).characters().isEmpty());
    defaults.setValue(AppStoreMetadataRejectionMemory::defaultsKey, QStringList { "x" });
    defaults.reload();
    EXPECT_EQ(AppStoreMetadataRejectionMemory(defaults).characters(), QSet<QString> { "x" });
}

} // namespace
