/*
 * Builds the message that tells an agent what went wrong with a document and, for several kinds,
 * what to ask the user for; detail supplies the path or, for controller, the entire text.
 */
#include "agent/MCPRegistryError.h"

QString MCPRegistryError::description() const
{
    switch (kind) {
    case Kind::fileMissing:
        return QStringLiteral("The document's file is no longer at ") + detail
            + QStringLiteral(". It may have been moved, renamed, or deleted. Ask the user to save it from Glimmet.");
    case Kind::fileChangedOnDisk:
        return QStringLiteral("The file at ") + detail
            + QStringLiteral(" was changed by another app since Glimmet last saved it. Nothing was overwritten. Ask "
                             "the user to save it from Glimmet to choose which version to keep.");
    case Kind::documentNotRegistered:
        return QStringLiteral("Document opened but not yet registered with MCP. It may still be loading.");
    case Kind::noBackingDocument:
        return QStringLiteral("No backing NSDocument found for this document.");
    case Kind::untitledDocument:
        return QStringLiteral("This document has never been saved, so it has no location on disk. Ask the user to "
                              "save it once in Glimmet (File > Save), then call document_save again.");
    case Kind::controller:
        break;
    }
    // Reached for controller, whose detail is already a complete message. The switch has no
    // default, so compilers that check enumerations can point out a Kind added without a text.
    return detail;
}
