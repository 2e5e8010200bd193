#pragma once

#include "model/package/GlimmetPackage.h"

#include <QString>
#include <optional>

class QObject;

// The application's own document object behind one document window: it alone knows the
// package's place on disk and can save or close the window. The document controller
// implements it; the registry only holds and asks it. Main thread only.
class MCPBackingDocument
{
public:
    virtual ~MCPBackingDocument() = default;

    // The package's path; none while the document was never saved.
    [[nodiscard]] virtual std::optional<QString> filePath() const = 0;
    // The package type the document saves as; none while it has no place on disk.
    [[nodiscard]] virtual std::optional<QString> fileType() const = 0;
    // The package as the program last read or wrote it, whoever asked for the write (the
    // user's save too); none when that is not known.
    [[nodiscard]] virtual std::optional<GlimmetPackage::DiskState> knownPackageState() const = 0;
    [[nodiscard]] virtual bool hasUnsavedChanges() const = 0;
    // The window that shows the document.
    [[nodiscard]] virtual QObject *window() const = 0;

    virtual void showWindows() = 0;
    // A plain save to the document's own package, without any dialog; the reason on failure.
    [[nodiscard]] virtual std::optional<QString> save() = 0;
    // Closes the window without saving and without asking.
    virtual void close() = 0;
};
