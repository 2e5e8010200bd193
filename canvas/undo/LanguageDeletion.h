#pragma once

#include "canvas/ports/TranslationEnqueuing.h"
#include "canvas/reads/TranslationSettingsReads.h"
#include "canvas/translation/TranslationEngine.h"
#include "model/package/AppStoreMetadataEntry.h"
#include "model/templates/ArtboardUndoSnapshot.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class AppStoreMetadataStoring;
class LanguageLayerManager;
class UndoCoordinator;
class VXArtboard;

// Undo of deleting localizations ("Delete Localization", "Delete 2 Localizations"): each
// language's variants are kept as snapshots with its translation settings and its App
// Store texts, and undo rebuilds the variants on their base artboards and queues again the
// translation work the deletion stopped, of the screenshots and of the App Store texts.
class LanguageDeletion
{
public:
    struct Package {
        QString languageCode;
        std::vector<ArtboardUndoSnapshot> variantSnapshots;
        // One per snapshot: a variant comes back under its identifier while no artboard
        // has taken it, so the steps recorded before the deletion still find it.
        std::vector<QUuid> variantIDs;
        // The base artboard of each snapshot, as it was at the deletion.
        std::vector<QUuid> baseIDs;
        std::optional<TranslationEngine> engineOverride;
        std::optional<QUuid> cloudConfigOverrideID;
        // The language's work waiting or running when it was deleted, which stopped it.
        std::vector<TranslationEnqueuing::QueuedArtboardWork> waiting;
    };
    // The window's translation queue, as deletion stops a language's work.
    using CancelTranslations = std::function<void(const QString &languageCode)>;
    // What adding languages changed beyond their variants, which the undo of the addition
    // takes away with them: each language's translation settings before, the App Store
    // texts the addition made and the language shown before.
    struct Addition {
        QHash<QString, TranslationSettingsReads::StoredTranslationSettings> settingsBefore;
        QSet<QString> madeMetadata;
        std::optional<QString> activeBefore;
    };

    explicit LanguageDeletion(UndoCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
    }

    void deleteLocalization(const QStringList &languageCodes,
        const std::shared_ptr<LanguageLayerManager> &languageManager, const CancelTranslations &cancelTranslations,
        const std::shared_ptr<AppStoreMetadataStoring> &metadataStore);
    // The undo of adding the languages: a deletion whose redo adds them again, that also
    // puts back what the addition changed beyond the variants, every time it runs.
    void undoAddition(const QStringList &languageCodes, const std::shared_ptr<LanguageLayerManager> &languageManager,
        const std::shared_ptr<AppStoreMetadataStoring> &metadataStore, Addition addition);

    // The base a variant snapshot belongs to: the base it had, while it is still a base
    // artboard; else one in the same place with the same preset, else one with the same
    // name, else one in the same place.
    [[nodiscard]] std::optional<QUuid> findBaseArtboard(
        const ArtboardUndoSnapshot &snapshot, const std::optional<QUuid> &baseID = {}) const;

private:
    struct Context {
        std::vector<Package> packages;
        // Every listed language, with or without variants: each loses its App Store texts.
        QStringList languageCodes;
        // The App Store texts of the listed languages that had any: undo brings them back.
        std::vector<std::pair<QString, AppStoreMetadataEntry>> metadata;
        // The listed languages' batches (their App Store texts) waiting or running when they
        // were deleted, which stopped them: undo queues them again.
        std::vector<TranslationEnqueuing::QueuedBatchWork> batches;
        std::optional<QString> previousActiveLanguage;
        // The document's list before the deletion: the variants come back in their places.
        QList<QUuid> order;
        std::shared_ptr<LanguageLayerManager> languageManager;
        std::shared_ptr<AppStoreMetadataStoring> metadataStore;
        // Undoing an addition: the settings of each language as the addition left them.
        std::optional<Addition> addition;
        QHash<QString, TranslationSettingsReads::StoredTranslationSettings> settingsAdded;
    };
    void remove(const QStringList &languageCodes, const std::shared_ptr<LanguageLayerManager> &languageManager,
        const CancelTranslations &cancelTranslations, const std::shared_ptr<AppStoreMetadataStoring> &metadataStore,
        std::optional<Addition> addition);
    // Drops the listed languages' variants, work and App Store texts and, for an addition,
    // puts back what it changed.
    void removeLanguages(const Context &context, const CancelTranslations &cancelTranslations);
    static QString actionName(size_t packages);
    // What a step holding the context keeps alive, for the undo history's byte bound.
    static qsizetype approximateBytes(const Context &context);
    void restoreLocalizations(const std::shared_ptr<const Context> &context);
    void redeleteLocalizations(const std::shared_ptr<const Context> &context);
    // Queues again what the restored variant was waiting for and, for a deleted language,
    // what it lacks since but for the texts it was made without asking for. A redone
    // addition asks only for what it had asked for: a language added untranslated stays so.
    void requeue(const Package &package, const QUuid &baseID, const VXArtboard &variant, bool addition);

    UndoCoordinator &m_coordinator;
};
