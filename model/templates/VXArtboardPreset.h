#pragma once

#include "model/core/StoredRecord.h"
#include "model/devices/VXDeviceStyle.h"
#include "model/templates/VXTemplateBackgroundStyle.h"
#include "model/templates/VXTemplateTextBlock.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

class VXArtboard;
class VXModelInstance;
class VXPresetRenderSync;

// One device entry of an artboard preset. Angles are degrees.
struct VXModelPreset {
    QUuid id = QUuid::createUuid(); // made afresh for every decoded entry, never stored
    QString assetName;
    std::optional<std::vector<float>> rotationEulerDeg;
    std::optional<float> scale;
    std::optional<std::vector<float>> positionOffset;
    std::optional<VXDeviceStyle> deviceStyle;
    std::optional<QString> clayColorHex;
    std::optional<float> hingeAngleDeg;
    std::optional<bool> showsDisplayCutout;
    std::optional<QString> realisticFinish;

    friend bool operator==(const VXModelPreset &, const VXModelPreset &) = default;

    void apply(VXModelInstance &device) const;
};

struct BackgroundImageRefPreset {
    QString source;
    QString name;
    friend bool operator==(const BackgroundImageRefPreset &, const BackgroundImageRefPreset &) = default;
};

enum class VXBackgroundStylePresetType { color, gradient, image };

struct VXBackgroundStylePreset {
    VXBackgroundStylePresetType type = VXBackgroundStylePresetType::color;
    std::optional<QString> hex;
    std::optional<BackgroundImageRefPreset> ref;
    std::optional<QString> fill;
    friend bool operator==(const VXBackgroundStylePreset &, const VXBackgroundStylePreset &) = default;
};

// The preset catalog writes outlines and shadows as the template catalog does.
using VXTextStrokePreset = VXTextStrokeStyle;
using VXTextShadowPreset = VXTextShadowStyle;

// Styling for the first text block of an artboard.
struct VXTextPreset {
    std::optional<QString> fontFamily;
    std::optional<QString> weight;
    std::optional<double> size;
    std::optional<QString> colorHex;
    std::optional<QString> alignment;
    std::optional<double> paddingTop;
    std::optional<double> paddingSides;
    std::optional<QString> sidePaddingMode;
    std::optional<double> paddingLeft;
    std::optional<double> paddingRight;
    std::optional<VXTextStrokePreset> stroke;
    std::optional<std::vector<VXTextStrokePreset>> strokes;
    std::optional<std::vector<VXTextShadowPreset>> shadows;

    friend bool operator==(const VXTextPreset &, const VXTextPreset &) = default;

    // Styles the first text block (adding the default one when there is none)
    // and makes it the artboard's only text block.
    void apply(VXArtboard &artboard) const;
};

// A named recipe of "VXTemplates.json" that restyles an existing artboard.
struct VXArtboardPreset {
    QString id;
    QString label;
    std::optional<std::vector<VXModelPreset>> models;
    std::optional<VXBackgroundStylePreset> backgroundStyle;
    std::optional<QString> overlayText;
    std::optional<QString> textColorHex;
    std::optional<VXTextPreset> textPreset;
    std::optional<QStringList> applicableSizePresets;
    std::optional<long long> weight;
    std::optional<bool> spanDevicesEnabled;

    friend bool operator==(const VXArtboardPreset &, const VXArtboardPreset &) = default;

    // The presets in file order, loaded once; empty when the resource is missing or malformed.
    static const std::vector<VXArtboardPreset> &all();
    // The first preset with this id.
    static std::optional<VXArtboardPreset> find(const QString &id);
    // The presets of a file's content; empty when any element fails.
    static std::vector<VXArtboardPreset> fromData(const QByteArray &data);

    // Restyles the artboard in place; `engine` may be null.
    void apply(const std::shared_ptr<VXArtboard> &artboard, VXPresetRenderSync *engine, bool disableAnimation,
        bool keepBackground) const;
    void applyOverlayText(VXArtboard &artboard) const;
};

// Read only; reading throws JsonDecodingError.
GLIMMET_READ_RECORD(VXModelPreset)
GLIMMET_READ_RECORD(BackgroundImageRefPreset)
GLIMMET_READ_RECORD(VXBackgroundStylePreset)
GLIMMET_READ_RECORD(VXTextPreset)
GLIMMET_READ_RECORD(VXArtboardPreset)
