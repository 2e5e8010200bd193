#pragma once

#include "platform/ProductLinks.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class DocumentRoot;
class GlimmetDocument;
class QWidget;

// Where the shell hands over to windows and services that other parts of the
// application provide. Each hook is set once at start-up; one left empty does nothing,
// so the shell runs while those parts are still missing.
struct ShellHooks {
    // Shows the one About window, bringing it forward when it is open already.
    std::function<void()> showAboutWindow;
    // Shows the first-run onboarding over a document window that came on screen, when it
    // has not been accepted yet; `afterwards` runs once the user continued past it, or at
    // once when it is not due, so that the window's next sheet never opens beside it.
    std::function<void(QWidget *documentWindow, std::function<void()> afterwards)> showOnboardingIfNeeded;
    // Offers the template chooser as a sheet of a new document's window. The chooser
    // calls DocumentRoot::handleTemplateCreated() or handleTemplateCancelled().
    std::function<void(DocumentRoot &)> presentTemplateChooser;
    // The agent server's document registry: a window came and went.
    std::function<void(const std::shared_ptr<GlimmetDocument> &, QWidget *)> registerDocument;
    std::function<void(const std::shared_ptr<GlimmetDocument> &)> unregisterDocument;
    // The application went idle: no simulator scan, no capture panels, no active canvas.
    std::function<void()> stopBackgroundWork;
    // Empties the transient caches (the delegate's purge) with the reason given.
    std::function<void(const QString &reason)> purgeTransientCaches;

    // The text of a product address; empty while it is not configured.
    std::function<QString(ProductLinks::Link)> linkAddress;
    // Opens an address in the user's browser or mail program; QDesktopServices when empty.
    std::function<void(const QUrl &)> openURL;

    [[nodiscard]] static ShellHooks &current();
    // Opens the configured address; an address that does not parse opens nothing. The
    // product's own pages (site, documentation, change log) get "utm_source=macapp".
    static bool open(ProductLinks::Link link);
    static void open(const QUrl &url);
};
