#pragma once

#include "canvas/writes/LanguageLayerWrites.h"
#include "platform/Observed.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class VXArtboard;

// A window's language layers: which layer the canvas shows and the document's source
// language, for anyone who only asks; LanguageLayerWrites changes them and adds languages.
// Main thread.
class LanguageLayerManager
{
public:
    // The process-wide manager: the default of every window that set none, and the one
    // the agent tools use.
    [[nodiscard]] static const std::shared_ptr<LanguageLayerManager> &shared();

    [[nodiscard]] ObservationRegistrar &registrar() const { return m_registrar; }

    // The language shown; absent while the source language is shown.
    [[nodiscard]] const std::optional<QString> &activeLanguage() const;
    // The document's source language, always stored normalised.
    [[nodiscard]] const std::optional<QString> &baseLanguageCode() const;

    // The document's languages: the distinct codes of its language variants, ascending.
    [[nodiscard]] static QStringList languageCodes(const std::vector<std::shared_ptr<VXArtboard>> &artboards);
    // The layers present: none (the source layer) first when any artboard is not a
    // language variant, then the codes ascending.
    [[nodiscard]] static std::vector<std::optional<QString>> variantLanguageCodes(
        const std::vector<std::shared_ptr<VXArtboard>> &artboards);
    // What variantLanguageCodes() is made of, for a list kept board by board: the language
    // a variant stands for (none for a board of the source layer), and the layers so found.
    [[nodiscard]] static std::optional<QString> variantLanguageCode(const VXArtboard &artboard);
    [[nodiscard]] static std::vector<std::optional<QString>> layers(bool hasSourceLayer, const QSet<QString> &codes);
    // Of "es", "fr", "de", "it", "pt", "ja", "ko", "zh", "ru", "ar", "hi", "th", those the
    // document does not have (exact codes), in that order.
    [[nodiscard]] static QStringList suggestedLanguages(const std::vector<std::shared_ptr<VXArtboard>> &artboards);

    // Languages whose automatic translation is held back until a moment, process-wide.
    // The key is the normalised code when `normalized`, else its family code. An entry
    // found expired is removed.
    [[nodiscard]] static bool isTranslationSuppressed(
        const QString &code, bool normalized, const QDateTime &now = QDateTime::currentDateTimeUtc());

private:
    friend class LanguageLayerWrites;

    [[nodiscard]] static QHash<QString, QDateTime> &translationSuppressionUntil();
    [[nodiscard]] static QString suppressionKey(const QString &code, bool normalized);

    mutable ObservationRegistrar m_registrar;
    Observed<std::optional<QString>> m_activeLanguage { m_registrar, "activeLanguage" };
    Observed<std::optional<QString>> m_baseLanguageCode { m_registrar, "baseLanguageCode" };
};
