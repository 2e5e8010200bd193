/*
 * Presents the open document windows to the agent registry. It follows the window signals of the
 * document controller, keeps one backing per window in m_backings and registers that window's
 * document; closing the window or destroying the controller takes the document out again. Lookups
 * and the open calls answer from the same map. Backings are handed out as shared pointers and can
 * outlive their window, in which case they report nothing or an error.
 */
#include "app/services/AgentDocumentController.h"

#include "agent/MCPBackingDocument.h"
#include "agent/MCPDocumentRegistry.h"
#include "app/shell/DocumentController.h"
#include "app/shell/DocumentRoot.h"
#include "canvas/GlimmetDocument.h"

#include <QPointer>

// One document window as the registry's backing document.
class AgentDocumentController::Backing final : public MCPBackingDocument
{
public:
    Backing(DocumentController &documents, DocumentRoot *window)
        : document(window->document())
        , m_documents(documents)
        , m_window(window)
    {
    }

    std::optional<QString> filePath() const override
    {
        // Asks the window for the document it shows now and does not use the stored `document`,
        // which serves registration.
        return m_window ? m_window->document()->filePath() : std::nullopt;
    }
    std::optional<QString> fileType() const override
    {
        // The type depends on the path: an untitled document has neither.
        return filePath() ? std::optional<QString>(QStringLiteral("app.glimmet.document")) : std::nullopt;
    }
    // The document notes it at every read and write, so the user's own saves count as well.
    std::optional<GlimmetPackage::DiskState> knownPackageState() const override
    {
        return m_window ? m_window->document()->savedPackageState() : std::nullopt;
    }
    // A closed window counts as having no unsaved changes.
    bool hasUnsavedChanges() const override { return m_window && m_window->document()->isModified(); }
    QObject *window() const override { return m_window; }
    void showWindows() override
    {
        if (!m_window)
            return;
        m_window->show();
        m_window->raise();
    }
    std::optional<QString> save() override
    {
        // A returned text is the reason for a failure, so a closed window must not answer with an
        // empty optional here.
        if (!m_window)
            return QStringLiteral("The document's window has closed.");
        return m_documents.saveQuietly(*m_window);
    }
    void close() override
    {
        // This only asks the window to close. The entry in m_backings goes when windowClosed
        // arrives, not here.
        if (m_window)
            m_window->close();
    }

    // The document the window showed when it registered it.
    const std::shared_ptr<GlimmetDocument> document;

private:
    DocumentController &m_documents;
    // Becomes null by itself when the window is destroyed, which is why the methods above test it
    // before use.
    QPointer<DocumentRoot> m_window;
};

AgentDocumentController::AgentDocumentController(DocumentController &documents, MCPDocumentRegistry &registry)
    : m_documents(documents)
    , m_registry(registry)
{
    connect(&documents, &DocumentController::windowOpened, this, &AgentDocumentController::windowOpened);
    connect(&documents, &DocumentController::windowClosed, this, &AgentDocumentController::windowClosed);
    // Windows opened before this controller existed sent their signal too early to be heard, so
    // they are added by hand.
    for (DocumentRoot *window : documents.windows())
        windowOpened(window);
}

AgentDocumentController::~AgentDocumentController()
{
    // The registry outlives the windows; it lets go of their documents with this controller.
    for (const auto &backing : std::as_const(m_backings))
        m_registry.unregisterDocument(*backing->document);
}

void AgentDocumentController::windowOpened(DocumentRoot *window)
{
    // A window that is already known is left alone, so a repeated signal neither replaces its
    // backing nor registers its document twice.
    if (!window || m_backings.contains(window))
        return;
    // The backing is stored first, so backing(window) already answers while the registry takes the
    // document in.
    m_backings.insert(window, std::make_shared<Backing>(m_documents, window));
    m_registry.registerDocument(window->document());
    m_registry.associate(window->document(), window);
}

void AgentDocumentController::windowClosed(DocumentRoot *window)
{
    // take() removes and returns the entry in one step and gives null for an unknown window, so a
    // second signal does nothing. The document stored at registration is the one unregistered,
    // whatever the window shows by now.
    const auto backing = m_backings.take(window);
    if (backing)
        m_registry.unregisterDocument(*backing->document);
}

std::shared_ptr<MCPBackingDocument> AgentDocumentController::backing(DocumentRoot *window) const
{
    return m_backings.value(window);
}

std::vector<std::shared_ptr<MCPBackingDocument>> AgentDocumentController::documents() const
{
    std::vector<std::shared_ptr<MCPBackingDocument>> documents;
    // The result keeps the frontmost-first order; a window without a backing is skipped, so no
    // null entries reach the caller.
    for (DocumentRoot *window : m_documents.windowsFrontmostFirst()) {
        if (auto found = backing(window))
            documents.push_back(std::move(found));
    }
    return documents;
}

MCPDocumentController::Opened AgentDocumentController::openDocument(const QString &path)
{
    QString error;
    DocumentRoot *window = m_documents.openDocumentQuietly(path, &error);
    if (!window)
        return { nullptr, error };
    // The answer comes from m_backings, so windowOpened must have run for this window before this
    // lookup. If it had not, the caller would get a null document with an empty error.
    return { backing(window), {} };
}

MCPDocumentController::Opened AgentDocumentController::openUntitledDocument()
{
    DocumentRoot *window = m_documents.newDocument(false);
    // newDocument gives no reason for a failure, so a fixed text stands in for the error that
    // openDocument passes on.
    if (!window)
        return { nullptr, QStringLiteral("The document could not be created.") };
    return { backing(window), {} };
}
