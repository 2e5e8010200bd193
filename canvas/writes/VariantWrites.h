#pragma once

#include "model/core/VXVariation.h"

#include <QSet>
#include <QString>
#include <QUuid>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class VXArtboard;
class VXCanvasViewModel;
class VXModelInstance;
struct VXCallout;

// Language variants of base artboards, below the undo layer: making and removing them, and
// keeping them in step with their base. A variant owns its translations, its screenshots, its name and
// its place; everything else follows the base through its four link flags.
class VariantWrites
{
public:
    // A burst of edits of one base becomes one propagation this long after the last.
    static constexpr std::chrono::milliseconds propagationDebounce { 16 };
    // Typing is collected into one set of changed text blocks per window.
    static constexpr std::chrono::milliseconds sourceTextWindow { 2000 };
    // How long a translation refresh waits before it queues the variants.
    static constexpr std::chrono::milliseconds translationRefreshDelay { 2500 };

    explicit VariantWrites(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // --- Bookkeeping ---

    // The source layer holds the bases; a language layer its variants, with bases
    // standing in for a missing translation.
    [[nodiscard]] bool belongsToLanguageLayer(
        const VXArtboard &artboard, const std::optional<QString> &languageCode) const;

    // Makes the base's variant of the language when it has none, and queues its translation.
    void variant(const QUuid &baseID, const QString &languageCode);
    // The base's variant of the language; a missing one is made (under `id` when given),
    // inserted right after the base, wired up and announced.
    std::shared_ptr<VXArtboard> findOrInsertVariant(const std::shared_ptr<VXArtboard> &base,
        const QString &languageCode, const std::optional<QUuid> &id = std::nullopt);
    // A new variant, fully linked, not inserted anywhere.
    [[nodiscard]] static std::shared_ptr<VXArtboard> makeVariant(const VXArtboard &base, VXVariationKind kind,
        const QString &code, const QString &name, const std::optional<QUuid> &id = std::nullopt);
    // A device standing for the base device in a variant: new id, callouts with files of their own.
    [[nodiscard]] static std::shared_ptr<VXModelInstance> copyDeviceForVariant(const VXModelInstance &device);
    [[nodiscard]] static VXCallout copyCalloutForVariant(const VXCallout &callout, const VXModelInstance &device);
    // Gives a new base artboard a variant for every language of the document; `configure`
    // runs on each before it is inserted. Queues no translation.
    void addMissingVariants(
        const std::shared_ptr<VXArtboard> &base, const std::function<void(VXArtboard &)> &configure = {});
    // The same for a base artboard pasted or duplicated into a document with languages, as a
    // new language comes to every base artboard: each variant made is queued for translation
    // when the base has a text to translate.
    void addMissingVariantsWithTranslation(const std::shared_ptr<VXArtboard> &base);
    // Removes every variant of the language, whatever its base.
    void removeVariants(const QString &languageCode);

    // --- Propagation ---

    // Subscribes every base artboard that has no propagation yet and drops the
    // subscriptions of artboards that are gone or became variants.
    void startVariantPropagation();
    // Replaces the base artboard's two subscriptions; nothing for a variant.
    void subscribeVariantPropagation(const std::shared_ptr<VXArtboard> &base);
    // Runs every propagation still waiting for its pause to end, as a save must write the
    // variants in step with their bases.
    void runPendingPropagation();
    // Ends the artboard's propagation and its mark as being propagated.
    void cancelPropagation(const QUuid &artboardID);
    // Writes the base into each of its variants now. `changedTextBlockIDs`: the blocks
    // whose source text changed; absent when the call is not about text.
    void propagateToVariants(const QUuid &baseID, const std::optional<QSet<QUuid>> &changedTextBlockIDs = std::nullopt);
    // Queues the out-of-date blocks of the base's language variants for translation after
    // a pause, whichever layer is shown; a newer refresh for the base cuts the older one short.
    void scheduleVariantTranslationRefresh(const QUuid &baseID, const std::optional<QSet<QUuid>> &changedTextBlockIDs);
    // Queues each language variant of the base for the blocks among `textBlockIDs` (absent:
    // all) whose translation is out of date; a variant with none queues nothing.
    void enqueueOutOfDateTranslations(const QUuid &baseID, const std::optional<QSet<QUuid>> &textBlockIDs);
    // The same for every base: a save writes an edit into the variants before its refresh
    // has queued them, so an opened document sends what was left waiting, and not the texts
    // a variant was made without asking for.
    void enqueueEveryOutOfDateTranslation();
    // Puts the base artboard's variants where it stands.
    void syncVariantPositions(const QUuid &baseID);

private:
    void wireNewVariant(const VXArtboard &variant);

    VXCanvasViewModel &m_viewModel;
};
