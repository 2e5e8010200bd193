#include "platform/EchoedSecrets.h"

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t';
}

// The characters of an RFC 6750 token ("b64token"), padding included.
bool isTokenCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~' || c == '+' || c == '/' || c == '=';
}

} // namespace

QByteArray EchoedSecrets::masked(const QByteArray &text, const QList<QByteArray> &secrets)
{
    QByteArray result = text;
    for (const QByteArray &secret : secrets) {
        if (!secret.isEmpty())
            result.replace(secret, mask);
    }
    static constexpr QByteArrayView scheme("bearer");
    // ASCII case folding keeps every byte where it was.
    const QByteArray folded = result.toLower();
    QByteArray out;
    qsizetype copied = 0;
    for (qsizetype at = folded.indexOf(scheme); at >= 0; at = folded.indexOf(scheme, at)) {
        qsizetype start = at + scheme.size();
        qsizetype end = start;
        while (end < result.size() && isSpace(result.at(end)))
            ++end;
        if (end == start) {
            at = start;
            continue;
        }
        start = end;
        while (end < result.size() && isTokenCharacter(result.at(end)))
            ++end;
        if (end > start) {
            out += QByteArrayView(result).sliced(copied, start - copied);
            out += mask;
            copied = end;
        }
        at = end;
    }
    if (copied == 0)
        return result;
    out += QByteArrayView(result).sliced(copied);
    return out;
}
