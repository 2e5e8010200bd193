#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

class LanguageLayerManager;
class VXCanvasViewModel;

// The language layer writes: the layer shown, the source language, adding a language (its
// variants, its engine, its translation) and holding translations back. What they change
// is read through LanguageLayerManager.
class LanguageLayerWrites
{
public:
    explicit LanguageLayerWrites(LanguageLayerManager &manager)
        : m_manager(manager)
    {
    }

    void setActiveLanguage(std::optional<QString> language);
    // Back to the source layer when `code` is the one shown.
    void deactivateLanguage(const QString &code);
    void setBaseLanguage(const std::optional<QString> &code);

    // Gives every source artboard a variant in the language, settles its engine and
    // queues the translations when `translate` is on. A language the document already
    // has, or a document without source artboards, changes nothing.
    void addLanguage(const QString &code, VXCanvasViewModel &viewModel, bool translate);

    static void clearTranslationSuppression(const QString &code, bool normalized);
    // What a holding-back rule would call; nothing in the application holds a language back yet.
    static void suppressTranslation(const QString &code, bool normalized, const QDateTime &until);

private:
    LanguageLayerManager &m_manager;
};
