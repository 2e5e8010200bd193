#pragma once

#include "model/core/FontWeight.h"
#include "model/core/VXHorizontalAlignment.h"
#include "platform/Color.h"
#include "render/overlay/TextBackgroundStyle.h"

#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

// An outline around the glyphs; width in bitmap pixels, 0 or less draws nothing.
struct TextStrokeSpec {
    Color color;
    double width = 0;
    // Colours compare by their "#RRGGBBAA" form.
    friend bool operator==(const TextStrokeSpec &a, const TextStrokeSpec &b);
};

// A shadow of the glyphs; blur radius and offset in bitmap pixels, +y downward.
struct TextShadowSpec {
    Color color;
    double radius = 0;
    double x = 0;
    double y = 0;
    friend bool operator==(const TextShadowSpec &a, const TextShadowSpec &b);
};

size_t qHash(const TextStrokeSpec &stroke, size_t seed = 0);
size_t qHash(const TextShadowSpec &shadow, size_t seed = 0);

// One text layer of an artboard, self-contained: text, typography, decoration and
// placement. Lengths are points of the overlay drawing space unless noted.
struct TextMeshDescriptor {
    // May carry inline Markdown emphasis.
    QString string;
    // "System Default" stands for the system font's family.
    QString fontFamily = QStringLiteral("System Default");
    FontWeight weight = FontWeight::regular;
    bool isItalic = false;
    bool isUnderlined = false;
    bool areLigaturesEnabled = true;
    double sizePt = 48;
    Color color = Color::black();
    // Identify the request only; drawing does not read them.
    QSizeF canvasSizePx;
    double cgScale = 1;
    // Per cent of the canvas height (top) and width (sides).
    double paddingTop = 0;
    double paddingLeft = 0;
    double paddingRight = 0;
    VXHorizontalAlignment horizontalAlignment = VXHorizontalAlignment::center;
    qint64 index = 0;
    std::optional<TextBackgroundStyle> backgroundStyle;
    double groupOpacity = 1;
    std::vector<TextStrokeSpec> textStrokes;
    std::vector<TextShadowSpec> textShadows;
    double lineSpacingMultiple = 1;
    bool usesTopAnchoredLineHeight = false;
    bool scaleToSingleLine = false;
    bool isSelected = false;

    // Every field; colours by their "#RRGGBBAA" form, floats by ordinary equality.
    friend bool operator==(const TextMeshDescriptor &a, const TextMeshDescriptor &b);
};

size_t qHash(const TextMeshDescriptor &descriptor, size_t seed = 0);
