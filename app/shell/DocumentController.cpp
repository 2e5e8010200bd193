/*
 * Opens, saves and closes documents and keeps track of their windows. Every new window goes
 * through adopt(), which enters it in m_windows, in opening order, and m_activationOrder, most
 * recently active first, and gives it callbacks that lead back to shouldClose() and forget().
 * Opening by path first reduces the path to its project folder and looks for a window already
 * showing it, so a package is not edited twice. Exceptions from the document are turned into
 * messages here: the ordinary methods show them in dialogs, the quiet ones return them to the
 * caller.
 */
#include "app/shell/DocumentController.h"

#include "app/shell/DocumentDialogs.h"
#include "app/shell/DocumentRoot.h"
#include "app/shell/FileManagerReveal.h"
#include "canvas/GlimmetDocument.h"
#include "model/package/GlimmetDocumentError.h"
#include "platform/gui/BackingStorePrefault.h"

#include <QBackingStore>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>

namespace {

// Drops just the last suffix: "Plan.v2.glimmet" becomes "Plan.v2".
QString projectName(const QString &path)
{
    return QFileInfo(path).completeBaseName();
}

// Our own errors carry the user's text; a payload that does not decode is reported
// with the decoder's reason.
QString failureMessage(const QString &path, const std::exception &error)
{
    if (const auto *documentError = dynamic_cast<const GlimmetDocumentError *>(&error))
        return documentError->description();
    return DocumentController::tr(
        "The file \u201C%1\u201D couldn\u2019t be opened because it isn\u2019t in the correct "
        "format. (%2)")
        .arg(QFileInfo(path).fileName(), QString::fromUtf8(error.what()));
}

// Follows symbolic links and removes "..", so two spellings of one folder compare equal. The
// result is empty when nothing exists at the path.
QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

DocumentController::DocumentController(
    std::shared_ptr<DocumentDialogs> dialogs, RecentDocuments recents, QObject *parent)
    : QObject(parent)
    , m_dialogs(std::move(dialogs))
    , m_recents(recents)
{
}

DocumentController::~DocumentController()
{
    // Windows still open at exit go without questions; their documents are closed.
    const auto windows = m_windows;
    // The member list is emptied before any window goes, so a window that asks hasOpenDocuments on
    // its way out is told there are none. The loop walks the copy, which forget() cannot change.
    m_windows.clear();
    for (DocumentRoot *window : windows) {
        window->handleDisappear();
        delete window;
    }
}

DocumentRoot *DocumentController::newDocument(bool offerTemplates)
{
    auto document = GlimmetDocument::makeNew();
    // Set before adopt(), which builds and shows the window.
    document->setNeedsTemplateChooser(offerTemplates);
    return adopt(std::move(document));
}

DocumentRoot *DocumentController::openDocument(QWidget *parent)
{
    const auto path = m_dialogs->chooseDocumentToOpen(parent);
    if (!path) {
        // Without a Dock to click, the welcome window is the way back in.
        if (m_windows.isEmpty() && m_welcome.open)
            m_welcome.open();
        return nullptr;
    }
    return openDocumentAt(*path);
}

// Returns null with `message` filled in on failure. A plain file is refused here with a text of
// its own, while a missing path passes this check and is left to GlimmetDocument::open() to
// report.
std::shared_ptr<GlimmetDocument> DocumentController::load(const QString &absolute, QString &message) const
{
    const QFileInfo info(absolute);
    if (info.exists() && !info.isDir()) {
        message = tr("\u201C%1\u201D isn\u2019t a Glimmet project. A project is a folder whose name ends in "
                     "\u201C.glimmet\u201D.")
                      .arg(info.fileName());
        return nullptr;
    }
    try {
        return GlimmetDocument::open(absolute);
    } catch (const std::exception &error) {
        message = failureMessage(absolute, error);
    }
    return nullptr;
}

// Lets a path inside a package stand for the package: "/p/A.glimmet/images/1.png" gives
// "/p/A.glimmet". The search goes by name alone. Cleaning comes first, because the walk up from
// "/p/A.glimmet/../notes" would otherwise stop at A.glimmet. With no match it ends at the root,
// which is its own parent, and returns the whole absolute path.
QString DocumentController::projectPath(const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The nearest project folder on the way up; projects hold no projects.
    for (QString folder = absolute;;) {
        if (QFileInfo(folder).fileName().endsWith(QStringLiteral(".glimmet"), Qt::CaseInsensitive))
            return folder;
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            return absolute;
        folder = parent;
    }
}

DocumentRoot *DocumentController::openDocumentAt(const QString &path)
{
    const QString absolute = projectPath(path);
    if (DocumentRoot *existing = windowForPath(absolute)) {
        focus(*existing);
        return existing;
    }

    QString message;
    const auto document = load(absolute, message);
    if (!document) {
        m_dialogs->showError(nullptr, tr("The project couldn\u2019t be opened."), message);
        if (m_windows.isEmpty() && m_welcome.open)
            m_welcome.open();
        return nullptr;
    }

    // Noted only after the load succeeded, so a failed open adds nothing to the recent projects.
    noteRecent(absolute);
    DocumentRoot *window = adopt(document);
    // Comes after adopt() so that the warning has the new window as its parent. adopt() was given
    // a copy of the shared pointer, which keeps `document` usable here.
    if (const auto &warning = document->readWarning())
        m_dialogs->showWarning(window, warning->title, warning->message);
    return window;
}

// Shows no dialog and does not open the welcome window on failure; the text goes to `error` if the
// caller passed one. A window that already shows the project is returned without being brought
// forward.
DocumentRoot *DocumentController::openDocumentQuietly(const QString &path, QString *error)
{
    const QString absolute = projectPath(path);
    if (DocumentRoot *existing = windowForPath(absolute))
        return existing;
    QString message;
    const auto document = load(absolute, message);
    if (!document) {
        if (error)
            *error = message;
        return nullptr;
    }
    noteRecent(absolute);
    return adopt(document);
}

DocumentRoot *DocumentController::openRecent(const QString &path)
{
    // Checked before openDocumentAt() so that a vanished project leaves the list instead of
    // producing a load error. The signal precedes the dialog, so listeners can update while the
    // warning is still up.
    if (!QFileInfo::exists(path)) {
        m_recents.remove(path);
        Q_EMIT recentsChanged();
        m_dialogs->showWarning(nullptr, tr("Project Not Found"),
            tr("\u201C%1\u201D can\u2019t be found. It may have been moved or deleted, so it was "
               "removed from the recent projects.")
                .arg(projectName(path)));
        if (m_windows.isEmpty() && m_welcome.open)
            m_welcome.open();
        return nullptr;
    }
    return openDocumentAt(path);
}

// True only when the file was written. shouldClose() passes this result on, so a failed save or a
// cancelled location dialog keeps the window open.
bool DocumentController::save(DocumentRoot &window)
{
    const auto &document = window.document();
    if (!document->filePath())
        return saveAs(window);
    try {
        document->save();
    } catch (const std::exception &error) {
        m_dialogs->showError(&window,
            tr("The document \u201C%1\u201D could not be saved.").arg(document->displayName()),
            failureMessage(*document->filePath(), error));
        return false;
    }
    noteRecent(*document->filePath());
    window.refreshTitle();
    return true;
}

// The result is the failure text, so nullopt means success, the reverse of the bool that save()
// returns. A document without a file is an error here, since asking for a location would need a
// dialog.
std::optional<QString> DocumentController::saveQuietly(DocumentRoot &window)
{
    const auto &document = window.document();
    if (!document->filePath())
        return tr("The document has never been saved.");
    try {
        document->save();
    } catch (const std::exception &error) {
        return failureMessage(*document->filePath(), error);
    }
    noteRecent(*document->filePath());
    window.refreshTitle();
    return std::nullopt;
}

bool DocumentController::saveAs(DocumentRoot &window)
{
    // The dialog may run its own event loop, in which the window can be deleted. The guard turns
    // null then, and the reference must not be used any more.
    const QPointer<DocumentRoot> guard(&window);
    const auto chosen = m_dialogs->chooseSaveLocation(&window, window.document()->displayName());
    if (!chosen || !guard)
        return false;
    return saveTo(window, *chosen);
}

bool DocumentController::saveTo(DocumentRoot &window, const QString &chosenPath)
{
    const auto &document = window.document();
    // The suffix is added before the search for another window, so that the final name is
    // compared: "Plan" becomes "Plan.glimmet", while "Plan.GLIMMET" stays. A name that does not
    // exist yet matches no window, and the window's own path is allowed.
    QString path = QFileInfo(chosenPath).absoluteFilePath();
    if (!path.endsWith(QStringLiteral(".glimmet"), Qt::CaseInsensitive))
        path += QStringLiteral(".glimmet");
    // Two editors on one package would overwrite each other's saves.
    if (DocumentRoot *other = windowForPath(path); other && other != &window) {
        m_dialogs->showError(&window,
            tr("The document \u201C%1\u201D could not be saved.").arg(document->displayName()),
            tr("\u201C%1\u201D is open in another window. Close it first, or choose another name.")
                .arg(QFileInfo(path).fileName()));
        return false;
    }
    try {
        document->saveAs(path);
    } catch (const std::exception &error) {
        m_dialogs->showError(&window,
            tr("The document \u201C%1\u201D could not be saved.").arg(document->displayName()),
            failureMessage(path, error));
        return false;
    }
    if (document->filePath())
        noteRecent(*document->filePath());
    window.refreshTitle();
    return true;
}

// False covers a document without a file, a declined question and a failed revert; only the last
// shows an error.
bool DocumentController::revert(DocumentRoot &window)
{
    const auto &document = window.document();
    if (!document->filePath() || !m_dialogs->confirmRevert(&window, document->displayName()))
        return false;
    try {
        document->revert();
    } catch (const std::exception &error) {
        m_dialogs->showError(&window,
            tr("The document \u201C%1\u201D could not be reverted.").arg(document->displayName()),
            failureMessage(*document->filePath(), error));
        return false;
    }
    window.refreshTitle();
    return true;
}

void DocumentController::showInFiles(const DocumentRoot &window)
{
    const auto &path = window.document()->filePath();
    if (!path)
        return;
    // A set m_reveal takes the place of the file manager call.
    if (m_reveal)
        m_reveal(*path);
    else
        FileManagerReveal::reveal(*path);
}

bool DocumentController::closeAll()
{
    // Closing a window takes it out of m_windows, so the loop runs over a copy. The contains()
    // test compares pointers without touching the window, which skips those already gone. The
    // first refusal stops the loop: if the second of three windows refuses, the first stays closed
    // and the third is never asked.
    const auto windows = m_windows;
    for (DocumentRoot *window : windows) {
        if (m_windows.contains(window) && !window->close())
            return false;
    }
    return true;
}

DocumentRoot *DocumentController::windowForPath(const QString &path) const
{
    const QString wanted = canonical(path);
    // Without this return, a path that does not exist would match any document whose own folder
    // has vanished, since both canonical paths are empty.
    if (wanted.isEmpty())
        return nullptr;
    for (DocumentRoot *window : m_windows) {
        const auto &filePath = window->document()->filePath();
        if (filePath && canonical(*filePath) == wanted)
            return window;
    }
    return nullptr;
}

DocumentRoot *DocumentController::adopt(std::shared_ptr<GlimmetDocument> document)
{
    // The last-window check runs a turn after a window went, possibly after the controller.
    const QPointer<DocumentController> self(this);
    DocumentRoot::Environment environment;
    environment.dismissWelcome = [self] {
        if (self && self->m_welcome.dismiss)
            self->m_welcome.dismiss();
    };
    environment.openWelcome = [self] {
        if (self && self->m_welcome.open)
            self->m_welcome.open();
    };
    // With the controller gone this answers true, so a late last-window check does not take the
    // application to be without documents.
    environment.hasOpenDocuments = [self] { return !self || !self->m_windows.isEmpty(); };
    environment.shouldClose = [self](DocumentRoot &window) { return !self || self->shouldClose(window); };
    environment.didClose = [self](DocumentRoot &window) {
        if (self)
            self->forget(window);
    };

    auto *window = new DocumentRoot(std::move(document), std::move(environment));
    // Registered before show(), so that callbacks during showing already count this window, and
    // the event filter is in place for its first activation.
    m_windows.append(window);
    m_activationOrder.prepend(window);
    window->installEventFilter(this);
    window->show();
    // Asked for after show(), because a widget has no backing store before its native window
    // exists.
    if (QBackingStore *store = window->backingStore())
        prefaultBackingStore(*store, window->size());
    Q_EMIT windowOpened(window);
    return window;
}

// An unmodified document closes without a question. Otherwise the window goes after a successful
// save or a discard, and stays on cancel.
bool DocumentController::shouldClose(DocumentRoot &window)
{
    if (!window.document()->isModified())
        return true;
    switch (m_dialogs->askToSaveChanges(&window, window.document()->displayName())) {
    case DocumentDialogs::CloseChoice::save:
        return save(window);
    case DocumentDialogs::CloseChoice::discard:
        return true;
    case DocumentDialogs::CloseChoice::cancel:
        break;
    }
    return false;
}

// Removes the pointers without deleting the window. The signal comes last, so listeners that look
// at the list no longer find it there.
void DocumentController::forget(DocumentRoot &window)
{
    m_windows.removeAll(&window);
    m_activationOrder.removeAll(&window);
    Q_EMIT windowClosed(&window);
}

bool DocumentController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WindowActivate) {
        // The cast holds because adopt() installs this filter on document windows alone.
        auto *window = static_cast<DocumentRoot *>(watched);
        // Moves the window to the front: with C, B, A in the list, activating A gives A, C, B. The
        // count check keeps a window that forget() has removed from getting back in, where its
        // pointer would outlive it.
        if (m_activationOrder.removeAll(window) > 0)
            m_activationOrder.prepend(window);
    }
    return QObject::eventFilter(watched, event);
}

void DocumentController::noteRecent(const QString &path)
{
    m_recents.note(path);
    Q_EMIT recentsChanged();
}

void DocumentController::focus(DocumentRoot &window)
{
    // Raising alone does not restore a minimized window.
    if (window.isMinimized())
        window.showNormal();
    window.raise();
    window.activateWindow();
}
