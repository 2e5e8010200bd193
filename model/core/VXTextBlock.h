#pragma once

#include "model/core/DefaultTextColor.h"
#include "model/core/FontWeight.h"
#include "model/core/TextAlignment.h"
#include "model/core/VXHorizontalAlignment.h"
#include "model/core/VXSidePaddingMode.h"
#include "platform/Color.h"

#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

// One outline of a text block's glyphs. Alone it compares colours component by component.
struct VXTextStroke {
    Color color {};
    // Layout points; 0 or less draws nothing.
    double width = 0;

    friend bool operator==(const VXTextStroke &, const VXTextStroke &) = default;
};

// One shadow of a text block's glyphs. Alone it compares colours component by component.
struct VXTextShadow {
    Color color {};
    double radius = 0;
    double x = 0;
    double y = 0;

    friend bool operator==(const VXTextShadow &, const VXTextShadow &) = default;
};

// A rounded box behind a text block's text; colours compare by their "#RRGGBBAA" form.
struct VXTextBackground {
    Color color {};
    double hPadding = 0;
    double vPadding = 0;
    double cornerRadius = 0;

    friend bool operator==(const VXTextBackground &a, const VXTextBackground &b);
};

size_t qHash(const VXTextStroke &stroke, size_t seed = 0);
size_t qHash(const VXTextShadow &shadow, size_t seed = 0);
size_t qHash(const VXTextBackground &background, size_t seed = 0);

// One text layer of an artboard. Lengths are layout points (two exported pixels each);
// paddingTop is a percentage of the artboard height, the side insets of its width.
// A default-built block, given role, index and text, is the default text block.
struct VXTextBlock {
    QUuid id = QUuid::createUuid();
    QString role {};
    qint64 index = 0;
    QString string {};
    std::optional<QString> translatedString {};
    std::optional<QString> translationPhrase {};
    QString fontFamily = QStringLiteral("System Default");
    FontWeight weight = FontWeight::regular;
    bool isItalic = false;
    bool isUnderlined = false;
    bool areLigaturesEnabled = true;
    double sizePt = 48;
    Color color = defaultTextColor();
    TextAlignment alignment = TextAlignment::center;
    double paddingTop = 50;
    double paddingSides = 5;
    VXHorizontalAlignment horizontalAlignment = VXHorizontalAlignment::center;
    VXSidePaddingMode sidePaddingMode = VXSidePaddingMode::individual;
    double paddingLeft = 5;
    double paddingRight = 5;
    double lineSpacingMultiple = 1;
    bool usesTopAnchoredLineHeight = false;
    std::vector<VXTextStroke> textStrokes {};
    std::vector<VXTextShadow> textShadows {};
    std::optional<VXTextBackground> textBackground {};
    bool scaleToSingleLine = false;
    bool doNotTranslate = false;

    // The default text block with a fresh identifier.
    static VXTextBlock makeDefault(QString role, qint64 index, QString string);

    // The text drawn: the translation when there is one.
    [[nodiscard]] QString shownText() const { return translatedString.value_or(string); }
    // The text sent to translation.
    [[nodiscard]] QString translationSource() const { return translationPhrase.value_or(string); }
    [[nodiscard]] double leftInset() const
    {
        return sidePaddingMode == VXSidePaddingMode::uniform ? paddingSides : paddingLeft;
    }
    [[nodiscard]] double rightInset() const
    {
        return sidePaddingMode == VXSidePaddingMode::uniform ? paddingSides : paddingRight;
    }

    // Colours (also of strokes, shadows and the background) compare by their "#RRGGBBAA" form.
    friend bool operator==(const VXTextBlock &a, const VXTextBlock &b);
};

size_t qHash(const VXTextBlock &block, size_t seed = 0);
