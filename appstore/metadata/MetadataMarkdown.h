#pragma once

#include <QString>

// Turns Markdown pasted into an App Store text into plain text: the words, lines and list
// structure stay, the syntax goes; links keep their address in parentheses unless their
// text already shows it. Pure functions.
struct MetadataMarkdown {
    // A heading, bullet item, strong emphasis, inline link, code span or fence.
    [[nodiscard]] static bool looksLikeMarkdown(const QString &text);
    [[nodiscard]] static QString plainText(const QString &markdown);
    // The inline syntax of one line; a line the parser refuses comes back unchanged.
    [[nodiscard]] static QString plainTextFromInline(const QString &line);
    // Lower case, without a leading "mailto:", "https://", "http://", "www." and trailing slashes.
    [[nodiscard]] static QString comparableLinkText(const QString &text);
};
