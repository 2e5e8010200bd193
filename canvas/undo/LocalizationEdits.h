#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class AppStoreMetadataStoring;
class LanguageLayerManager;
class UndoCoordinator;

// Undo of the document's languages: adding languages ("Add Localization", from the Add
// Localization sheet or an agent) and writing the source language ("Change Source
// Language").
class LocalizationEdits
{
public:
    explicit LocalizationEdits(UndoCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
    }

    // Adds the language through the manager, as the Add Localization sheet does, as
    // addLanguages() registers it.
    void addLanguage(const QString &code, const std::shared_ptr<LanguageLayerManager> &manager, bool translate);
    // `add` adds the languages (with their translation settings and App Store texts): one
    // step, whose undo takes the variants away as deleting the localizations does, with
    // their queued work, and puts back the translation settings, the App Store texts and
    // the language shown from before; its redo brings the variants back with what they
    // held and asks again for the translations the undo stopped, of the screenshots and of
    // the App Store texts. Languages that made no variant register nothing.
    void addLanguages(const QStringList &codes, const std::shared_ptr<LanguageLayerManager> &manager,
        const std::shared_ptr<AppStoreMetadataStoring> &metadata, const std::function<void()> &add);
    // The view model's source language only, as given; the one already set changes nothing.
    void setBaseLanguageCode(const std::optional<QString> &code);

private:
    UndoCoordinator &m_coordinator;
};
