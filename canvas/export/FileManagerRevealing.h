#pragma once

#include <QString>

// Shows files in the desktop's file manager. The application wires its own; canvas
// cannot reach it.
class FileManagerRevealing
{
public:
    virtual ~FileManagerRevealing() = default;
    // Opens the file's folder with the file selected.
    virtual void revealFile(const QString &path) = 0;
    virtual void openFolder(const QString &path) = 0;
};
