/*
 * Turns property list bytes into a QVariant tree. The entry point looks at the first bytes, sends
 * binary and XML input through libplist and walks the resulting node tree, and hands the rest to a
 * small recursive-descent reader for the OpenStep text. Both routes share one depth limit and are
 * all or nothing: a value that cannot be read at any level makes the whole result none, so a
 * caller never gets a partly filled tree.
 */
#include "capture/PropertyList.h"

#include <QDateTime>
#include <QFile>
#include <QVariantList>
#include <QVariantMap>
#include <cstdlib>
#include <plist/plist.h>

namespace {

// Deeper nesting than any real property list; keeps a hostile file from exhausting the stack.
constexpr int maxPlistDepth = 256;

// Copies a libplist node and all below it. The root is depth 0 and 256 is the last depth accepted.
// Nodes stay owned by the tree that the caller frees, so nothing here frees one; the buffers and
// keys that libplist hands out are separate copies and must be freed on each path.
std::optional<QVariant> plistNodeToVariant(plist_t node, int depth)
{
    // A null node also stands for a root that libplist could not parse, which is how a parse
    // failure reaches the caller.
    if (!node || depth > maxPlistDepth)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t v = 0;
        plist_get_bool_val(node, &v);
        return QVariant(v != 0);
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        // The cast keeps the 64 bits, so a negative number delivered in unsigned form comes back
        // negative: 0xFFFFFFFFFFFFFFFF reads as -1.
        return QVariant(qint64(v));
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return QVariant(v);
    }
    case PLIST_STRING: {
        char *v = nullptr;
        plist_get_string_val(node, &v);
        QString s = QString::fromUtf8(v ? v : "");
        std::free(v);
        return QVariant(s);
    }
    case PLIST_DATA: {
        char *v = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &v, &length);
        // The QByteArray takes its own copy with an explicit length, so zero bytes inside the data
        // survive and the buffer can be freed right after.
        QByteArray data(v ? v : "", qsizetype(v ? length : 0));
        std::free(v);
        return QVariant(data);
    }
    case PLIST_DATE: {
        // Microseconds are cut to whole milliseconds: 1999 becomes 1 ms. With both parts 0 the
        // result is midnight UTC on 2001-01-01.
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // Seconds since 2001-01-01 UTC.
        return QVariant(QDateTime::fromSecsSinceEpoch(qint64(sec) + 978307200, Qt::UTC).addMSecs(usec / 1000));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t n = plist_array_get_size(node);
        for (uint32_t i = 0; i < n; ++i) {
            auto item = plistNodeToVariant(plist_array_get_item(node, i), depth + 1);
            if (!item)
                return std::nullopt;
            list.append(*item);
        }
        return QVariant(list);
    }
    case PLIST_DICT: {
        // QVariantMap sorts by key, so the order of entries in the source is not kept.
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        if (!it)
            return QVariant(map);
        for (;;) {
            char *key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            // A null value marks the end of the dictionary; the key is freed here too, and free
            // accepts null.
            if (!value) {
                std::free(key);
                break;
            }
            auto item = plistNodeToVariant(value, depth + 1);
            const QString k = QString::fromUtf8(key ? key : "");
            // The key is already copied into k, so it is freed before the failure check and
            // neither exit below has to care about it.
            std::free(key);
            if (!item) {
                std::free(it);
                return std::nullopt;
            }
            map.insert(k, *item);
        }
        std::free(it);
        return QVariant(map);
    }
    // Kinds without a case above, such as the UIDs of keyed archives, fail the whole document
    // instead of leaving a gap in it.
    default:
        return std::nullopt;
    }
}

// The OpenStep text form: dictionaries { key = value; }, arrays ( a, b ), strings quoted
// or bare, data <hex>. Only what property lists need; anything else is an error.
class OpenStepPlistReader
{
public:
    // Decodes everything up front, so positions count UTF-16 units of the decoded text, not bytes:
    // an "é" takes two bytes in UTF-8 but moves the position by one.
    explicit OpenStepPlistReader(const QByteArray &bytes)
        : m_text(QString::fromUtf8(bytes))
    {
    }

    std::optional<QVariant> read(QString *error)
    {
        auto value = readValue(0);
        skipSpace();
        // Only white space and comments may follow the value. The comma keeps both assignments
        // under the one if; a value that was read has left no earlier error to lose.
        if (value && m_pos != m_text.size())
            value.reset(), m_error = QStringLiteral("unexpected text after the property list");
        if (!value && error)
            *error = m_error.isEmpty() ? QStringLiteral("not a property list") : m_error;
        return value;
    }

private:
    // Moves past any run of white space and comments. A line comment stops at its newline, which
    // the next round takes as space; a block comment that never closes swallows the rest of the
    // text.
    void skipSpace()
    {
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            if (c.isSpace()) {
                ++m_pos;
            } else if (m_text.mid(m_pos, 2) == QLatin1String("//")) {
                while (m_pos < m_text.size() && m_text[m_pos] != QLatin1Char('\n'))
                    ++m_pos;
            } else if (m_text.mid(m_pos, 2) == QLatin1String("/*")) {
                const qsizetype end = m_text.indexOf(QLatin1String("*/"), m_pos + 2);
                m_pos = end < 0 ? m_text.size() : end + 2;
            } else {
                break;
            }
        }
    }

    // Keeps the first message only, since that one is nearest the cause; callers further up just
    // pass the failure on. It returns false so that expect can return its result directly.
    bool fail(const QString &message)
    {
        if (m_error.isEmpty())
            m_error = message + QStringLiteral(" at offset ") + QString::number(m_pos);
        return false;
    }

    bool expect(QChar c)
    {
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return fail(QStringLiteral("expected '") + c + QLatin1Char('\''));
    }

    static bool isBareChar(QChar c) { return c.isLetterOrNumber() || QStringLiteral("_$+/:.-").contains(c); }

    // Reads a quoted or bare string. An empty string is valid only in quotes; a bare one needs at
    // least one character.
    std::optional<QString> readString()
    {
        skipSpace();
        if (m_pos >= m_text.size()) {
            fail(QStringLiteral("unexpected end"));
            return std::nullopt;
        }
        if (m_text[m_pos] == QLatin1Char('"')) {
            ++m_pos;
            QString s;
            while (m_pos < m_text.size() && m_text[m_pos] != QLatin1Char('"')) {
                QChar c = m_text[m_pos++];
                if (c == QLatin1Char('\\') && m_pos < m_text.size()) {
                    const QChar e = m_text[m_pos++];
                    // Only n and t have a special meaning after a backslash; any other character
                    // stands for itself, so an escaped quote does not end the string.
                    c = e == QLatin1Char('n') ? QLatin1Char('\n') : e == QLatin1Char('t') ? QLatin1Char('\t') : e;
                }
                s += c;
            }
            if (m_pos >= m_text.size()) {
                fail(QStringLiteral("unterminated string"));
                return std::nullopt;
            }
            ++m_pos;
            return s;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && isBareChar(m_text[m_pos]))
            ++m_pos;
        if (m_pos == start) {
            fail(QStringLiteral("expected a string"));
            return std::nullopt;
        }
        return m_text.mid(start, m_pos - start);
    }

    // Reads one value, choosing its kind by the first character and recursing for containers. Text
    // has no number or boolean type, so a bare 42 comes back as the QString "42".
    std::optional<QVariant> readValue(int depth)
    {
        if (depth > maxPlistDepth) {
            fail(QStringLiteral("nested too deeply"));
            return std::nullopt;
        }
        skipSpace();
        if (m_pos >= m_text.size()) {
            fail(QStringLiteral("unexpected end"));
            return std::nullopt;
        }
        const QChar c = m_text[m_pos];
        if (c == QLatin1Char('{')) {
            ++m_pos;
            QVariantMap map;
            for (;;) {
                skipSpace();
                if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('}')) {
                    ++m_pos;
                    return QVariant(map);
                }
                // Each entry needs its closing semicolon, the last one included. When a key occurs
                // twice, the later value replaces the earlier.
                auto key = readString();
                if (!key || !expect(QLatin1Char('=')))
                    return std::nullopt;
                auto value = readValue(depth + 1);
                if (!value || !expect(QLatin1Char(';')))
                    return std::nullopt;
                map.insert(*key, *value);
            }
        }
        if (c == QLatin1Char('(')) {
            ++m_pos;
            QVariantList list;
            for (;;) {
                skipSpace();
                // Checked at the top of each round, so () is an empty list and ( a, ) a list of
                // one: after the comma the loop comes back here and finds the bracket.
                if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char(')')) {
                    ++m_pos;
                    return QVariant(list);
                }
                auto value = readValue(depth + 1);
                if (!value)
                    return std::nullopt;
                list.append(*value);
                skipSpace();
                if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char(',')) {
                    ++m_pos;
                    continue;
                }
                if (!expect(QLatin1Char(')')))
                    return std::nullopt;
                return QVariant(list);
            }
        }
        if (c == QLatin1Char('<')) {
            ++m_pos;
            const qsizetype end = m_text.indexOf(QLatin1Char('>'), m_pos);
            if (end < 0) {
                fail(QStringLiteral("unterminated data"));
                return std::nullopt;
            }
            QString hex = m_text.mid(m_pos, end - m_pos);
            // Bytes are usually printed in groups, so <0fbd 7777> gives the four bytes 0f bd 77
            // 77.
            hex.remove(QLatin1Char(' '));
            m_pos = end + 1;
            return QVariant(QByteArray::fromHex(hex.toLatin1()));
        }
        auto s = readString();
        if (!s)
            return std::nullopt;
        return QVariant(*s);
    }

    QString m_text;
    qsizetype m_pos = 0;
    QString m_error;
};

} // namespace

std::optional<QVariant> PropertyList::parseOpenStep(const QByteArray &bytes, QString *error)
{
    return OpenStepPlistReader(bytes).read(error);
}

std::optional<QVariant> PropertyList::parse(const QByteArray &bytes, QString *error)
{
    // Sizes are narrowed to uint32_t for libplist below; this check comes first so that a longer
    // input is refused rather than cut short.
    if (bytes.size() > std::numeric_limits<int32_t>::max()) {
        if (error)
            *error = QStringLiteral("property list too large");
        return std::nullopt;
    }
    const bool binary = plist_is_binary(bytes.constData(), uint32_t(bytes.size()));
    // Leading white space is ignored for this test only; libplist still gets the untouched bytes.
    const bool xml = !binary && bytes.trimmed().startsWith('<');
    if (binary || xml) {
        plist_t root = nullptr;
        if (binary)
            plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
        else
            plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &root);
        // The values are copied out before the tree is freed. A failed parse leaves root null,
        // which becomes none here and fills the error below.
        auto value = plistNodeToVariant(root, 0);
        if (root)
            plist_free(root);
        if (!value && error)
            *error = binary ? QStringLiteral("unreadable binary property list")
                            : QStringLiteral("unreadable XML property list");
        return value;
    }
    return parseOpenStep(bytes, error);
}

std::optional<QVariant> PropertyList::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // An empty file goes to the OpenStep reader, which fails with an unexpected end. No error text
    // is passed on, so that looks the same as a file that would not open.
    return parse(file.readAll());
}
