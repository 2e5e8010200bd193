/*
 * Turns Markdown into plain text line by line. plainText() handles the block syntax (fences,
 * rules, headings, quotes and lists) with regular expressions and passes the rest of each line to
 * plainTextFromInline(), which lets md4c read the inline syntax and collects the visible text
 * through callbacks. The callbacks share one InlineRenderState per line, so a span cannot reach
 * over a line break. looksLikeMarkdown() is a separate and cheaper test that converts nothing.
 */
#include "appstore/metadata/MetadataMarkdown.h"

#include <QRegularExpression>
#include <QStringList>
#include <deque>
#include <md4c.h>
#include <optional>
#include <vector>

namespace {

// The key is the pointer, not the characters behind it, so a pattern must stay at its address for
// the thread's lifetime. A string built at run time would not do.
const QRegularExpression &markdownRegex(const char *pattern)
{
    // Each call site passes one literal, so one compiled expression per site.
    thread_local std::deque<std::pair<const char *, QRegularExpression>> compiled;
    for (const auto &[key, regex] : compiled) {
        if (key == pattern)
            return regex;
    }
    // A deque keeps references to its elements valid when it grows at the end. plainText() relies
    // on this, as it holds several expressions while the inline code adds more.
    compiled.emplace_back(pattern, QRegularExpression(QString::fromUtf8(pattern)));
    return compiled.back().second;
}

// Collects the visible text of one parsed line, with link addresses after link texts.
struct InlineRenderState {
    QString output;
    int linkDepth = 0;
    QString linkHref;
    // An offset into output, where the outermost link's text begins.
    qsizetype linkTextStart = 0;
};

// Decodes six named entities and the numeric ones; other names, such as "&copy;", come back
// unchanged.
QString decodeEntity(const QString &entity)
{
    static const std::pair<const char *, char16_t> named[] = { { "&amp;", u'&' }, { "&lt;", u'<' }, { "&gt;", u'>' },
        { "&quot;", u'"' }, { "&apos;", u'\'' }, { "&nbsp;", u'\u00A0' } };
    for (const auto &[name, character] : named) {
        if (entity == QLatin1String(name))
            return QString(QChar(character));
    }
    if (entity.startsWith(QLatin1String("&#")) && entity.endsWith(QLatin1Char(';'))) {
        bool ok = false;
        const bool hex = entity.size() > 3 && (entity.at(2) == QLatin1Char('x') || entity.at(2) == QLatin1Char('X'));
        // "&#x41;" has 6 characters, so mid(3, 2) gives "41" and hex 41 is "A"; "&#65;" has 5, so
        // mid(2, 2) gives "65", also "A". Zero, surrogates, values above 0x10FFFF and numbers that
        // fail to parse become U+FFFD.
        const uint code
            = hex ? entity.mid(3, entity.size() - 4).toUInt(&ok, 16) : entity.mid(2, entity.size() - 3).toUInt(&ok, 10);
        if (ok && code > 0 && code < 0x110000 && !(code >= 0xD800 && code <= 0xDFFF)) {
            const char32_t scalar = code;
            return QString::fromUcs4(&scalar, 1);
        }
        return QString(QChar(0xFFFD));
    }
    return entity;
}

// md4c calls this for every block, so it has to exist; a nonzero result would stop the parse.
int onEnterBlock(MD_BLOCKTYPE, void *, void *)
{
    return 0;
}
int onLeaveBlock(MD_BLOCKTYPE, void *, void *)
{
    return 0;
}

int onEnterSpan(MD_SPANTYPE type, void *detail, void *userdata)
{
    auto *state = static_cast<InlineRenderState *>(userdata);
    if (type == MD_SPAN_A) {
        // Only the outermost link is recorded. Other spans add nothing to the output, which is how
        // their marks disappear.
        if (state->linkDepth++ == 0) {
            const auto *a = static_cast<const MD_SPAN_A_DETAIL *>(detail);
            state->linkHref = QString::fromUtf8(a->href.text, a->href.size);
            state->linkTextStart = state->output.size();
        }
    }
    return 0;
}

int onLeaveSpan(MD_SPANTYPE type, void *, void *userdata)
{
    auto *state = static_cast<InlineRenderState *>(userdata);
    if (type == MD_SPAN_A && --state->linkDepth == 0) {
        const QString text = state->output.mid(state->linkTextStart);
        // "[Help](docs/start)" gives "Help (docs/start)". When the text already shows the address,
        // as in an autolink, it is not repeated.
        if (MetadataMarkdown::comparableLinkText(text) != MetadataMarkdown::comparableLinkText(state->linkHref))
            state->output += QStringLiteral(" (") + state->linkHref + QLatin1Char(')');
    }
    return 0;
}

int onText(MD_TEXTTYPE type, const MD_CHAR *text, MD_SIZE size, void *userdata)
{
    auto *state = static_cast<InlineRenderState *>(userdata);
    const QString chunk = QString::fromUtf8(text, size);
    switch (type) {
    case MD_TEXT_NULLCHAR:
        state->output += QChar(0xFFFD);
        break;
    case MD_TEXT_BR:
    case MD_TEXT_SOFTBR:
        state->output += QLatin1Char('\n');
        break;
    case MD_TEXT_ENTITY:
        state->output += decodeEntity(chunk);
        break;
    // Code and inline HTML arrive here too and are kept as written, so a tag like "<b>" stays in
    // the text.
    default:
        state->output += chunk;
        break;
    }
    return 0;
}

// What the parser would read as the start of a block (a heading, quote, list item, rule,
// fence or link definition) is escaped, so one line is read for its inline syntax only.
QString escapedBlockStart(const QString &line)
{
    // The \5 refers to the group with the rule character, so a new group placed before it would
    // shift the number. The line has no leading blanks here, hence the bare ^.
    if (markdownRegex(R"(^(#{1,6}(\s|$)|>|[-+*](\s|$)|(```|~~~)|([-*_])(\s*\5){2,}\s*$|\[[^\]]*\]:))")
            .match(line)
            .hasMatch())
        return QLatin1Char('\\') + line;
    const auto numbered = markdownRegex(R"(^\d{1,9}([.)])(\s|$))").match(line);
    if (numbered.hasMatch()) {
        QString escaped = line;
        // The backslash goes before the delimiter, "12. Text" becoming "12\. Text", because a
        // backslash before a digit is no escape and would stay visible.
        escaped.insert(numbered.capturedStart(1), QLatin1Char('\\'));
        return escaped;
    }
    return line;
}

} // namespace

// One match is enough. "#tag" does not count, as a heading needs a blank after the hashes, and
// neither does a numbered list or a quote alone.
bool MetadataMarkdown::looksLikeMarkdown(const QString &text)
{
    static const char *const patterns[] = {
        R"((?m)^ {0,3}#{1,6}[ \t]+\S)",
        R"((?m)^[ \t]*[-*+][ \t]+\S)",
        R"(\*\*[^*\n]+\*\*)",
        R"(__[^_\n]+__)",
        R"(\[[^\]\n]+\]\([^)\s]+\))",
        R"(`[^`\n]+`)",
        R"((?m)^ {0,3}(```|~~~))",
    };
    for (const char *pattern : patterns) {
        if (markdownRegex(pattern).match(text).hasMatch())
            return true;
    }
    return false;
}

QString MetadataMarkdown::comparableLinkText(const QString &text)
{
    QString result = text.toLower();
    for (const QLatin1String prefix :
        { QLatin1String("mailto:"), QLatin1String("https://"), QLatin1String("http://"), QLatin1String("www.") }) {
        if (result.startsWith(prefix))
            result.remove(0, prefix.size());
    }
    while (result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}

QString MetadataMarkdown::plainTextFromInline(const QString &line)
{
    if (line.isEmpty())
        return line;
    // The parser drops a paragraph's leading blanks; they are part of the line here.
    qsizetype leading = 0;
    while (leading < line.size() && (line.at(leading) == QLatin1Char(' ') || line.at(leading) == QLatin1Char('\t')))
        ++leading;
    const QString body = line.mid(leading);
    if (body.isEmpty())
        return line;
    const QByteArray source = escapedBlockStart(body).toUtf8();

    InlineRenderState state;
    MD_PARSER parser {};
    parser.abi_version = 0;
    // With HTML blocks off, a line starting with a tag is read as a paragraph and its inline
    // syntax still counts. Strikethrough is on so that "~~old~~" loses its tildes.
    parser.flags = MD_FLAG_NOHTMLBLOCKS | MD_FLAG_NOINDENTEDCODEBLOCKS | MD_FLAG_STRIKETHROUGH;
    parser.enter_block = onEnterBlock;
    parser.leave_block = onLeaveBlock;
    parser.enter_span = onEnterSpan;
    parser.leave_span = onLeaveSpan;
    parser.text = onText;
    // If the parse fails, the line is returned with its marks instead of being lost.
    if (md_parse(source.constData(), MD_SIZE(source.size()), &parser, &state) != 0)
        return line;
    return line.left(leading) + state.output;
}

QString MetadataMarkdown::plainText(const QString &markdown)
{
    QString normalized = markdown;
    // CRLF has to go first; replacing the lone carriage returns before it would turn each CRLF
    // into two line breaks.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = normalized.split(QLatin1Char('\n'));

    QStringList output;
    output.reserve(lines.size());
    // The open fence's character; null while no fence is open.
    QChar openFence;
    std::vector<int> listStack;

    const auto &fenceClose = markdownRegex(R"(^ {0,3}(`{3,}|~{3,})[ \t]*$)");
    const auto &fenceOpen = markdownRegex(R"(^ {0,3}(`{3,}|~{3,}))");
    const auto &hardBreakOrTrailing = markdownRegex(R"((?<!\\)\\$|[ \t]+$)");
    const auto &rule = markdownRegex(R"(^ {0,3}(([-*_])([ \t]*\2){2,}|=+)$)");
    const auto &heading = markdownRegex(R"(^ {0,3}#{1,6}([ \t]+|$))");
    const auto &closingHashes = markdownRegex(R"([ \t]+#+$)");
    const auto &quote = markdownRegex(R"(^ {0,3}>[ \t]?)");
    const auto &listItem = markdownRegex(R"(^[ \t]*([-*+]|\d{1,9}[.)])[ \t]+(\[[ xX]\][ \t]+)?)");

    for (const QString &line : lines) {
        // Comes before every other test, so code lines are kept exactly as written. A fence that
        // is never closed runs to the end of the text.
        if (!openFence.isNull()) {
            const auto close = fenceClose.match(line);
            if (close.hasMatch() && close.captured(1).front() == openFence)
                openFence = QChar();
            else
                output.append(line);
            continue;
        }
        if (const auto open = fenceOpen.match(line); open.hasMatch()) {
            openFence = open.captured(1).front();
            continue;
        }
        QString working = line;
        // The rule pattern allows no blanks at the end, so they must be gone before it is tried. A
        // doubled backslash at the end is an escaped one and stays.
        working.remove(hardBreakOrTrailing);
        // Tested before list items, since "- - -" would match as one. A row of "=" under a title
        // also becomes an empty line.
        if (rule.match(working).hasMatch()) {
            output.append(QString());
            listStack.clear();
            continue;
        }
        if (const auto head = heading.match(working); head.hasMatch()) {
            working.remove(0, head.capturedLength());
            // "## Title ##" is "Title ##" at this point and becomes "Title".
            working.remove(closingHashes);
            output.append(plainTextFromInline(working));
            listStack.clear();
            continue;
        }
        // Each pass removes one level, so "> > a" becomes "> a" and then "a".
        for (auto mark = quote.match(working); mark.hasMatch(); mark = quote.match(working))
            working.remove(0, mark.capturedLength());
        if (const auto item = listItem.match(working); item.hasMatch()) {
            const QString matched = item.captured(0);
            int width = 0;
            qsizetype markerStart = 0;
            while (markerStart < matched.size()
                && (matched.at(markerStart) == QLatin1Char(' ') || matched.at(markerStart) == QLatin1Char('\t'))) {
                width += matched.at(markerStart) == QLatin1Char('\t') ? 4 : 1;
                ++markerStart;
            }
            // listStack holds the indents of the open levels in ascending order. After "- a" and "
            // - b" it is 0, 2, so b has depth 1 and gets three spaces; a following "- c" removes
            // the 2 and is back at depth 0.
            while (!listStack.empty() && listStack.back() > width)
                listStack.pop_back();
            size_t depth = 0;
            if (!listStack.empty() && listStack.back() == width) {
                depth = listStack.size() - 1;
            } else {
                listStack.push_back(width);
                depth = listStack.size() - 1;
            }
            QString marker = item.captured(1);
            // Numbered markers have at least two characters and are kept. A task box belongs to
            // the match, so "- [x] Done" becomes a bullet and "Done".
            if (marker.size() == 1 && QStringLiteral("-*+").contains(marker))
                marker = depth == 0 ? QString(QChar(0x2022)) : QString(QChar(0x25E6));
            output.append(QString(int(depth) * 3, QLatin1Char(' ')) + marker + QLatin1Char(' ')
                + plainTextFromInline(working.mid(item.capturedLength())));
            continue;
        }
        // Empty and indented lines leave the list open, so items after them keep their depth;
        // unindented text ends it.
        if (!working.isEmpty() && working.front() != QLatin1Char(' ') && working.front() != QLatin1Char('\t'))
            listStack.clear();
        output.append(plainTextFromInline(working));
    }
    QString joined = output.join(QLatin1Char('\n'));
    // Leaves at most one empty line in a row, for example where a rule stood between two empty
    // lines. It works on the joined text, so it also applies inside fences.
    joined.replace(markdownRegex(R"(\n{3,})"), QStringLiteral("\n\n"));
    return joined;
}
