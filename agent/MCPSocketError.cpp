/*
 * Builds the text for a failed listener start: the first three kinds add the system's message for
 * errorNumber, while the others are fixed sentences, since the listener passes 0 with them.
 */
#include "agent/MCPSocketError.h"

#include <cstring>

QString MCPSocketError::description() const
{
    const QString system = QString::fromLocal8Bit(std::strerror(errorNumber));
    switch (kind) {
    case Kind::socketCreationFailed:
        return QStringLiteral("Failed to create socket: ") + system;
    case Kind::bindFailed:
        return QStringLiteral("Failed to bind socket: ") + system;
    case Kind::listenFailed:
        return QStringLiteral("Failed to listen on socket: ") + system;
    case Kind::pathTooLong:
        return QStringLiteral("Socket path exceeds maximum length");
    case Kind::folderNotPrivate:
        return QStringLiteral("Socket folder is not private to this user");
    case Kind::alreadyServing:
        return QStringLiteral("Another Glimmet is already serving agents on this socket");
    }
    // Reached only by a value outside the enumeration.
    return {};
}
