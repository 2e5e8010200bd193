/*
 * Converts text blocks to and from a flat record that has a JSON form. from() copies a live block
 * into a snapshot, textBlock() rebuilds a block from one, and the field tables say which JSON keys
 * carry the members and which may be missing. Gaps are filled in textBlock(), not while decoding,
 * so a decoded snapshot still shows what its record lacked. Colours travel as hex text, with a
 * default passed in each direction.
 */
#include "model/templates/VXTextBlockSnapshot.h"

#include "model/core/FieldTable.h"
#include "model/core/VXTextBlock.h"
#include "model/templates/VXArtboardSnapshotCoding.h"

#include <algorithm>

using nlohmann::json;
using namespace SnapshotCoding;
using namespace FieldTable;

namespace {

// Exact names only; anything else is the regular weight.
FontWeight weightFromRecord(const QString &name)
{
    // Compares against the same toString that WeightName::write uses, so every written weight is
    // found again.
    for (FontWeight weight : allFontWeights)
        if (toString(weight) == name)
            return weight;
    return FontWeight::regular;
}

// Must stay the inverse of alignmentFromRecord. Centre is the result for any value the switch does
// not return for.
const char *snapshotAlignmentName(TextAlignment alignment)
{
    switch (alignment) {
    case TextAlignment::leading:
        return "leading";
    case TextAlignment::trailing:
        return "trailing";
    case TextAlignment::center:
        break;
    }
    return "center";
}

// Case-sensitive, with centre for anything unknown: "left" reads as centre and is saved as
// "center" the next time.
TextAlignment alignmentFromRecord(const QString &name)
{
    if (name == QLatin1String("leading"))
        return TextAlignment::leading;
    if (name == QLatin1String("trailing"))
        return TextAlignment::trailing;
    return TextAlignment::center;
}

// A record without the uniform inset takes the larger side inset, within 0...40.
double derivedPaddingSides(std::optional<double> left, std::optional<double> right)
{
    // Zero remains when neither side is given. With 12 and 30 the result is 30; with only a right
    // inset of 55 it is 40; with -5 and -8 the larger is -5, which the clamp raises to 0.
    double larger = 0;
    if (left && right)
        larger = std::max(*left, *right);
    else if (left || right)
        larger = left ? *left : *right;
    return std::clamp(larger, 0.0, 40.0);
}

// The key is required where this is used, but any text is accepted as its value, since an unknown
// weight becomes regular.
struct WeightName {
    template <typename Json> static Json write(FontWeight weight) { return Json(toString(weight).toStdString()); }
    static FontWeight read(const json &value, const char *key) { return weightFromRecord(toString(value, key)); }
};

struct AlignmentName {
    template <typename Json> static Json write(TextAlignment alignment)
    {
        return Json(snapshotAlignmentName(alignment));
    }
    static TextAlignment read(const json &value, const char *key) { return alignmentFromRecord(toString(value, key)); }
};

// The block's own lists of outlines and shadows: any array of records.
template <typename R> struct BlockRecords : Stored<std::vector<R>> {
    // The array test is needed because a JSON object or a single value can be iterated as well: a
    // lone stroke object would be walked through by its colour and width values.
    static std::vector<R> read(const json &value, const char *key)
    {
        if (!value.is_array())
            throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, key, "Expected to decode Array.");
        std::vector<R> list;
        // One element that does not decode throws and discards the whole list; there is no partial
        // result. An empty array gives a present but empty list.
        for (const json &element : value)
            list.push_back(element.get<R>());
        return list;
    }
};

} // namespace

// Both fields are required, which from() satisfies by filling them for every outline it copies.
template <> struct StoredFields<VXTextStrokeSnapshot> {
    static constexpr const char *recordKey = "textStrokes";
    static constexpr auto fields = std::tuple {
        required("colorHex", &VXTextStrokeSnapshot::colorHex),
        required("width", &VXTextStrokeSnapshot::width),
    };
};

template <> struct StoredFields<VXTextShadowSnapshot> {
    using T = VXTextShadowSnapshot;
    static constexpr const char *recordKey = "textShadows";
    static constexpr auto fields = std::tuple {
        required("colorHex", &T::colorHex),
        required("radius", &T::radius),
        required("x", &T::x),
        required("y", &T::y),
    };
};

// The background as a whole may be missing from a text block, but one that is present needs all
// four values.
template <> struct StoredFields<VXTextBackgroundSnapshot> {
    using T = VXTextBackgroundSnapshot;
    static constexpr const char *recordKey = "textBackground";
    static constexpr auto fields = std::tuple {
        required("colorHex", &T::colorHex),
        required("hPadding", &T::hPadding),
        required("vPadding", &T::vPadding),
        required("cornerRadius", &T::cornerRadius),
    };
};

// A field made optional here needs a matching fallback in textBlock(); a required one makes every
// older record without it unreadable.
template <> struct StoredFields<VXTextBlockSnapshot> {
    using T = VXTextBlockSnapshot;
    static constexpr const char *recordKey = "textBlocks";
    static constexpr auto fields = std::tuple {
        required("id", &T::id),
        required("role", &T::role),
        required("index", &T::index),
        required("string", &T::string),
        optional("translatedString", &T::translatedString),
        optional("translationPhrase", &T::translationPhrase),
        required("fontFamily", &T::fontFamily),
        required<WeightName>("weight", &T::weight),
        required("isItalic", &T::isItalic),
        required("isUnderlined", &T::isUnderlined),
        optional("areLigaturesEnabled", &T::areLigaturesEnabled),
        required("sizePt", &T::sizePt),
        required("colorHex", &T::colorHex),
        required<AlignmentName>("alignment", &T::alignment),
        required("paddingTop", &T::paddingTop),
        optional("paddingSides", &T::paddingSides),
        required<Named<VXHorizontalAlignment>>("horizontalAlignment", &T::horizontalAlignment),
        optional("lineSpacingMultiple", &T::lineSpacingMultiple),
        optional("usesTopAnchoredLineHeight", &T::usesTopAnchoredLineHeight),
        optional<BlockRecords<VXTextStrokeSnapshot>>("textStrokes", &T::textStrokes),
        optional<BlockRecords<VXTextShadowSnapshot>>("textShadows", &T::textShadows),
        optional("textBackground", &T::textBackground),
        optional("paddingLeft", &T::paddingLeft),
        optional("paddingRight", &T::paddingRight),
        // Without the uniform inset there must be side insets to derive it from.
        readStep<T>([](const json &j, T &b) {
            // Has to stay after the three inset fields, whose decoded members it inspects. One
            // side is enough: with only a left inset of 10, textBlock() derives 10 for the uniform
            // inset and for the right side. With none, required() is called just to report the
            // missing key.
            if (!b.paddingSides && !b.paddingLeft && !b.paddingRight)
                (void)required(j, "paddingSides");
        }),
        optional("sidePaddingMode", &T::sidePaddingMode),
        optional("scaleToSingleLine", &T::scaleToSingleLine),
        optional("doNotTranslate", &T::doNotTranslate),
    };
};

GLIMMET_STORED_RECORD_CODERS(VXTextStrokeSnapshot)
GLIMMET_STORED_RECORD_CODERS(VXTextShadowSnapshot)
GLIMMET_STORED_RECORD_CODERS(VXTextBackgroundSnapshot)
GLIMMET_STORED_RECORD_CODERS(VXTextBlockSnapshot)

VXTextBlockSnapshot VXTextBlockSnapshot::from(const VXTextBlock &block)
{
    VXTextBlockSnapshot s;
    s.id = block.id;
    s.role = block.role;
    s.index = block.index;
    s.string = block.string;
    s.translatedString = block.translatedString;
    s.translationPhrase = block.translationPhrase;
    s.fontFamily = block.fontFamily;
    s.weight = block.weight;
    s.isItalic = block.isItalic;
    s.isUnderlined = block.isUnderlined;
    s.areLigaturesEnabled = block.areLigaturesEnabled;
    s.sizePt = block.sizePt;
    // The second argument mirrors the default textBlock() passes when reading the same field, here
    // opaque white. Keep the pairs alike when changing one.
    s.colorHex = colorToHex(block.color, QStringLiteral("#FFFFFFFF"));
    s.alignment = block.alignment;
    s.paddingTop = block.paddingTop;
    // The block's own uniform inset: deriving it from the side insets would change
    // a uniform layout on every save.
    s.paddingSides = block.paddingSides;
    s.horizontalAlignment = block.horizontalAlignment;
    s.lineSpacingMultiple = block.lineSpacingMultiple;
    s.usesTopAnchoredLineHeight = block.usesTopAnchoredLineHeight;
    // An empty list leaves the member absent, which textBlock() treats the same as an empty list.
    if (!block.textStrokes.empty()) {
        s.textStrokes.emplace();
        for (const VXTextStroke &stroke : block.textStrokes)
            s.textStrokes->push_back({ colorToHex(stroke.color, QStringLiteral("#000000FF")), stroke.width });
    }
    if (!block.textShadows.empty()) {
        s.textShadows.emplace();
        for (const VXTextShadow &shadow : block.textShadows)
            s.textShadows->push_back(
                { colorToHex(shadow.color, QStringLiteral("#00000080")), shadow.radius, shadow.x, shadow.y });
    }
    if (const auto &bg = block.textBackground)
        s.textBackground = VXTextBackgroundSnapshot { colorToHex(bg->color, QStringLiteral("#000000FF")), bg->hPadding,
            bg->vPadding, bg->cornerRadius };
    s.paddingLeft = block.paddingLeft;
    s.paddingRight = block.paddingRight;
    // The mode is always written, so a saved block never depends on the guess in textBlock():
    // individual insets of 20 and 20 would be guessed as uniform.
    s.sidePaddingMode = block.sidePaddingMode == VXSidePaddingMode::individual ? QStringLiteral("individual")
                                                                               : QStringLiteral("uniform");
    s.scaleToSingleLine = block.scaleToSingleLine;
    s.doNotTranslate = block.doNotTranslate;
    return s;
}

VXTextBlock VXTextBlockSnapshot::textBlock() const
{
    VXTextBlock b;
    b.id = id;
    b.role = role;
    b.index = index;
    b.string = string;
    b.translatedString = translatedString;
    b.translationPhrase = translationPhrase;
    b.fontFamily = fontFamily;
    b.weight = weight;
    b.isItalic = isItalic;
    b.isUnderlined = isUnderlined;
    // Ligatures are on when the record does not say, whereas the other optional flags below are
    // off.
    b.areLigaturesEnabled = areLigaturesEnabled.value_or(true);
    b.sizePt = sizePt;
    b.color = colorFromHex(colorHex, Color::white());
    b.alignment = alignment;
    b.paddingTop = paddingTop;
    // Set before the side insets, which fall back on it. Only a derived value is limited to 40; a
    // stored inset of 60 is taken as it is.
    b.paddingSides = paddingSides.value_or(derivedPaddingSides(paddingLeft, paddingRight));
    b.horizontalAlignment = horizontalAlignment;
    // A missing side takes the uniform inset. With only a left inset of 55 in the record, the
    // uniform inset is derived as 40, so left stays 55 and right becomes 40.
    b.paddingLeft = paddingLeft.value_or(b.paddingSides);
    b.paddingRight = paddingRight.value_or(b.paddingSides);
    // An absent or unknown mode is settled by comparing the insets, which must be filled in by
    // now: 55 and 40 give individual, two equal values give uniform.
    if (sidePaddingMode == QLatin1String("uniform"))
        b.sidePaddingMode = VXSidePaddingMode::uniform;
    else if (sidePaddingMode == QLatin1String("individual"))
        b.sidePaddingMode = VXSidePaddingMode::individual;
    else
        b.sidePaddingMode
            = b.paddingLeft != b.paddingRight ? VXSidePaddingMode::individual : VXSidePaddingMode::uniform;
    b.lineSpacingMultiple = lineSpacingMultiple.value_or(1);
    b.usesTopAnchoredLineHeight = usesTopAnchoredLineHeight.value_or(false);
    b.scaleToSingleLine = scaleToSingleLine.value_or(false);
    b.doNotTranslate = doNotTranslate.value_or(false);
    // Starts from an empty list so that the result holds exactly the record's outlines in their
    // order, whatever a new block brings.
    b.textStrokes.clear();
    for (const auto &s : textStrokes.value_or(std::vector<VXTextStrokeSnapshot> {}))
        b.textStrokes.push_back({ colorFromHex(s.colorHex, Color::black()), s.width });
    b.textShadows.clear();
    for (const auto &s : textShadows.value_or(std::vector<VXTextShadowSnapshot> {}))
        b.textShadows.push_back({ colorFromHex(s.colorHex, Color::rgba(0, 0, 0, 0.5)), s.radius, s.x, s.y });
    // Without the reset, a record that has no background would keep whatever a new block starts
    // with.
    b.textBackground.reset();
    if (textBackground)
        b.textBackground = VXTextBackground { colorFromHex(textBackground->colorHex, Color::black()),
            textBackground->hPadding, textBackground->vPadding, textBackground->cornerRadius };
    return b;
}
