#pragma once

#include <QString>
#include <optional>

class LanguageLayerManager;
class VXCanvasViewModel;

// The language layer verbs outside canvas/ call: the layer shown, the source language,
// adding a language and letting translations through again. No undo step: the layer
// shown is no edit, and the writes settle the rest themselves (LanguageLayerWrites).
class LanguageLayerOperations
{
public:
    explicit LanguageLayerOperations(LanguageLayerManager &manager)
        : m_manager(manager)
    {
    }

    void setActiveLanguage(std::optional<QString> language);
    // Back to the source layer when `code` is the one shown.
    void deactivateLanguage(const QString &code);
    void setBaseLanguage(const std::optional<QString> &code);
    // A language the document already has, or a document without source artboards,
    // changes nothing.
    void addLanguage(const QString &code, VXCanvasViewModel &viewModel, bool translate);

    static void clearTranslationSuppression(const QString &code, bool normalized);

private:
    LanguageLayerManager &m_manager;
};
