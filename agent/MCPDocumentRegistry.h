#pragma once

#include "agent/MCPDocumentController.h"
#include "agent/MCPRegistryError.h"
#include "platform/Scheduler.h"

#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorofwd.h>
#include <vector>

class GlimmetDocument;
class MCPBackingDocument;
class QObject;

// The open documents as agents address them. Each document window registers its document
// when it is shown and unregisters it when it goes away; in between the registry learns
// the backing document that knows the package's place on disk. Agents name a document by
// its package's file URL, or "untitled-<n>" while it has none. Main thread only.
class MCPDocumentRegistry
{
public:
    struct Entry {
        std::shared_ptr<GlimmetDocument> document;
        // None until the window association is made.
        std::shared_ptr<MCPBackingDocument> backing;
    };
    // One open document as the document tools list it.
    struct OpenDocument {
        QString identifier;
        std::shared_ptr<GlimmetDocument> document;
        std::optional<QString> filePath;
    };
    // The outcome of opening or creating a document for an agent.
    struct Opened {
        QString identifier;
        std::shared_ptr<GlimmetDocument> document;
        std::optional<MCPRegistryError> error;
    };

    explicit MCPDocumentRegistry(std::shared_ptr<Scheduler> scheduler = Scheduler::mainThread());
    ~MCPDocumentRegistry();
    MCPDocumentRegistry(const MCPDocumentRegistry &) = delete;
    MCPDocumentRegistry &operator=(const MCPDocumentRegistry &) = delete;

    // The application's document controller; held weakly, as it belongs to the application.
    void setDocumentController(std::weak_ptr<MCPDocumentController> controller);

    void registerDocument(const std::shared_ptr<GlimmetDocument> &document);
    // Finds the backing document whose window is `window` among the controller's documents.
    void associate(const std::shared_ptr<GlimmetDocument> &document, QObject *window);
    void unregisterDocument(const GlimmetDocument &document);

    [[nodiscard]] std::shared_ptr<GlimmetDocument> document(const QString &identifier) const;
    [[nodiscard]] std::shared_ptr<MCPBackingDocument> backingDocument(const GlimmetDocument &document) const;
    [[nodiscard]] static QString documentID(const GlimmetDocument &document, const MCPBackingDocument *backing);
    // The registered documents, frontmost first as the controller orders its windows.
    [[nodiscard]] std::vector<OpenDocument> openDocuments() const;
    [[nodiscard]] const std::vector<Entry> &entries() const { return m_entries; }

    QCoro::Task<Opened> openDocument(QString path);
    QCoro::Task<Opened> createUntitledDocument();
    // Looks for the backing document's entry up to `attempts` times, pausing between them.
    QCoro::Task<std::optional<Entry>> waitForEntry(
        std::shared_ptr<MCPBackingDocument> backing, int attempts, Scheduler::Duration interval);
    // Saves without overwriting a package another program changed since the document
    // last read or wrote it; nothing is written when an error comes back.
    [[nodiscard]] std::optional<MCPRegistryError> saveSafely(MCPBackingDocument &backing);

private:
    QCoro::Task<Opened> finishOpening(MCPDocumentController::Opened opened);
    QCoro::Task<void> waitForLoading(std::shared_ptr<GlimmetDocument> document);
    [[nodiscard]] std::shared_ptr<MCPDocumentController> controller() const;

    std::shared_ptr<Scheduler> m_scheduler;
    std::weak_ptr<MCPDocumentController> m_controller;
    std::vector<Entry> m_entries;
};
