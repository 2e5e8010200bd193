#pragma once

#include <QString>

class VXCanvasViewModel;

// Dropping a language's variants when the languages panel deletes it without an undo
// coordinator; with one, the undo step does it (VariantWrites).
class VariantOperations
{
public:
    explicit VariantOperations(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // Every variant of the language, whatever its base.
    void removeVariants(const QString &languageCode);

private:
    VXCanvasViewModel &m_viewModel;
};
