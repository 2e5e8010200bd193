#pragma once

#include <QString>

// Why the registry could not open, create or save a document for an agent.
struct MCPRegistryError {
    enum class Kind {
        fileMissing,
        fileChangedOnDisk,
        documentNotRegistered,
        noBackingDocument,
        untitledDocument,
        // The document controller's own failure, passed on as it reported it.
        controller,
    };

    Kind kind = Kind::controller;
    // The package path for fileMissing and fileChangedOnDisk; the controller's text for controller.
    QString detail;

    [[nodiscard]] QString description() const;
    bool operator==(const MCPRegistryError &) const = default;
};
