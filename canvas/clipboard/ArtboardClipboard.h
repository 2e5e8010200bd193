#pragma once

#include "model/core/DynamicBackgroundRecipe.h"
#include "model/core/FontWeight.h"
#include "model/templates/VXImageBlockSnapshot.h"
#include "platform/Color.h"
#include "platform/SimdTypes.h"

#include <QByteArray>
#include <QMap>
#include <QRectF>
#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

// The records copied artboards and devices travel in on the clipboard: one JSON document
// with the image bytes the copied objects show. Colours are objects of four numbers,
// byte data is Base64 text. Clipboard data comes from other processes and programs:
// decoding is strict about types and fails with JsonDecodingError, never half-way.
struct ArtboardClipboard {
    // The private MIME type of copied artboards.
    [[nodiscard]] static const QString &pasteboardType();
    // The private MIME type of a copied device (an artboard payload carrying it).
    [[nodiscard]] static const QString &devicePasteboardType();
    // The version copies write; version 1 is still pasted.
    static constexpr int currentSchemaVersion = 2;

    struct RGBA {
        double r = 0;
        double g = 0;
        double b = 0;
        double a = 1;

        RGBA() = default;
        explicit RGBA(const Color &color);
        [[nodiscard]] Color color() const { return Color::rgba(r, g, b, a); }
    };

    enum class ImageRefType { url, document, bundle };
    struct ImagePayload {
        ImageRefType refType = ImageRefType::url;
        std::optional<QString> name;
        std::optional<QString> attachmentKey;
    };

    enum class BackgroundKind { color, gradient, image, unknown };
    struct Background {
        BackgroundKind kind = BackgroundKind::unknown;
        std::optional<RGBA> colorTop;
        std::optional<RGBA> colorBottom;
        std::optional<ImagePayload> imagePayload;
        std::optional<QString> fillModeRaw;
    };

    struct ImageBlock {
        std::optional<QString> role;
        qint64 index = 0;
        double xPct = 0;
        double yPct = 0;
        double scalePct = 0;
        double opacity = 0;
        std::optional<double> rotationDeg;
        std::optional<ImagePayload> imagePayload;
        std::optional<VXShapeRecipeSnapshot> shape;
    };

    struct TextStroke {
        RGBA color;
        double width = 0;
    };
    struct TextShadow {
        RGBA color;
        double radius = 0;
        double x = 0;
        double y = 0;
    };
    struct TextBackground {
        RGBA color;
        double hPadding = 0;
        double vPadding = 0;
        double cornerRadius = 0;
    };
    struct TextBlock {
        QString role;
        qint64 index = 0;
        QString string;
        std::optional<QString> translatedString;
        std::optional<QString> translationPhrase;
        QString fontFamily;
        QString weight;
        bool isItalic = false;
        bool isUnderlined = false;
        double sizePt = 0;
        RGBA color;
        QString alignmentRaw;
        double paddingTop = 0;
        double paddingSides = 0;
        QString horizontalAlignmentRaw;
        std::optional<double> lineSpacingMultiple;
        std::optional<bool> usesTopAnchoredLineHeight;
        std::optional<std::vector<TextStroke>> textStrokes;
        std::optional<std::vector<TextShadow>> textShadows;
        std::optional<TextBackground> textBackground;
        std::optional<bool> doNotTranslate;
        std::optional<QUuid> originalID;
        std::optional<bool> areLigaturesEnabled;
        std::optional<QString> sidePaddingMode;
        std::optional<double> paddingLeft;
        std::optional<double> paddingRight;
        std::optional<bool> scaleToSingleLine;
        // On a language variant's block: the source text the user wrote `translatedString`
        // for by hand, so that the pasted copy stays theirs too.
        std::optional<QString> handWrittenFor;
        // On a language variant's block made without asking for its translation: the
        // source it was left unasked for, so that the pasted copy stays unasked too.
        std::optional<QString> declinedFor;
    };

    struct ShadowStyle {
        bool enabled = true;
        float angleDeg = 0;
        float distance = 0;
        float softness = 0;
        float opacity = 0;
        RGBA color;
    };

    struct Overlay {
        Float2 size {};
        Float3 positionOffset {};
        Float3 normalAxis {};
        float zOffset = 0;
        float cornerRadiusFactor = 0;
        float overscanFactor = 1;
        bool flipHorizontal = false;
        bool flipVertical = false;
        float bezelSize = 0;
    };

    struct Callout {
        QUuid id;
        QRectF sourceRect;
        std::optional<QString> imageKey;
        // Absent for the primary screen; "cover" for the outer display.
        std::optional<QString> screenRole;
        float magnification = 0;
        float cornerRadius = 0;
        QString borderStyleRaw;
        RGBA borderColor;
        float borderWidth = 0;
        Float2 positionOffset {};
        float scale = 1;
    };

    struct Model {
        QUuid originalID;
        QString assetName;
        std::optional<QString> deviceStyleRaw;
        std::optional<RGBA> clayColor;
        Float3 rotationEuler {};
        Float3 scale { 1, 1, 1 };
        Float3 positionOffset {};
        std::optional<QString> screenImageKey;
        std::optional<Overlay> overlay;
        std::optional<QUuid> sourceModelOriginalID;
        QString instanceLabel;
        std::optional<float> uiOnlyOverlayCornerRadiusFactor;
        std::optional<QString> placeholderImageAssetName;
        std::optional<std::vector<Callout>> callouts;
        std::optional<float> hingeAngleDeg;
        std::optional<QString> coverScreenImageKey;
        std::optional<bool> showsDisplayCutout;
        std::optional<QString> realisticFinish;
    };

    struct ClipboardArtboard {
        QUuid originalID;
        std::optional<QUuid> parentOriginalID;
        std::optional<QString> languageCode;
        QString name;
        std::optional<qint64> sequenceIndex;
        Float3 position {};
        Float2 size {};
        Background background;
        std::vector<Model> models;
        std::vector<TextBlock> textBlocks;
        std::vector<ImageBlock> imageBlocks;
        std::optional<QString> sizePresetID;
        std::optional<QString> assetPurpose;
        // Width and height in pixels.
        std::optional<std::pair<qint64, qint64>> sizePixels;
        QString cameraProjectionRaw;
        float perspectiveFOVDeg = 0;
        float orthoHeight = 0;
        std::optional<ShadowStyle> shadowStyle;
        std::optional<bool> spanDevicesEnabled;
        std::optional<bool> linkTextStyles;
        std::optional<bool> linkBackground;
        std::optional<bool> linkImages;
        std::optional<bool> linkCallouts;
        std::optional<DynamicBackgroundRecipe> dynamicBackground;
    };

    struct Payload {
        int schemaVersion = currentSchemaVersion;
        std::vector<ClipboardArtboard> artboards;
        // Image bytes by attachment key.
        QMap<QString, QByteArray> attachments;

        // Throws SnapshotEncodingError for a number JSON cannot hold (NaN, infinity).
        [[nodiscard]] QByteArray encode() const;
        // Throws JsonDecodingError for anything that is not a payload.
        [[nodiscard]] static Payload decode(const QByteArray &data);
    };
};

// The lower-case weight name a copy writes ("ultralight" ... "black").
[[nodiscard]] QString fontWeightName(FontWeight weight);
