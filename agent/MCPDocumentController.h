#pragma once

#include <QString>
#include <memory>
#include <vector>

class MCPBackingDocument;

// What the agent server needs of the application's document controller; app/ implements it.
// Main thread only.
class MCPDocumentController
{
public:
    // A document the controller opened and shows, or the controller's own reason why not.
    struct Opened {
        std::shared_ptr<MCPBackingDocument> document;
        QString error;
    };

    virtual ~MCPDocumentController() = default;

    // Every open document, the frontmost (most recently activated) first. The same window
    // gives the same object each time.
    [[nodiscard]] virtual std::vector<std::shared_ptr<MCPBackingDocument>> documents() const = 0;
    // Opens the package at a path and shows it (the window already showing it, if any).
    virtual Opened openDocument(const QString &path) = 0;
    // A new untitled document in a window of its own.
    virtual Opened openUntitledDocument() = 0;
};
