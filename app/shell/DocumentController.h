#pragma once

#include "app/shell/RecentDocuments.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class DocumentDialogs;
class DocumentRoot;
class GlimmetDocument;
class QWidget;

// Opens, creates, saves and closes documents, one window each, and keeps the recent
// documents list. Main thread only.
class DocumentController : public QObject
{
    Q_OBJECT

public:
    // What a window is given besides its document: the welcome window's two actions.
    struct WelcomeActions {
        std::function<void()> dismiss;
        std::function<void()> open;
    };
    // Asks the file manager to show a package; tests replace it.
    using RevealInFiles = std::function<void(const QString &path)>;

    DocumentController(std::shared_ptr<DocumentDialogs> dialogs, RecentDocuments recents, QObject *parent = nullptr);
    ~DocumentController() override;

    void setWelcomeActions(WelcomeActions actions) { m_welcome = std::move(actions); }
    void setRevealInFiles(RevealInFiles reveal) { m_reveal = std::move(reveal); }

    // A new untitled document in a window of its own; without the template chooser for an
    // agent, which fills the document itself.
    DocumentRoot *newDocument(bool offerTemplates = true);
    // Asks for a package and opens it; a cancelled chooser with no window left brings
    // the welcome window back.
    DocumentRoot *openDocument(QWidget *parent = nullptr);
    // The window of the package at `path`: the one already showing it, else a new one.
    // Failures are shown to the user; the answer is then none.
    DocumentRoot *openDocumentAt(const QString &path);
    // The project a path names: a ".glimmet" folder is one document, so a path inside
    // one names that folder (the nearest). Absolute, symbolic links left as they are.
    [[nodiscard]] static QString projectPath(const QString &path);
    // As openDocumentAt(), but without any dialog: a failure comes back in `error`.
    DocumentRoot *openDocumentQuietly(const QString &path, QString *error);
    // As openDocumentAt(), but a project that is gone is dropped from the list with a message.
    DocumentRoot *openRecent(const QString &path);

    // Saves to the document's package, asking for a place when it has none. A failure is
    // shown to the user and leaves the package on disk as it was.
    bool save(DocumentRoot &window);
    bool saveAs(DocumentRoot &window);
    // Saves to the document's own package without any dialog; the reason when it failed.
    [[nodiscard]] std::optional<QString> saveQuietly(DocumentRoot &window);
    // Save As without the chooser: ".glimmet" is added when missing.
    bool saveTo(DocumentRoot &window, const QString &path);
    // Reads the package again after the user agreed to lose the changes.
    bool revert(DocumentRoot &window);
    void showInFiles(const DocumentRoot &window);
    // Closes every window, asking about unsaved changes; false when the user kept one.
    bool closeAll();

    [[nodiscard]] const QList<DocumentRoot *> &windows() const { return m_windows; }
    // The windows, the most recently activated first.
    [[nodiscard]] const QList<DocumentRoot *> &windowsFrontmostFirst() const { return m_activationOrder; }
    [[nodiscard]] DocumentRoot *windowForPath(const QString &path) const;
    [[nodiscard]] RecentDocuments &recents() { return m_recents; }
    [[nodiscard]] DocumentDialogs &dialogs() const { return *m_dialogs; }

Q_SIGNALS:
    void windowOpened(DocumentRoot *window);
    // The window closed; its document is about to be let go.
    void windowClosed(DocumentRoot *window);
    void recentsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DocumentRoot *adopt(std::shared_ptr<GlimmetDocument> document);
    // The package at `path`, or none with the reason in `message`.
    std::shared_ptr<GlimmetDocument> load(const QString &absolute, QString &message) const;
    bool shouldClose(DocumentRoot &window);
    void forget(DocumentRoot &window);
    void noteRecent(const QString &path);
    void focus(DocumentRoot &window);

    std::shared_ptr<DocumentDialogs> m_dialogs;
    RecentDocuments m_recents;
    WelcomeActions m_welcome;
    RevealInFiles m_reveal;
    QList<DocumentRoot *> m_windows;
    QList<DocumentRoot *> m_activationOrder;
};
