#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

class VXCanvasViewModel;
enum class TranslationEngine;

// The document's per-language translation choices, below the undo layer: the languages
// panel and the undo step that deletes a language write them here (TranslationSettingsReads
// reads them). Codes are lower-cased before use.
class TranslationSettingsWrites
{
public:
    explicit TranslationSettingsWrites(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    void setTranslationEngine(TranslationEngine engine, const QString &language);
    // Absent removes the language's entry.
    void setTranslationCloudConfigID(const std::optional<QUuid> &configID, const QString &language);
    void restoreTranslationSettings(
        const std::optional<QString> &engine, const std::optional<QString> &cloudConfigID, const QString &language);
    void removeTranslationSettings(const QString &language);
    // On opening a document: the saved maps (absent counts as empty), with every language of
    // the document that has no engine pinned to the application-wide choice of now.
    void loadTranslationSettings(const std::optional<QHash<QString, QString>> &engines,
        const std::optional<QHash<QString, QString>> &cloudConfigIDs, const QSet<QString> &languages);

private:
    VXCanvasViewModel &m_viewModel;
};
