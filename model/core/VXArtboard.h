#pragma once

#include "model/core/DynamicBackgroundRecipe.h"
#include "model/core/LangPayload.h"
#include "model/core/SceneUnits.h"
#include "model/core/VXArtboardBackgroundStyle.h"
#include "model/core/VXCameraProjection.h"
#include "model/core/VXImageBlock.h"
#include "model/core/VXShadowStyle.h"
#include "model/core/VXShapeKind.h"
#include "model/core/VXTextBlock.h"
#include "model/core/VXVariation.h"
#include "platform/Observed.h"
#include "platform/SimdTypes.h"
#include "platform/Subject.h"

#include <QString>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

class VXModelInstance;

// One artboard of a document: a base artboard, or a language or tone variant of one
// (parentID and variation set). Shared by identity; every read registers with the
// artboard's registrar under the property's name and every setter announces only a
// real change; list operations announce unconditionally. Setters refuse values with a
// NaN or infinity in them (nothing changes). Main thread only.
// Sizes and positions are scene units (kPixelsPerSceneUnit pixels each).
class VXArtboard
{
public:
    // What the initializer takes; the rest starts at its default.
    struct Init {
        std::optional<QUuid> id {};
        QString name {};
        std::optional<QUuid> parentID {};
        std::optional<VXVariation> variation {};
        std::optional<qint64> sequenceIndex {};
        std::optional<QString> sizePresetID {};
        std::optional<QString> assetPurpose {};
        Float3 position {};
        Float2 size {};
        VXArtboardBackgroundStyle backgroundStyle {};
        std::vector<std::shared_ptr<VXModelInstance>> models {};
        // Renumbered 0, 1, 2, ... in the given order; a variant also takes them as its own.
        std::vector<VXTextBlock> textBlocks {};
        std::vector<VXImageBlock> imageBlocks {};
    };

    explicit VXArtboard(Init init);
    static std::shared_ptr<VXArtboard> make(Init init) { return std::make_shared<VXArtboard>(std::move(init)); }
    ~VXArtboard();
    VXArtboard(const VXArtboard &) = delete;
    VXArtboard &operator=(const VXArtboard &) = delete;

    // 0.6 × tan(35° / 2): the orthographic height matching the default perspective view.
    static constexpr float defaultOrthoHeight = 0.18917927f;
    static constexpr float defaultPerspectiveFOVDeg = 35;

    [[nodiscard]] ObservationRegistrar &registrar() const { return m_registrar; }

    [[nodiscard]] const QUuid &id() const { return m_id; }
    // Text blocks whose translation source changed, sent on the main thread.
    [[nodiscard]] Subject<QUuid> &sourceTextChangeSubject() const { return m_sourceTextChangeSubject; }

    [[nodiscard]] const QString &name() const;
    void setName(QString name);
    [[nodiscard]] const std::optional<qint64> &sequenceIndex() const;
    void setSequenceIndex(std::optional<qint64> sequenceIndex);
    [[nodiscard]] bool spanDevicesEnabled() const;
    void setSpanDevicesEnabled(bool enabled);
    [[nodiscard]] const std::optional<QUuid> &parentID() const;
    void setParentID(std::optional<QUuid> parentID);
    [[nodiscard]] const std::optional<VXVariation> &variation() const;
    void setVariation(std::optional<VXVariation> variation);
    [[nodiscard]] const LangPayload &langPayload() const;
    void setLangPayload(LangPayload payload);
    [[nodiscard]] const std::optional<QString> &assetPurpose() const;
    void setAssetPurpose(std::optional<QString> assetPurpose);
    [[nodiscard]] const std::optional<QString> &sizePresetID() const;
    // A purpose that only the old preset implied is stored before the preset changes.
    void setSizePresetID(std::optional<QString> sizePresetID);
    [[nodiscard]] Float3 position() const;
    void setPosition(Float3 position);
    [[nodiscard]] Float2 size() const;
    void setSize(Float2 size);
    [[nodiscard]] const VXArtboardBackgroundStyle &backgroundStyle() const;
    void setBackgroundStyle(VXArtboardBackgroundStyle style);
    [[nodiscard]] const std::optional<VXShadowStyle> &shadowStyle() const;
    void setShadowStyle(std::optional<VXShadowStyle> style);
    [[nodiscard]] const std::optional<DynamicBackgroundRecipe> &dynamicBackground() const;
    void setDynamicBackground(std::optional<DynamicBackgroundRecipe> recipe);
    [[nodiscard]] const std::vector<std::shared_ptr<VXModelInstance>> &models() const;
    // Equal when the devices are pairwise equal by value.
    void setModels(std::vector<std::shared_ptr<VXModelInstance>> models);
    [[nodiscard]] const std::vector<VXImageBlock> &imageBlocks() const;
    void setImageBlocks(std::vector<VXImageBlock> blocks);
    [[nodiscard]] VXCameraProjection cameraProjection() const;
    void setCameraProjection(VXCameraProjection projection);
    [[nodiscard]] float perspectiveFOVDeg() const;
    void setPerspectiveFOVDeg(float degrees);
    [[nodiscard]] float orthoHeight() const;
    void setOrthoHeight(float height);
    // The base artboard's own text blocks (key "_baseTextBlocks").
    [[nodiscard]] const std::vector<VXTextBlock> &baseTextBlocks() const;
    void setBaseTextBlocks(std::vector<VXTextBlock> blocks);

    // The payload's blocks on a variant, else the base blocks.
    [[nodiscard]] const std::vector<VXTextBlock> &textBlocks() const;
    // On a variant replaces the payload's blocks, always announced; else the base setter.
    void setTextBlocks(std::vector<VXTextBlock> blocks);
    // Replaces the blocks of one language and renumbers them; does nothing unless the
    // code is absent, is this artboard's language, or is "base" on an artboard without one.
    void setTextBlocks(std::vector<VXTextBlock> blocks, std::optional<QString> languageCode);

    // The language of a language variant; absent on base artboards and tone variants.
    [[nodiscard]] std::optional<QString> languageCode() const;
    // The trimmed name, or "Artboard".
    [[nodiscard]] QString displayName() const;
    // "3. Name (German)": the sequence index, the name and the variant's language or tone.
    [[nodiscard]] QString displayTitle() const;
    [[nodiscard]] std::optional<QString> backgroundImageName() const;
    // The recipe while its baked image is still the background.
    [[nodiscard]] std::optional<DynamicBackgroundRecipe> activeDynamicBackground() const;

    void setPixelSize(qint64 width, qint64 height);
    void appendTextBlock(VXTextBlock block);
    void appendImageBlock(VXImageBlock block);
    // Identifiers and texts are taken by value: a caller may pass a block's own field
    // (artboard->textBlocks()[i].id), which the change would free under it.
    void removeImageBlock(QUuid blockID);
    void setString(QString string, QUuid blockID);
    void setTranslationPhrase(std::optional<QString> phrase, QUuid blockID);
    // Writes one number of an image block (&VXImageBlock::xPct, ...), clamped to its range.
    void setImageBlockValue(double value, double VXImageBlock::*property, QUuid blockID);
    // The block's reference or name; observers of imageBlocks hear it even when equal.
    void updateImageBlockRef(QUuid blockID, ImageRef ref);
    void updateImageBlockRole(QUuid blockID, QString role);

    [[nodiscard]] QString nextTextBlockRole() const;
    [[nodiscard]] QString nextImageBlockRole() const;
    // The role a new image block gets for the one asked for: the next of the series for
    // "Image" or a role another block has (letter case ignored), else the one asked for.
    [[nodiscard]] QString freeImageBlockRole(const QString &wanted) const;
    [[nodiscard]] QString nextShapeRole(VXShapeKind kind) const;
    [[nodiscard]] QString uniqueTextBlockRole(const QString &proposed) const;

    // Sets each block's index to its rank by index; the stored order stays.
    void normalizeTextBlockOrder();
    void normalizeImageBlockOrder();

    // Link flags of a variant's payload; ignored on a base artboard. Read them from langPayload().
    void setLinkTextStyles(bool linked);
    void setLinkBackground(bool linked);
    void setLinkImages(bool linked);
    void setLinkCallouts(bool linked);

private:
    void setLinkFlag(bool LangPayload::*flag, bool linked);
    [[nodiscard]] bool isVariant() const { return m_variation.peek().has_value(); }
    // A value with a NaN or infinity in it is refused: the document could not be saved.
    template <typename T> static std::optional<T> finite(T value);
    // Equal when the devices are pairwise equal by value.
    struct SameDevices {
        bool operator()(const std::vector<std::shared_ptr<VXModelInstance>> &a,
            const std::vector<std::shared_ptr<VXModelInstance>> &b) const;
    };

    mutable ObservationRegistrar m_registrar;
    const QUuid m_id;
    Observed<QString> m_name { m_registrar, "name" };
    Observed<std::optional<qint64>> m_sequenceIndex { m_registrar, "sequenceIndex" };
    Observed<bool> m_spanDevicesEnabled { m_registrar, "spanDevicesEnabled", false };
    Observed<std::optional<QUuid>> m_parentID { m_registrar, "parentID" };
    Observed<std::optional<VXVariation>> m_variation { m_registrar, "variation" };
    Observed<LangPayload> m_langPayload { m_registrar, "langPayload", {}, finite };
    Observed<std::optional<QString>> m_assetPurpose { m_registrar, "assetPurpose" };
    Observed<std::optional<QString>> m_sizePresetID { m_registrar, "sizePresetID" };
    Observed<Float3> m_position { m_registrar, "position", {}, finite };
    Observed<Float2> m_size { m_registrar, "size", {}, finite };
    Observed<VXArtboardBackgroundStyle> m_backgroundStyle { m_registrar, "backgroundStyle" };
    Observed<std::optional<VXShadowStyle>> m_shadowStyle { m_registrar, "shadowStyle", {}, finite };
    Observed<std::optional<DynamicBackgroundRecipe>> m_dynamicBackground { m_registrar, "dynamicBackground", {},
        finite };
    mutable Subject<QUuid> m_sourceTextChangeSubject;
    Observed<std::vector<std::shared_ptr<VXModelInstance>>, SameDevices> m_models { m_registrar, "models" };
    Observed<std::vector<VXImageBlock>> m_imageBlocks { m_registrar, "imageBlocks", {}, finite };
    Observed<VXCameraProjection> m_cameraProjection { m_registrar, "cameraProjection",
        VXCameraProjection::perspective };
    Observed<float> m_perspectiveFOVDeg { m_registrar, "perspectiveFOVDeg", defaultPerspectiveFOVDeg, finite };
    Observed<float> m_orthoHeight { m_registrar, "orthoHeight", defaultOrthoHeight, finite };
    Observed<std::vector<VXTextBlock>> m_baseTextBlocks { m_registrar, "_baseTextBlocks", {}, finite };
};
