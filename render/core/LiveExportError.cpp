/*
 * Puts a failed export into words: a full sentence for the user, a short fixed string for logs,
 * and one entry point that finds the text for whatever exception was caught.
 */
#include "render/core/LiveExportError.h"

// The switch has no default, so a compiler can warn when a new code lacks its text.
QString LiveExportError::description() const
{
    switch (code) {
    case Code::boardNotRegistered:
        return QStringLiteral("Artboard '%1' is not registered with the live canvas.").arg(board);
    case Code::settleTimeout:
        return QStringLiteral(
            "Timed out waiting for artboard '%1' to finish rendering. Its drawing made no progress in that time. Try "
            "again.")
            .arg(board);
    case Code::staleFrame:
        return QStringLiteral("Artboard '%1' changed while exporting. Try again.").arg(board);
    case Code::compositeFailed:
        return QStringLiteral("Failed to compose the image for artboard '%1'.").arg(board);
    case Code::coreUnavailable:
        return QStringLiteral("The rendering engine is unavailable.");
    case Code::renderingUnavailable:
        return QStringLiteral("Artboards cannot be drawn: no OpenGL 3.3 context could be made on this computer. "
                              "Check the graphics driver or the display, then restart Glimmet.");
    }
    // Reached only if `code` holds a value outside the enumeration.
    return {};
}

// Returns string literals, so nothing is allocated and the pointer outlives the error object.
const char *LiveExportError::what() const noexcept
{
    switch (code) {
    case Code::boardNotRegistered:
        return "live export: board not registered";
    case Code::settleTimeout:
        return "live export: settle timeout";
    case Code::staleFrame:
        return "live export: stale frame";
    case Code::compositeFailed:
        return "live export: composite failed";
    case Code::coreUnavailable:
        return "live export: render engine unavailable";
    case Code::renderingUnavailable:
        return "live export: no OpenGL context";
    }
    return "live export error";
}

// `error` must not be null, as std::rethrow_exception requires. The derived type is caught first;
// otherwise the std::exception handler would take it and give the log text.
QString LiveExportError::describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const LiveExportError &e) {
        return e.description();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
