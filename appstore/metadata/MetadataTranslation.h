#pragma once

#include "appstore/metadata/AppStoreMetadataField.h"
#include "platform/Cancellable.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class AppStoreMetadataStore;
class TranslationEnqueuing;
class UndoCoordinator;
struct TranslationJobFailed;

// The App Store texts pane's translations: one field or a whole entry from the source
// language into the shown localization or into every localization, as batches of the
// window's translation queue, with the busy marks the pane shows while they are out.
// A batch the queue declines leaves no mark. What comes back is written as one document
// step ("Translate Description", "Translate App Store Texts" …). Main thread.
class MetadataTranslation : public std::enable_shared_from_this<MetadataTranslation>
{
public:
    // What the pane supplies, read afresh at every use.
    struct Inputs {
        std::shared_ptr<AppStoreMetadataStore> store;
        std::shared_ptr<TranslationEnqueuing> queue;
        // The language the canvas shows; none for the source language.
        std::function<std::optional<QString>()> activeLanguage;
        std::function<std::optional<QString>()> baseLanguageCode;
        // The document's localization codes, in listing order.
        std::function<QStringList()> localizations;
        // The language's effective engine is Manual.
        std::function<bool(const QString &code)> isManual;
        // Refreshes the pane's copy of the shown entry.
        std::function<void()> syncDisplayedEntry;
        // The marks or the inline error changed.
        std::function<void()> changed;
        // The document's undo front end, which takes the steps of the translations; none
        // writes them without a step.
        std::function<std::shared_ptr<UndoCoordinator>()> undoCoordinator;
    };

    [[nodiscard]] static std::shared_ptr<MetadataTranslation> make(Inputs inputs);

    // "language|field".
    [[nodiscard]] static QString jobKey(const QString &language, AppStoreMetadataField field);
    // CRLF and CR as LF, then trimmed.
    [[nodiscard]] static QString normalizedTranslation(const QString &text);

    [[nodiscard]] const QSet<QString> &sectionJobs() const { return m_sectionJobs; }
    [[nodiscard]] const QSet<QString> &activelyTranslating() const { return m_activelyTranslating; }
    [[nodiscard]] const std::optional<QString> &inlineError() const { return m_inlineError; }
    void clearInlineError();

    void translateField(AppStoreMetadataField field);
    // `sourceText` is the field's text of the shown source entry.
    void translateFieldToAllLocalizations(AppStoreMetadataField field, const QString &sourceText);
    void translateLocalization(const QString &language);
    void translateAllLocalizations(const QStringList &languages);
    void handleTranslationFailure(const TranslationJobFailed &failure);

    // --- What the pane's views show ---
    [[nodiscard]] bool isSectionBusy(AppStoreMetadataField field) const;
    [[nodiscard]] bool isHeaderBusy() const;
    [[nodiscard]] bool isFieldButtonBusy(AppStoreMetadataField field) const;
    [[nodiscard]] bool isFieldButtonEnabled(AppStoreMetadataField field) const;
    [[nodiscard]] QString fieldButtonTitle() const;
    [[nodiscard]] QString fieldButtonTooltip(AppStoreMetadataField field) const;
    [[nodiscard]] bool isHeaderEnabled() const;
    [[nodiscard]] QString headerTooltip() const;

private:
    explicit MetadataTranslation(Inputs inputs);

    void applyFieldTranslation(const QStringList &results, const QString &language, AppStoreMetadataField field);
    void applyEntryTranslation(const QStringList &results, const QString &language);
    [[nodiscard]] std::weak_ptr<UndoCoordinator> coordinator() const;
    [[nodiscard]] bool enqueue(const QString &language, const QStringList &strings, const QString &label,
        std::function<void(const QStringList &)> apply);
    [[nodiscard]] QString baseFieldText(AppStoreMetadataField field) const;
    void notifyChanged();

    Inputs m_inputs;
    QSet<QString> m_sectionJobs;
    QSet<QString> m_activelyTranslating;
    std::optional<QString> m_inlineError;
    Cancellable m_failures;
};
