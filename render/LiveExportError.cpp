/*
 * Maps an export error's code to an English sentence, quoting the board where the code concerns
 * one.
 */
#include "render/LiveExportError.h"

QString LiveExportError::description() const
{
    switch (code) {
    case Code::boardNotRegistered:
        return QStringLiteral("The artboard \u201C%1\u201D is not loaded in the renderer.").arg(board);
    case Code::settleTimeout:
        return QStringLiteral("The artboard \u201C%1\u201D did not finish rendering in time.").arg(board);
    case Code::staleFrame:
        return QStringLiteral("The artboard \u201C%1\u201D changed while it was being exported.").arg(board);
    case Code::compositeFailed:
        return QStringLiteral("The artboard \u201C%1\u201D could not be composited at the export size.").arg(board);
    case Code::coreUnavailable:
        return QStringLiteral("The renderer is not available.");
    }
    // Reached only by a value outside the enumerators; with no default label, compilers can warn
    // when a new code lacks a case.
    return {};
}
