/*
 * Accepts only ASCII letters, digits and hyphens in a segment, and requires a leading slash in a
 * path.
 */
#include "platform/PathSegment.h"

#include <algorithm>

bool isPlainPathSegment(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-';
    });
}

bool isPlainPath(QStringView path)
{
    if (!path.startsWith(u'/'))
        return false;
    // Empty parts are kept, so "/a/b-1" passes while "/a/" and "/a//b" fail.
    const auto segments = path.mid(1).split(u'/');
    return std::all_of(
        segments.begin(), segments.end(), [](QStringView segment) { return isPlainPathSegment(segment); });
}
