/*
 * Keeps one set of hooks for the whole process and opens addresses through it. A product link is
 * looked up, checked and, for the product's own pages, tagged before it goes to the QUrl overload.
 */
#include "app/shell/ShellHooks.h"

#include <QDesktopServices>
#include <QUrlQuery>

ShellHooks &ShellHooks::current()
{
    static ShellHooks hooks;
    return hooks;
}

namespace {

// The product's own web pages, which learn that the visit came from the application.
bool isOwnPage(ProductLinks::Link link)
{
    return link == ProductLinks::Link::Website || link == ProductLinks::Link::Documentation
        || link == ProductLinks::Link::ChangeLog;
}

} // namespace

bool ShellHooks::open(ProductLinks::Link link)
{
    const auto &hooks = current();
    const QString text = hooks.linkAddress ? hooks.linkAddress(link) : QString();
    QUrl url(text, QUrl::StrictMode);
    // Text without a scheme, such as "help/start", parses as relative and is refused.
    if (text.isEmpty() || !url.isValid() || url.isRelative())
        return false;
    if (isOwnPage(link)) {
        QUrlQuery query(url);
        // An address that already names a source keeps it.
        if (!query.hasQueryItem(QStringLiteral("utm_source"))) {
            query.addQueryItem(QStringLiteral("utm_source"), QStringLiteral("macapp"));
            url.setQuery(query);
        }
    }
    open(url);
    // Means the address was handed over, not that a browser opened it.
    return true;
}

void ShellHooks::open(const QUrl &url)
{
    if (const auto &openURL = current().openURL)
        openURL(url);
    else
        QDesktopServices::openUrl(url);
}
