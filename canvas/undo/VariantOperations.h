#pragma once

#include <QString>

class VXCanvasViewModel;

// What is done to a document's language variants outside an undo step: dropping a
// language's variants when the languages panel deletes it without an undo coordinator
// (with one, the undo step does it), and sending the translations a save left waiting.
class VariantOperations
{
public:
    explicit VariantOperations(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // Every variant of the language, whatever its base.
    void removeVariants(const QString &languageCode);
    // Queues the translation of every language's text that is out of date with its base, as
    // a document opened with work a save left waiting needs.
    void enqueueEveryOutOfDateTranslation();

private:
    VXCanvasViewModel &m_viewModel;
};
