#pragma once

#include <QString>
#include <memory>
#include <optional>

class LanguageLayerManager;
class UndoCoordinator;

// Undo of the document's languages as the agent tools change them: adding a language
// ("Add Localization") and writing its source language ("Change Source Language").
class LocalizationEdits
{
public:
    explicit LocalizationEdits(UndoCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
    }

    // Adds the language through the manager, as the Add Localization sheet does. Its undo
    // takes the variants away as deleting the localization does, their queued work and a
    // translation engine the addition chose with them; its redo brings the variants back
    // with what they held. A language that made no variant registers nothing.
    void addLanguage(const QString &code, const std::shared_ptr<LanguageLayerManager> &manager, bool translate);
    // The view model's source language only, as given; the one already set changes nothing.
    void setBaseLanguageCode(const std::optional<QString> &code);

private:
    UndoCoordinator &m_coordinator;
};
