#pragma once

#include "canvas/translation/CloudModelConfig.h"
#include "canvas/translation/TranslationEngine.h"
#include "platform/Cancellable.h"
#include "translation/LanguagePackStatuses.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class AppStoreMetadataStoring;
class LanguageLayerManager;
class OnDeviceTranslation;
class Scheduler;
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
        // The raw value of the default engine ("apple", "openAI", "manual").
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
        // Which on-device packs exist, the translator that downloads them and the clock of
        // the wait for an installed pack; without them nothing is available on the device.
        std::shared_ptr<LanguagePackStatuses> packStatuses;
        std::shared_ptr<OnDeviceTranslation> onDevice;
        std::shared_ptr<Scheduler> scheduler;
    };

    using PackStatus = LanguagePackStatuses::Status;
    // What a candidate row shows at its trailing edge.
    enum class RowStatus { added, cloudOnly, downloading, download, ready };
    struct Row {
        QString code;
        QString displayName;
        bool isSelected = false;
        bool isAlreadyAdded = false;
        bool isAppleAvailable = false;
        bool isCloudAvailable = false;
        std::optional<PackStatus> appleStatus;
        bool isDownloading = false;
        // The row offers the pack download (only for a downloadable pack).
        bool hasDownload = false;
        ModelSelection selectedModel;

        [[nodiscard]] bool isDisabled() const;
        [[nodiscard]] RowStatus status() const;
    };
    static constexpr int packPollAttempts = 600;
    static constexpr std::chrono::seconds packPollInterval { 2 };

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

    [[nodiscard]] Row row(const QString &code) const;
    // Told after every change that availability or a download makes.
    void setOnChange(std::function<void()> onChange);
    [[nodiscard]] bool isLoading() const { return m_availability->isLoading; }
    // Pack statuses from the source (else the system language) and the cloud languages; the
    // last run to answer wins.
    void loadAvailability();
    void startPackDownload(const QString &code);
    [[nodiscard]] const QSet<QString> &downloadingFamilies() const { return m_availability->downloadingFamilies; }

    void addSelectedLanguages();
    void translateMetadata(const QString &code);
    void applyTranslatedMetadata(const QStringList &translations, const QString &code);

private:
    // Outlives the sheet only as long as an answer is on its way; answers for a closed
    // sheet are dropped.
    struct Availability {
        QSet<QString> appleAvailableCodes;
        QSet<QString> cloudAvailableCodes;
        QHash<QString, PackStatus> appleStatusMap;
        bool isLoading = true;
        QSet<QString> downloadingFamilies;
        std::optional<QString> pendingDownloadFamily;
        std::map<QString, Cancellable> polls;
        std::function<void()> onChange;
        void changed() const
        {
            if (onChange)
                onChange();
        }
    };
    [[nodiscard]] std::optional<QString> availabilitySource() const;
    static void awaitPackInstallation(std::weak_ptr<Availability> availability, Services services,
        std::optional<QString> source, QString family, int attempt);

    Services m_services;
    std::shared_ptr<Availability> m_availability = std::make_shared<Availability>();
    QString m_query;
    QSet<QString> m_selected;
    ModelSelection m_selectedModel;
};
