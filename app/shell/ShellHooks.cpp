#include "app/shell/ShellHooks.h"

#include <QDesktopServices>

ShellHooks &ShellHooks::current()
{
    static ShellHooks hooks;
    return hooks;
}

bool ShellHooks::open(ProductLinks::Link link)
{
    const auto &hooks = current();
    const QString text = hooks.linkAddress ? hooks.linkAddress(link) : QString();
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid() || url.isRelative())
        return false;
    open(url);
    return true;
}

void ShellHooks::open(const QUrl &url)
{
    if (const auto &openURL = current().openURL)
        openURL(url);
    else
        QDesktopServices::openUrl(url);
}
