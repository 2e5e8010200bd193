#pragma once

#include <QSet>
#include <QString>
#include <memory>
#include <optional>

class AppStoreMetadataStoring;
class LanguageLayerManager;
class TranslationEnqueuing;
class UndoCoordinator;
class VXCanvasViewModel;

// The document's language list apart from drawing: row titles and deletion, undoable
// through the window's coordinator when there is one.
class LanguageLayerListModel
{
public:
    struct Services {
        std::shared_ptr<VXCanvasViewModel> viewModel;
        std::shared_ptr<LanguageLayerManager> languageManager;
        std::shared_ptr<TranslationEnqueuing> translationQueue;
        std::shared_ptr<AppStoreMetadataStoring> metadata;
        // The focused window's, when it publishes one; else the view model's.
        std::shared_ptr<UndoCoordinator> undoCoordinator;
    };

    explicit LanguageLayerListModel(Services services);

    // "French (fr)", "Portuguese (br)"; the source row reads its language alone, or "Base".
    [[nodiscard]] static QString displayName(const QString &code);
    [[nodiscard]] static QString sourceDisplayName(const std::optional<QString> &baseLanguageCode);

    // Absent entries (the source row) are ignored; nothing is asked first.
    void deleteLanguages(const QSet<std::optional<QString>> &codes);

private:
    Services m_services;
};
