#pragma once

// The product's own addresses that menus and windows open. Their texts are
// configuration values, supplied through ShellHooks::linkAddress.
enum class ShellLink {
    website,
    communityChat,
    forum,
    repository,
    feedbackMail,
    changeLog,
    documentation,
};
