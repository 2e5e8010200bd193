#pragma once

#include "agent/MCPDocumentController.h"

#include <QHash>
#include <QObject>
#include <memory>

class DocumentController;
class DocumentRoot;
class MCPDocumentRegistry;

// The application's document windows as the agent server sees them: registers each
// window's document with the registry while the window is open, and opens, creates,
// saves and closes documents for agents without any dialog. Main thread only.
class AgentDocumentController final : public QObject,
                                      public MCPDocumentController,
                                      public std::enable_shared_from_this<AgentDocumentController>
{
    Q_OBJECT

public:
    AgentDocumentController(DocumentController &documents, MCPDocumentRegistry &registry);
    ~AgentDocumentController() override;

    [[nodiscard]] std::vector<std::shared_ptr<MCPBackingDocument>> documents() const override;
    Opened openDocument(const QString &path) override;
    Opened openUntitledDocument() override;

private:
    class Backing;

    void windowOpened(DocumentRoot *window);
    void windowClosed(DocumentRoot *window);
    [[nodiscard]] std::shared_ptr<MCPBackingDocument> backing(DocumentRoot *window) const;

    DocumentController &m_documents;
    MCPDocumentRegistry &m_registry;
    QHash<DocumentRoot *, std::shared_ptr<Backing>> m_backings;
};
