#pragma once

#include "canvas/CloudModelConfig.h"
#include "canvas/TranslationEngine.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppStoreMetadataStoring;
class LanguageLayerManager;
class TranslationEnqueuing;
class VXCanvasViewModel;

// What the Add Localization sheet holds and does, apart from drawing: the languages it
// offers, the search over them, the ticked ones, the engine choice and the add flow. Codes
// are held lower-cased ("zh-hans") and passed on in that form.
class LanguageAddSheetModel
{
public:
    struct ModelSelection {
        enum class Kind { apple, cloud, manual };
        Kind kind = Kind::apple;
        QUuid cloudConfigID;

        [[nodiscard]] static ModelSelection apple() { return {}; }
        [[nodiscard]] static ModelSelection cloud(const QUuid &id) { return { Kind::cloud, id }; }
        [[nodiscard]] static ModelSelection manual() { return { Kind::manual, {} }; }
        [[nodiscard]] TranslationEngine translationEngine() const;
        [[nodiscard]] std::optional<QUuid> configID() const;
        friend bool operator==(const ModelSelection &, const ModelSelection &) = default;
    };

    // The application-wide settings the sheet reads.
    struct Settings {
        // Exactly as stored under "translation.defaultEngine".
        std::optional<QString> defaultEngine;
        std::optional<QUuid> defaultCloudConfigID;
        std::vector<CloudModelConfig> cloudConfigs;
        // Whether a model has a non-empty API key, read each time it is asked.
        std::function<bool(const QUuid &)> hasAPIKey;
    };

    struct Services {
        std::shared_ptr<VXCanvasViewModel> viewModel;
        std::shared_ptr<LanguageLayerManager> languageManager;
        std::shared_ptr<AppStoreMetadataStoring> metadata;
        std::shared_ptr<TranslationEnqueuing> translationQueue;
        Settings settings;
        std::function<void()> onClose;
    };

    explicit LanguageAddSheetModel(Services services);

    [[nodiscard]] static QString displayName(const QString &code);
    [[nodiscard]] bool isSourceLanguage(const QString &code) const;
    // The App Store languages but the source, by name.
    [[nodiscard]] QStringList candidateCodes() const;
    [[nodiscard]] QStringList filteredCodes(const QStringList &codes) const;
    [[nodiscard]] QStringList visibleCodes() const;
    [[nodiscard]] QSet<QString> existingLanguageCodes() const;
    [[nodiscard]] bool isAlreadyAdded(const QString &code) const;

    [[nodiscard]] const QString &query() const { return m_query; }
    void setQuery(QString query) { m_query = std::move(query); }
    [[nodiscard]] const QSet<QString> &selectedLanguages() const { return m_selected; }
    void toggleSelection(const QString &code);
    [[nodiscard]] QString addButtonTitle() const;
    [[nodiscard]] bool canAdd() const;

    [[nodiscard]] const ModelSelection &selectedModel() const { return m_selectedModel; }
    // A new choice empties the selection.
    void setSelectedModel(const ModelSelection &selection);
    void applyDefaultModelSelection();
    [[nodiscard]] std::optional<CloudModelConfig> selectedCloudConfig() const;
    [[nodiscard]] bool isAPIKeyMissing() const;

    void addSelectedLanguages();
    void translateMetadata(const QString &code);
    void applyTranslatedMetadata(const QStringList &translations, const QString &code);

private:
    Services m_services;
    QString m_query;
    QSet<QString> m_selected;
    ModelSelection m_selectedModel;
};
