/*
 * Finds, removes and names troublesome characters in App Store texts, and reads the refusal
 * messages that list them. Two groups are kept apart: hidden characters are a fixed range of
 * control codes decided by isHidden(), while rejected ones come from a set the caller passes in.
 * rejections() splits a message into characters and the field they were found in, and the
 * describing functions turn such characters into something a reader can see. Results depend on the
 * arguments alone.
 */
#include "appstore/metadata/AppStoreMetadataText.h"

#include <QStringView>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <set>

namespace {

QString scalarString(char32_t scalar)
{
    return QString::fromUcs4(&scalar, 1);
}

QString codeOf(char32_t scalar)
{
    // Pads to at least four digits: 0x85 gives "U+0085" and 0x1F600 gives "U+1F600". arg() writes
    // hexadecimal letters in lower case, hence toUpper().
    return QStringLiteral("U+%1").arg(uint(scalar), 4, 16, QLatin1Char('0')).toUpper();
}

int graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// "+1F600", "00a0": an unsigned 32-bit hexadecimal number, a minus sign only for zero.
std::optional<quint32> parseHexCode(QStringView digits)
{
    bool negative = false;
    if (!digits.isEmpty() && (digits.front() == QLatin1Char('+') || digits.front() == QLatin1Char('-'))) {
        negative = digits.front() == QLatin1Char('-');
        digits = digits.mid(1);
    }
    if (digits.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const QChar c : digits) {
        // isDigit() also accepts digits of other scripts; the bound below 128 leaves only 0 to 9.
        const int digit = c.isDigit() && c.unicode() < 128     ? c.unicode() - '0'
            : (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ? c.unicode() - 'a' + 10
            : (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ? c.unicode() - 'A' + 10
                                                               : -1;
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + quint64(digit);
        // Checking after each digit keeps the 64-bit value from overflowing however long the input
        // is, as it never exceeds 0xFFFFFFFF before the next multiplication.
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (negative && value != 0)
        return std::nullopt;
    return quint32(value);
}

// The end of the sentence a list starting at `from` belongs to: a full stop that ends the
// detail or is followed by white space; the detail's end when there is none.
qsizetype sentenceEnd(const QString &detail, qsizetype from)
{
    // A stop followed by anything else is passed over, so neither "1.5" nor a listed "." with a
    // comma after it ends the sentence. The index returned is that of the stop itself, which the
    // caller leaves out of the list.
    for (qsizetype i = detail.indexOf(QLatin1Char('.'), from); i >= 0; i = detail.indexOf(QLatin1Char('.'), i + 1)) {
        if (i + 1 == detail.size())
            return i;
        const QChar next = detail.at(i + 1);
        if (next == QLatin1Char('\t') || next == QLatin1Char('\n') || next == QLatin1Char('\r')
            || next == QLatin1Char(' '))
            return i;
    }
    return detail.size();
}

} // namespace

// Covers 0x00 to 0x1F and 0x7F to 0x9F, except tab, line feed and carriage return, which are
// ordinary layout in a text. Extending it beyond U+FFFF would break removingHiddenCharacters(),
// which tests one UTF-16 unit at a time.
bool AppStoreMetadataText::isHidden(char32_t scalar)
{
    if (scalar == 0x09 || scalar == 0x0A || scalar == 0x0D)
        return false;
    return scalar < 0x20 || (scalar >= 0x7F && scalar <= 0x9F);
}

std::vector<char32_t> AppStoreMetadataText::hiddenCharacters(const QString &text)
{
    std::vector<char32_t> found;
    std::set<char32_t> seen;
    for (const char32_t scalar : text.toUcs4()) {
        // insert().second is true only at the first sighting, so each scalar is listed once, in
        // order of first appearance.
        if (isHidden(scalar) && seen.insert(scalar).second)
            found.push_back(scalar);
    }
    return found;
}

QString AppStoreMetadataText::describeHiddenCharacters(const QString &text)
{
    QStringList described;
    for (const char32_t scalar : hiddenCharacters(text))
        described.append(describe(scalar));
    return described.join(QStringLiteral(", "));
}

QString AppStoreMetadataText::removingHiddenCharacters(const QString &text)
{
    // Hidden scalars are all single UTF-16 units, so the rest stays exactly as it was.
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (!isHidden(c.unicode()))
            kept.append(c);
    }
    return kept;
}

AppStoreMetadataEntry AppStoreMetadataText::removingHiddenCharacters(const AppStoreMetadataEntry &entry)
{
    // The initialiser is positional and has to follow the member order of the entry. All three are
    // strings, so the compiler would not notice a swap.
    return { removingHiddenCharacters(entry.description), removingHiddenCharacters(entry.promotionalText),
        removingHiddenCharacters(entry.whatsNew) };
}

QStringList AppStoreMetadataText::rejectedCharacters(const QString &text, const QSet<QString> &remembered)
{
    if (remembered.isEmpty() || text.isEmpty())
        return {};
    // Composing lets a remembered "é" match a text that spells it as "e" plus U+0301. The matches
    // are answered in sorted order, not in the order they occur in the text.
    const QString composed = text.normalized(QString::NormalizationForm_C);
    QStringList sorted(remembered.begin(), remembered.end());
    std::sort(sorted.begin(), sorted.end());
    QStringList found;
    for (const QString &character : sorted) {
        if (!character.isEmpty() && composed.contains(character, Qt::CaseSensitive))
            found.append(character);
    }
    return found;
}

QString AppStoreMetadataText::removingRejectedCharacters(const QString &text, const QSet<QString> &remembered)
{
    // The result is in composed form even when nothing gets removed, so it can differ from the
    // input without any character being dropped.
    QString result = text.normalized(QString::NormalizationForm_C);
    QStringList ordered(remembered.begin(), remembered.end());
    // A longer string goes before any shorter one inside it; ties in a fixed order.
    std::sort(ordered.begin(), ordered.end(),
        [](const QString &a, const QString &b) { return a.size() != b.size() ? a.size() > b.size() : a < b; });
    for (const QString &character : ordered) {
        if (character.isEmpty())
            continue;
        qsizetype at = 0;
        // The index stays put after a removal because the following text has moved there; this
        // also catches direct repeats.
        while ((at = result.indexOf(character, at, Qt::CaseSensitive)) >= 0) {
            // A word removed from between two spaces leaves one space, not two.
            const bool spaceBefore = at > 0 && result.at(at - 1) == QLatin1Char(' ');
            const bool spaceAfter
                = at + character.size() < result.size() && result.at(at + character.size()) == QLatin1Char(' ');
            // In "a ★ b" the match is at index 2 with a space on each side, so two units go and "a
            // b" remains.
            result.remove(at, character.size() + (spaceBefore && spaceAfter ? 1 : 0));
        }
    }
    return result;
}

QString AppStoreMetadataText::describe(char32_t scalar)
{
    if (scalar == 0x00)
        return QStringLiteral("NUL");
    // The named controls are tested before the ranges; ESC would otherwise come out as "U+001B".
    if (scalar == 0x1B)
        return QStringLiteral("ESC");
    if (scalar == 0x7F)
        return QStringLiteral("DEL");
    if ((scalar >= 0x01 && scalar <= 0x1F) || (scalar >= 0x80 && scalar <= 0x9F))
        return codeOf(scalar);
    switch (QChar::category(scalar)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        // A combining mark needs a base to attach to, so it is drawn on the dotted circle U+25CC.
        return QString(QChar(0x25CC)) + scalarString(scalar);
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
        // These have no dependable visible shape, so the code stands in: a no-break space reads
        // "U+00A0".
        return codeOf(scalar);
    default:
        return scalarString(scalar);
    }
}

QString AppStoreMetadataText::describeCharacters(const QStringList &characters)
{
    QStringList described;
    described.reserve(characters.size());
    for (const QString &character : characters) {
        const auto scalars = character.toUcs4();
        // Categories apply to one scalar only, so a string of several is shown as it is.
        described.append(scalars.size() == 1 ? describe(scalars.front()) : character);
    }
    return described.join(QStringLiteral(", "));
}

std::vector<AppStoreMetadataText::Rejection> AppStoreMetadataText::rejections(const QString &detail)
{
    std::vector<Rejection> result;
    // Ends before the plural "s", so "character:" and "characters:" both match. With "What's New
    // can't contain the following characters: ★, U+1F600. Try again." the result is one rejection
    // for What's New holding two characters, the second decoded from its code.
    static const QString statement = QStringLiteral("contain the following character");
    qsizetype position = 0;
    while (position < detail.size()) {
        const qsizetype match = detail.indexOf(statement, position, Qt::CaseInsensitive);
        if (match < 0)
            break;
        // With no colon left, a later statement could not have a list either, so parsing stops.
        const qsizetype colon = detail.indexOf(QLatin1Char(':'), match + statement.size());
        if (colon < 0)
            break;
        const qsizetype listStart = colon + 1;
        const qsizetype end = sentenceEnd(detail, listStart);

        QStringList chunks;
        for (const QString &raw : detail.mid(listStart, end - listStart).split(QLatin1Char(','))) {
            QString chunk = raw.trimmed();
            if (chunk.isEmpty())
                continue;
            const int length = graphemeCount(chunk);
            // Six to eight clusters is "U+" with four to six digits. Only a Unicode scalar value
            // is decoded; "U+D800" is a surrogate and stays as the written text.
            if (length >= 6 && length <= 8
                && (chunk.startsWith(QLatin1String("U+")) || chunk.startsWith(QLatin1String("u+")))) {
                const auto code = parseHexCode(QStringView(chunk).mid(2));
                if (code && *code < 0x110000 && !(*code >= 0xD800 && *code <= 0xDFFF))
                    chunk = scalarString(char32_t(*code));
            }
            chunks.append(chunk);
        }
        if (!chunks.isEmpty()) {
            // The field is named ahead of the statement. The separator that ends furthest right
            // marks where its phrase starts, so "Error. Description can't " is cut to "Description
            // can't", and fields named in earlier sentences don't interfere.
            const QString before = detail.left(match);
            qsizetype phraseStart = 0;
            for (const QString &separator :
                { QStringLiteral(". "), QStringLiteral(" - "), QStringLiteral(" — "), QStringLiteral("\n") }) {
                const qsizetype at = before.lastIndexOf(separator);
                if (at >= 0)
                    phraseStart = std::max(phraseStart, at + separator.size());
            }
            result.push_back({ field(before.mid(phraseStart).trimmed()), chunks });
        }
        // `end` is never before the list's start, so each round moves forward and the loop ends.
        position = end;
    }
    return result;
}

std::optional<AppStoreMetadataText::Field> AppStoreMetadataText::field(const QString &phrase)
{
    // The order of the tests decides when a phrase names several fields: "promotional description"
    // gives the promotional text. What's New is accepted with a straight, a curly or no
    // apostrophe.
    const QString lower = phrase.toLower();
    for (const QString &whatsNew : { QStringLiteral("what's new"), QStringLiteral("what’s new"),
             QStringLiteral("whats new"), QStringLiteral("whatsnew") }) {
        if (lower.contains(whatsNew))
            return Field::whatsNew;
    }
    if (lower.contains(QLatin1String("promotional")))
        return Field::promotionalText;
    if (lower.contains(QLatin1String("description")))
        return Field::description;
    return std::nullopt;
}

QString AppStoreMetadataText::fieldName(std::optional<Field> field)
{
    // An unknown field still has to read well after "rejected … in", so it gets a general phrase
    // instead of an empty string.
    if (!field)
        return QStringLiteral("the metadata");
    switch (*field) {
    case Field::description:
        return QStringLiteral("Description");
    case Field::promotionalText:
        return QStringLiteral("Promotional Text");
    case Field::whatsNew:
        return QStringLiteral("What's New");
    }
    return QStringLiteral("the metadata");
}
