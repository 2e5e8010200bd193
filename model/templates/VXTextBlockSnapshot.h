#pragma once

#include "model/core/FontWeight.h"
#include "model/core/StoredRecord.h"
#include "model/core/TextAlignment.h"
#include "model/core/VXHorizontalAlignment.h"

#include <QString>
#include <QUuid>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

struct VXTextBlock;

// The stored form of a text block's outline, shadow and background box; colours
// as "#RRGGBBAA" text.
struct VXTextStrokeSnapshot {
    QString colorHex;
    double width = 0;
    friend bool operator==(const VXTextStrokeSnapshot &, const VXTextStrokeSnapshot &) = default;
};

struct VXTextShadowSnapshot {
    QString colorHex;
    double radius = 0;
    double x = 0;
    double y = 0;
    friend bool operator==(const VXTextShadowSnapshot &, const VXTextShadowSnapshot &) = default;
};

struct VXTextBackgroundSnapshot {
    QString colorHex;
    double hPadding = 0;
    double vPadding = 0;
    double cornerRadius = 0;
    friend bool operator==(const VXTextBackgroundSnapshot &, const VXTextBackgroundSnapshot &) = default;
};

// The stored form of one text block.
struct VXTextBlockSnapshot {
    QUuid id;
    QString role;
    long long index = 0;
    QString string;
    std::optional<QString> translatedString;
    std::optional<QString> translationPhrase;
    QString fontFamily;
    FontWeight weight = FontWeight::regular;
    bool isItalic = false;
    bool isUnderlined = false;
    std::optional<bool> areLigaturesEnabled;
    double sizePt = 0;
    QString colorHex;
    TextAlignment alignment = TextAlignment::center;
    double paddingTop = 0;
    // The model's own uniform inset; absent only in records written without it.
    std::optional<double> paddingSides;
    VXHorizontalAlignment horizontalAlignment = VXHorizontalAlignment::center;
    std::optional<double> lineSpacingMultiple;
    std::optional<bool> usesTopAnchoredLineHeight;
    std::optional<std::vector<VXTextStrokeSnapshot>> textStrokes;
    std::optional<std::vector<VXTextShadowSnapshot>> textShadows;
    std::optional<VXTextBackgroundSnapshot> textBackground;
    std::optional<double> paddingLeft;
    std::optional<double> paddingRight;
    std::optional<QString> sidePaddingMode;
    std::optional<bool> scaleToSingleLine;
    std::optional<bool> doNotTranslate;

    friend bool operator==(const VXTextBlockSnapshot &, const VXTextBlockSnapshot &) = default;

    static VXTextBlockSnapshot from(const VXTextBlock &block);
    // The model value; every gap takes its default.
    [[nodiscard]] VXTextBlock textBlock() const;
};

// Reading throws JsonDecodingError; writing throws SnapshotEncodingError for a number JSON cannot hold.
GLIMMET_STORED_RECORD(VXTextStrokeSnapshot)
GLIMMET_STORED_RECORD(VXTextShadowSnapshot)
GLIMMET_STORED_RECORD(VXTextBackgroundSnapshot)
GLIMMET_STORED_RECORD(VXTextBlockSnapshot)
