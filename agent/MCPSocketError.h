#pragma once

#include <QString>

// Why the agent socket could not be set up.
struct MCPSocketError {
    enum class Kind {
        socketCreationFailed,
        bindFailed,
        listenFailed,
        pathTooLong,
        // The socket's folder is a link, someone else's, or open to others.
        folderNotPrivate,
        // Another instance answers on the socket; it keeps serving.
        alreadyServing,
    };

    Kind kind = Kind::socketCreationFailed;
    int errorNumber = 0;

    [[nodiscard]] QString description() const;
};
