/*
 * Compares the Markdown helpers' results with tables of inputs and expected values: one table for
 * recognising Markdown, one for turning it into plain text, and single checks for the link rules.
 * Rows use EXPECT_EQ and print their input, so a failing row names itself and the rest still run.
 */
#include "appstore/metadata/MetadataMarkdown.h"

#include <gtest/gtest.h>

namespace {

TEST(MetadataMarkdownDetection, OnlyTheListedSyntaxCounts)
{
    // Detection is narrower than rendering: quotes, single emphasis and `---` count as plain text
    // here, although the renderer in the next test rewrites all three.
    const std::vector<std::pair<QString, bool>> rows {
        { "1. First\n2. Second", false },
        { "> quoted words", false },
        { "*single* emphasis and ---", false },
        { "Plain release notes.", false },
        { "A **bold** claim", true },
        { "- item", true },
        { "## Heading", true },
        { "__strong__", true },
        { "See [site](https://x.com)", true },
        { "Run `make`", true },
        { "```\ncode", true },
    };
    for (const auto &[text, markdown] : rows)
        EXPECT_EQ(MetadataMarkdown::looksLikeMarkdown(text), markdown) << text.toStdString();
}

TEST(MetadataMarkdownRendering, BlocksAndInlinesBecomePlainText)
{
    const std::vector<std::pair<QString, QString>> rows {
        { "- a\n  - b", "• a\n   ◦ b" },
        { "- a\n  - b\nNext\n  - c", "• a\n   ◦ b\nNext\n• c" },
        { "- a\n\n  - b", "• a\n\n   ◦ b" },
        { "[Example](https://example.com)", "Example (https://example.com)" },
        { "[www.x.com/](https://x.com)", "www.x.com/" },
        { "<https://x.com>", "https://x.com" },
        { "```swift\nlet  x = **1**  \n~~~\n````\nafter", "let  x = **1**  \n~~~\nafter" },
        { "~~~\n```\n~~~", "```" },
        { "one\n---\ntwo", "one\n\ntwo" },
        { "### Title #", "Title" },
        { "###", "" },
        { "#######x", "#######x" },
        { "- [x] Done", "• Done" },
        { "3) Third\n12. Twelfth", "3) Third\n12. Twelfth" },
        { "> > Quote", "Quote" },
        { "> # Kept", "# Kept" },
        { "a\n\n\n\nb", "a\n\nb" },
        { "a\r\nb\rc", "a\nb\nc" },
        { "**Bold** and _it_ and `code` and \\*star\\*", "Bold and it and code and *star*" },
        { "  indented **x**", "  indented x" },
        { "line with break\\", "line with break" },
        { "Tom &amp; Jerry", "Tom & Jerry" },
    };
    for (const auto &[markdown, plain] : rows)
        EXPECT_EQ(MetadataMarkdown::plainText(markdown), plain) << markdown.toStdString();
}

TEST(MetadataMarkdownRendering, LinkTextsCompareWithoutSchemeAndSlashes)
{
    EXPECT_EQ(MetadataMarkdown::comparableLinkText("HTTPS://www.Example.com//"), "example.com");
    EXPECT_EQ(MetadataMarkdown::comparableLinkText("mailto:me@x.com"), "me@x.com");
    EXPECT_EQ(MetadataMarkdown::plainTextFromInline(""), "");
    EXPECT_EQ(MetadataMarkdown::plainTextFromInline("[me@x.com](mailto:me@x.com)"), "me@x.com");
}

} // namespace
