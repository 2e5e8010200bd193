#pragma once

#include <QString>
#include <functional>

class QUrl;

// "Show in Files": asks the desktop's file manager to open the folder of a file with
// the file selected (the freedesktop FileManager1 interface on the session bus), and
// opens the folder itself where no file manager answers there.
class FileManagerReveal
{
public:
    using Fallback = std::function<void(const QUrl &folder)>;

    // Returns at once; `fallback` (QDesktopServices when empty) gets the folder once the
    // bus has said no.
    static void reveal(const QString &path, Fallback fallback = {});
};
