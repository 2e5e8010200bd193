/*
 * Maps the stored reason to the alert's title, explanation and id, so the three texts stay in step
 * by naming the same enumerators.
 */
#include "canvas/writes/VariantArtboardError.h"

QString VariantArtboardError::errorDescription() const
{
    switch (m_reason) {
    case Reason::cannotDeleteVariant:
        return QStringLiteral("Read-only screenshot");
    case Reason::cannotRenameVariant:
        return QStringLiteral("Can’t rename a variant");
    }
    // Reached only with a value outside the enumerators; a new reason needs a case here and in
    // failureReason().
    return {};
}

QString VariantArtboardError::failureReason() const
{
    switch (m_reason) {
    case Reason::cannotDeleteVariant:
        return QStringLiteral("This is a read-only translation. To delete or make changes, select the source "
                              "localization.");
    case Reason::cannotRenameVariant:
        return QStringLiteral("Translated screenshots inherit the name from the source localization. To rename, "
                              "select the source localization.");
    }
    return {};
}

QString VariantArtboardError::id() const
{
    // A two-way choice: whatever is not cannotDeleteVariant gets the rename id.
    return m_reason == Reason::cannotDeleteVariant ? QStringLiteral("cannotDeleteVariant")
                                                   : QStringLiteral("cannotRenameVariant");
}
