/*
 * Forwards both operations to a VariantWrites made for the call on the same view model.
 */
#include "canvas/undo/VariantOperations.h"

#include "canvas/writes/VariantWrites.h"

void VariantOperations::removeVariants(const QString &languageCode)
{
    VariantWrites(m_viewModel).removeVariants(languageCode);
}

void VariantOperations::enqueueEveryOutOfDateTranslation()
{
    VariantWrites(m_viewModel).enqueueEveryOutOfDateTranslation();
}
