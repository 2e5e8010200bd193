/*
 * Turns artboards with their devices, texts and images into clipboard records, and fills artboards
 * from such records. On copying, makeClipboardArtboard hands its helpers the same imageKeys and
 * attachments, so that a file shown in several places is read and stored once. On pasting,
 * applyClipboardArtboard overwrites an artboard that already exists and finds image files through
 * fileURLs. IdMaps carries the new ids from a base artboard to its variants, so a base has to be
 * applied before its variants. Absent fields and names not recognised here fall back to a default
 * instead of failing.
 */
#include "canvas/clipboard/ClipboardConversion.h"

#include "canvas/writes/CalloutImageFiles.h"
#include "model/catalogs/ImageDecoder.h"
#include "model/core/SceneUnits.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXHorizontalAlignment.h"
#include "model/core/VXShapeKind.h"
#include "model/devices/VXCalloutBorderStyle.h"
#include "model/devices/VXDeviceStyle.h"
#include "model/devices/VXModelInstance.h"
#include "model/templates/VXArtboardSnapshotCoding.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

using AC = ArtboardClipboard;

namespace {

// A side the artboard inspector would take when typed; a pasted size outside it counts
// as no size, as a typed one does, and the artboard keeps the size it has.
constexpr long long maximumPixelSide = 16384;

bool isPixelSide(long long pixels)
{
    // Both ends are allowed: 1 and 16384 pass, 0 and 16385 do not.
    return pixels >= 1 && pixels <= maximumPixelSide;
}

// The limit is one of pixels, so each side is converted from scene units before it is checked. One
// bad side rejects the whole size.
bool isArtboardSize(Float2 size)
{
    return isPixelSide(pixelsFromSceneUnits(size.x)) && isPixelSide(pixelsFromSceneUnits(size.y));
}

// Infinities end at the bounds, and NaN needs its own test because std::clamp would hand it back
// unchanged. `low` must not exceed `high`.
double clampValue(double value, double low, double high)
{
    // A NaN from a foreign record becomes the lower bound rather than travelling on.
    return std::isnan(value) ? low : std::clamp(value, low, high);
}

QString alignmentName(TextAlignment alignment)
{
    switch (alignment) {
    case TextAlignment::leading:
        return QStringLiteral("leading");
    case TextAlignment::trailing:
        return QStringLiteral("trailing");
    case TextAlignment::center:
        break;
    }
    // Reached for center, and also for a value outside the enumerators, so the record is never
    // left without a name.
    return QStringLiteral("center");
}

// An absent name and an unknown one both give realistic. Comparing an empty optional with a string
// is simply false, so no separate test for absence is needed.
VXDeviceStyle deviceStyleNamed(const std::optional<QString> &name)
{
    if (name == u"clay")
        return VXDeviceStyle::clay;
    if (name == u"uiOnly")
        return VXDeviceStyle::uiOnly;
    return VXDeviceStyle::realistic;
}

// Names match exactly, including case; anything else becomes glow.
VXCalloutBorderStyle borderStyleNamed(const QString &name)
{
    if (name == u"none")
        return VXCalloutBorderStyle::none;
    if (name == u"solid")
        return VXCalloutBorderStyle::solid;
    if (name == u"liquidGlass")
        return VXCalloutBorderStyle::liquidGlass;
    return VXCalloutBorderStyle::glow;
}

// Used for both copying and pasting. A finite angle is pulled into 0 to 180, so 200 becomes 180
// and -5 becomes 0, while NaN or infinity counts as no angle at all rather than as a bound.
std::optional<float> clampedHinge(std::optional<float> angle)
{
    if (!angle || !std::isfinite(*angle))
        return std::nullopt;
    return std::clamp(*angle, 0.0f, 180.0f);
}

// Gives nothing both for a record without a key and for a key that has no file, so callers treat a
// lost attachment like an image that was never there.
std::optional<QUrl> fileURL(const std::optional<QString> &key, const ClipboardConversion::FileURLs &fileURLs)
{
    if (!key)
        return std::nullopt;
    const auto it = fileURLs.constFind(*key);
    return it == fileURLs.cend() ? std::nullopt : std::optional(*it);
}

} // namespace

// Stores the bytes of a local file under a new key and returns that key. A URL already in
// imageKeys returns its earlier key without another read. Failures are not remembered, so an
// unreadable file is tried again at its next use, and neither container is changed by one.
std::optional<QString> ClipboardConversion::attachImageFile(
    const QUrl &url, ImageKeys &imageKeys, Attachments &attachments) const
{
    if (const auto it = imageKeys.constFind(url); it != imageKeys.cend())
        return *it;
    // Remote images are not fetched; they travel without bytes and so without a key.
    if (!url.isLocalFile())
        return std::nullopt;
    // Only a regular file within the import limit, opened without waiting on a pipe; the
    // placeholder of a missing image is never read.
    auto opened = ImageDecoder::openFile(url.toLocalFile());
    if (!std::holds_alternative<std::unique_ptr<QFile>>(opened))
        return std::nullopt;
    QFile &file = *std::get<std::unique_ptr<QFile>>(opened);
    const QByteArray bytes = file.readAll();
    // readAll reports a failure only through error(). Without this test the bytes read before the
    // failure would be stored as if they were the whole image.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    // The fresh UUID keeps files of the same name in different folders apart. The suffix is kept
    // in lower case: "Shot.PNG" gets a key ending in ".png".
    const QString key
        = SnapshotCoding::uuidString(QUuid::createUuid()) + u'.' + QFileInfo(url.toLocalFile()).suffix().toLower();
    // The two inserts belong together: a key found in imageKeys is returned without looking at
    // attachments, so both containers must be passed on as a pair for the whole copy.
    attachments.insert(key, bytes);
    imageKeys.insert(url, key);
    return key;
}

// Tries a URL first, then a document name, and takes what is left as a bundle image. Returns
// nothing when a URL or document image cannot be read; makeImageRef turns that into the empty
// reference on pasting.
std::optional<AC::ImagePayload> ClipboardConversion::makeImagePayload(
    const ImageRef &ref, ImageKeys &imageKeys, Attachments &attachments) const
{
    if (const auto url = ref.url()) {
        const auto key = attachImageFile(*url, imageKeys, attachments);
        if (!key)
            return std::nullopt;
        return AC::ImagePayload { AC::ImageRefType::url, std::nullopt, key };
    }
    if (const auto name = ref.documentName()) {
        // The resolver may be unset or may not know the name; either way the image gets no
        // payload.
        const auto url = m_resolver ? m_resolver(*name) : std::nullopt;
        const auto key = url ? attachImageFile(*url, imageKeys, attachments) : std::nullopt;
        if (!key)
            return std::nullopt;
        // The name is written along with the key, but makeImageRef looks up a document image by
        // its key alone.
        return AC::ImagePayload { AC::ImageRefType::document, *name, key };
    }
    // A bundle image travels by name without bytes, so it shows after pasting only where the
    // bundle has an image of that name.
    return AC::ImagePayload { AC::ImageRefType::bundle, ref.bundleName(), std::nullopt };
}

// A style that is none of the three keeps the kind unknown, which is pasted as white. An image
// that cannot be read keeps the kind image but has no payload.
AC::Background ClipboardConversion::makeClipboardBackground(
    const VXArtboard &artboard, ImageKeys &imageKeys, Attachments &attachments) const
{
    const VXArtboardBackgroundStyle &style = artboard.backgroundStyle();
    AC::Background record;
    if (const auto *color = style.asColor()) {
        record.kind = AC::BackgroundKind::color;
        record.colorTop = AC::RGBA(color->color);
    } else if (const auto *gradient = style.asLinearGradient()) {
        record.kind = AC::BackgroundKind::gradient;
        record.colorTop = AC::RGBA(gradient->topColor);
        record.colorBottom = AC::RGBA(gradient->bottomColor);
    } else if (const auto *image = style.asImage()) {
        record.kind = AC::BackgroundKind::image;
        record.imagePayload = makeImagePayload(image->ref, imageKeys, attachments);
        record.fillModeRaw = toString(image->fill);
    }
    return record;
}

AC::TextBlock ClipboardConversion::makeClipboardTextBlock(const VXTextBlock &block)
{
    AC::TextBlock r;
    r.role = block.role;
    r.index = block.index;
    r.string = block.string;
    r.translatedString = block.translatedString;
    r.translationPhrase = block.translationPhrase;
    r.fontFamily = block.fontFamily;
    r.weight = fontWeightName(block.weight);
    r.isItalic = block.isItalic;
    r.isUnderlined = block.isUnderlined;
    r.sizePt = block.sizePt;
    r.color = AC::RGBA(block.color);
    r.alignmentRaw = alignmentName(block.alignment);
    r.paddingTop = block.paddingTop;
    r.paddingSides = block.paddingSides;
    r.horizontalAlignmentRaw = toString(block.horizontalAlignment);
    r.lineSpacingMultiple = block.lineSpacingMultiple;
    r.usesTopAnchoredLineHeight = block.usesTopAnchoredLineHeight;
    // Created before the loop, so a block without strokes writes an empty list instead of leaving
    // the field out. The shadows below and a device's callouts work the same way.
    r.textStrokes.emplace();
    for (const VXTextStroke &stroke : block.textStrokes)
        r.textStrokes->push_back({ AC::RGBA(stroke.color), stroke.width });
    r.textShadows.emplace();
    for (const VXTextShadow &shadow : block.textShadows)
        r.textShadows->push_back({ AC::RGBA(shadow.color), shadow.radius, shadow.x, shadow.y });
    if (const auto &background = block.textBackground)
        r.textBackground = AC::TextBackground { AC::RGBA(background->color), background->hPadding, background->vPadding,
            background->cornerRadius };
    r.doNotTranslate = block.doNotTranslate;
    r.areLigaturesEnabled = block.areLigaturesEnabled;
    r.scaleToSingleLine = block.scaleToSingleLine;
    r.paddingLeft = block.paddingLeft;
    r.paddingRight = block.paddingRight;
    // Lets applyClipboardArtboard recognise a variant's block as the counterpart of a block on its
    // base.
    r.originalID = block.id;
    // Written even when uniform: the side paddings above are copied without regard to the mode,
    // and makeTextBlock takes their presence for individual when no mode is named.
    r.sidePaddingMode = block.sidePaddingMode == VXSidePaddingMode::individual ? QStringLiteral("individual")
                                                                               : QStringLiteral("uniform");
    return r;
}

AC::Model ClipboardConversion::makeClipboardModel(
    const VXModelInstance &device, ImageKeys &imageKeys, Attachments &attachments) const
{
    // A device without the image and one whose file cannot be read both end up without a key.
    const auto attach = [&](const std::optional<QUrl> &url) -> std::optional<QString> {
        return url ? attachImageFile(*url, imageKeys, attachments) : std::nullopt;
    };
    AC::Model r;
    r.originalID = device.id();
    r.assetName = device.assetName();
    r.deviceStyleRaw = toString(device.deviceStyle());
    r.clayColor = AC::RGBA(device.clayColor());
    r.rotationEuler = device.rotationEuler();
    r.scale = device.scale();
    r.positionOffset = device.positionOffset();
    r.screenImageKey = attach(device.screenImageURL());
    // The effective configuration is copied, not a possibly absent one, so each copied device
    // carries an overlay and the defaults in makeModelInstance serve records from elsewhere.
    const VXModelInstance::OverlayPlaneConfig overlay = device.effectiveOverlayConfig();
    r.overlay = AC::Overlay { overlay.size, overlay.positionOffset, overlay.normalAxis, overlay.zOffset,
        overlay.cornerRadiusFactor, overlay.overscanFactor, overlay.flipHorizontal, overlay.flipVertical,
        overlay.bezelSize };
    r.sourceModelOriginalID = device.sourceModelID();
    r.instanceLabel = device.instanceLabel();
    r.uiOnlyOverlayCornerRadiusFactor = device.uiOnlyOverlayCornerRadiusFactor();
    // The overlay record has no field for this name, so it travels on the device and
    // makeModelInstance puts it back into the overlay.
    r.placeholderImageAssetName = overlay.placeholderImageAssetName;
    r.callouts.emplace();
    for (const VXCallout &callout : device.callouts()) {
        AC::Callout c;
        c.id = callout.id;
        c.sourceRect = callout.sourceRect;
        c.imageKey = attach(callout.imageURL);
        if (callout.screenRole == VXScreenRole::cover)
            c.screenRole = QStringLiteral("cover");
        c.magnification = callout.magnification;
        c.cornerRadius = callout.cornerRadius;
        c.borderStyleRaw = toString(callout.borderStyle);
        c.borderColor = AC::RGBA(callout.borderColor);
        c.borderWidth = callout.borderWidth;
        c.positionOffset = callout.positionOffset;
        c.scale = callout.scale;
        r.callouts->push_back(std::move(c));
    }
    // A non-finite angle is dropped here because encode() throws for numbers JSON cannot hold, and
    // one bad angle would stop the whole copy.
    r.hingeAngleDeg = clampedHinge(device.hingeAngleDeg());
    r.coverScreenImageKey = attach(device.coverScreenImageURL());
    r.showsDisplayCutout = device.showsDisplayCutout();
    r.realisticFinish = device.realisticFinish();
    return r;
}

// Builds the complete record of one artboard. Images that cannot be read are left out one by one;
// they do not make the copy fail.
AC::ClipboardArtboard ClipboardConversion::makeClipboardArtboard(
    const VXArtboard &artboard, ImageKeys &imageKeys, Attachments &attachments) const
{
    AC::ClipboardArtboard r;
    r.originalID = artboard.id();
    // A base artboard has no parent to name, so the field stays absent for it.
    if (artboard.variation())
        r.parentOriginalID = artboard.parentID();
    r.languageCode = artboard.languageCode();
    r.name = artboard.name();
    r.sequenceIndex = artboard.sequenceIndex();
    r.position = artboard.position();
    r.size = artboard.size();
    r.background = makeClipboardBackground(artboard, imageKeys, attachments);
    for (const auto &device : artboard.models())
        r.models.push_back(makeClipboardModel(*device, imageKeys, attachments));
    auto texts = artboard.textBlocks();
    // Sorts a local copy, leaving the artboard as it is. The stable sort keeps blocks with equal
    // indexes in their present order, so copying twice gives the same sequence.
    std::ranges::stable_sort(texts, {}, &VXTextBlock::index);
    for (const VXTextBlock &block : texts)
        r.textBlocks.push_back(makeClipboardTextBlock(block));
    auto images = artboard.imageBlocks();
    std::ranges::stable_sort(images, {}, &VXImageBlock::index);
    for (const VXImageBlock &block : images) {
        AC::ImageBlock b;
        b.role = block.role;
        b.index = block.index;
        b.xPct = block.xPct;
        b.yPct = block.yPct;
        // These three use the same bounds as pasting. Values are cut off, not wrapped: a rotation
        // of 370 becomes 360, not 10. NaN becomes the lower bound, which JSON can hold.
        b.scalePct = clampValue(block.scalePct, 0.1, 200);
        b.opacity = clampValue(block.opacity, 0, 100);
        b.rotationDeg = clampValue(block.rotationDeg, 0, 360);
        b.imagePayload = makeImagePayload(block.ref, imageKeys, attachments);
        // The shape recipe goes along only if its kind is known and the picture baked from it is
        // the one the block shows. A block whose picture was replaced would otherwise travel with
        // a recipe for a different image.
        if (const auto &shape = block.shape; shape && shapeKindFromString(shape->kindRaw) && shape->bakedAssetName
            && *shape->bakedAssetName == block.ref.fileName())
            b.shape = VXShapeRecipeSnapshot::from(*shape);
        r.imageBlocks.push_back(std::move(b));
    }
    r.sizePresetID = artboard.sizePresetID();
    r.assetPurpose = artboard.assetPurpose();
    const Float2 size = artboard.size();
    // Worked out from the scene size, so in a copied record the two sizes describe the same
    // artboard.
    r.sizePixels = std::pair { qint64(pixelsFromSceneUnits(size.x)), qint64(pixelsFromSceneUnits(size.y)) };
    r.cameraProjectionRaw = artboard.cameraProjection() == VXCameraProjection::perspective
        ? QStringLiteral("perspective")
        : QStringLiteral("orthographic");
    r.perspectiveFOVDeg = artboard.perspectiveFOVDeg();
    r.orthoHeight = artboard.orthoHeight();
    if (const auto &shadow = artboard.shadowStyle())
        r.shadowStyle = AC::ShadowStyle { shadow->enabled, shadow->angleDeg, shadow->distance, shadow->softness,
            shadow->opacity, AC::RGBA(shadow->color) };
    r.spanDevicesEnabled = artboard.spanDevicesEnabled();
    // The link flags exist for variants only. A base leaves them absent, which pasting reads as
    // linked.
    if (artboard.variation()) {
        const LangPayload &payload = artboard.langPayload();
        r.linkTextStyles = payload.linkTextStyles;
        r.linkBackground = payload.linkBackground;
        r.linkImages = payload.linkImages;
        r.linkCallouts = payload.linkCallouts;
    }
    r.dynamicBackground = artboard.activeDynamicBackground();
    return r;
}

// Never fails: whatever cannot be found becomes the empty reference, a file URL without a path,
// which makeBackgroundStyle recognises and replaces with white.
ImageRef ClipboardConversion::makeImageRef(
    const std::optional<AC::ImagePayload> &payload, const AssetNames &assetNames, const FileURLs &fileURLs)
{
    const ImageRef empty = ImageRef::fromUrl(QUrl::fromLocalFile(QString()));
    if (!payload)
        return empty;
    switch (payload->refType) {
    case AC::ImageRefType::bundle:
        return payload->name ? ImageRef::bundle(*payload->name) : empty;
    case AC::ImageRefType::document:
        // An image stored among the document's own is shown from its file there, as an
        // opened document shows its images: the renderer reads files, and a save stores
        // the file under its name.
        if (const auto url = fileURL(payload->attachmentKey, fileURLs))
            return ImageRef::fromUrl(*url);
        // Reached when the key has no file. A key known to assetNames then still refers to the
        // document's image by its name there, which may differ from the name in the record.
        if (payload->attachmentKey) {
            if (const auto it = assetNames.constFind(*payload->attachmentKey); it != assetNames.cend())
                return ImageRef::document(*it);
        }
        return empty;
    case AC::ImageRefType::url:
        if (const auto url = fileURL(payload->attachmentKey, fileURLs))
            return ImageRef::fromUrl(*url);
        return empty;
    }
    return empty;
}

// A missing top colour becomes white and a missing bottom colour black, so a gradient record with
// no colours runs from white to black.
VXArtboardBackgroundStyle ClipboardConversion::makeBackgroundStyle(
    const AC::Background &record, const AssetNames &assetNames, const FileURLs &fileURLs)
{
    const auto white = VXArtboardBackgroundStyle::color(Color::white());
    switch (record.kind) {
    case AC::BackgroundKind::color:
        return VXArtboardBackgroundStyle::color(record.colorTop ? record.colorTop->color() : Color::white());
    case AC::BackgroundKind::gradient:
        return VXArtboardBackgroundStyle::linearGradient(record.colorTop ? record.colorTop->color() : Color::white(),
            record.colorBottom ? record.colorBottom->color() : Color::black());
    case AC::BackgroundKind::image: {
        const ImageRef ref = makeImageRef(record.imagePayload, assetNames, fileURLs);
        // Catches the empty reference from makeImageRef. Bundle and document references are not
        // meant here, which is why the URL is tested for presence first.
        if (const auto url = ref.url(); url && url->path().isEmpty())
            return white;
        // An absent fill mode and an unknown one both become fit.
        const auto fill = record.fillModeRaw ? fillModeFromString(*record.fillModeRaw) : std::nullopt;
        return VXArtboardBackgroundStyle::image(ref, fill.value_or(FillMode::fit));
    }
    case AC::BackgroundKind::unknown:
        break;
    }
    return white;
}

// The caller chooses the id, because a variant's block has to take over the id of its counterpart
// on the base.
VXTextBlock ClipboardConversion::makeTextBlock(const AC::TextBlock &r, const QUuid &id)
{
    VXTextBlock b;
    b.id = id;
    b.role = r.role;
    b.index = r.index;
    b.string = r.string;
    b.translatedString = r.translatedString;
    b.translationPhrase = r.translationPhrase;
    b.fontFamily = r.fontFamily;
    b.weight = fontWeight(r.weight);
    b.isItalic = r.isItalic;
    b.isUnderlined = r.isUnderlined;
    b.sizePt = r.sizePt;
    b.color = r.color.color();
    b.alignment = textAlignment(r.alignmentRaw);
    b.paddingTop = r.paddingTop;
    b.paddingSides = r.paddingSides;
    // Any other name, including an empty one, means center.
    b.horizontalAlignment = r.horizontalAlignmentRaw == u"leading" ? VXHorizontalAlignment::leading
        : r.horizontalAlignmentRaw == u"trailing"                  ? VXHorizontalAlignment::trailing
                                                                   : VXHorizontalAlignment::center;
    // Fields a record may lack get their defaults here. Ligatures are the one switch that is on
    // when absent; the others are off.
    b.lineSpacingMultiple = r.lineSpacingMultiple.value_or(1.0);
    b.usesTopAnchoredLineHeight = r.usesTopAnchoredLineHeight.value_or(false);
    b.scaleToSingleLine = r.scaleToSingleLine.value_or(false);
    b.doNotTranslate = r.doNotTranslate.value_or(false);
    b.areLigaturesEnabled = r.areLigaturesEnabled.value_or(true);
    // Cleared first so that the record alone decides the list, whatever a new VXTextBlock starts
    // with. The same goes for the shadows and the background.
    b.textStrokes.clear();
    for (const auto &stroke : r.textStrokes.value_or(std::vector<AC::TextStroke> {}))
        b.textStrokes.push_back({ stroke.color.color(), stroke.width });
    b.textShadows.clear();
    for (const auto &shadow : r.textShadows.value_or(std::vector<AC::TextShadow> {}))
        b.textShadows.push_back({ shadow.color.color(), shadow.radius, shadow.x, shadow.y });
    if (r.textBackground)
        b.textBackground = VXTextBackground { r.textBackground->color.color(), r.textBackground->hPadding,
            r.textBackground->vPadding, r.textBackground->cornerRadius };
    else
        b.textBackground.reset();
    b.paddingLeft = r.paddingLeft.value_or(5.0);
    b.paddingRight = r.paddingRight.value_or(5.0);
    // Without a recognised mode, one side padding is enough to mean individual. A record with
    // paddingLeft 8 and nothing else gives individual with 8 on the left and the default 5 on the
    // right.
    if (r.sidePaddingMode == u"uniform")
        b.sidePaddingMode = VXSidePaddingMode::uniform;
    else if (r.sidePaddingMode == u"individual")
        b.sidePaddingMode = VXSidePaddingMode::individual;
    else
        b.sidePaddingMode
            = r.paddingLeft || r.paddingRight ? VXSidePaddingMode::individual : VXSidePaddingMode::uniform;
    return b;
}

// Builds a device with a new id, so it can stand beside the one it was copied from. Image keys
// without a file leave the image unset.
std::shared_ptr<VXModelInstance> ClipboardConversion::makeModelInstance(
    const AC::Model &r, const std::optional<QUuid> &sourceModelID, const FileURLs &fileURLs)
{
    VXModelInstance::Properties p;
    p.id = QUuid::createUuid();
    p.assetName = r.assetName;
    p.instanceLabel = r.instanceLabel;
    // A device without a known source is its own source, so p.id must be set before this line.
    p.sourceModelID = sourceModelID.value_or(p.id);
    p.deviceStyle = deviceStyleNamed(r.deviceStyleRaw);
    p.clayColor = r.clayColor ? r.clayColor->color() : Color::black();
    p.rotationEuler = r.rotationEuler;
    p.scale = r.scale;
    p.positionOffset = r.positionOffset;
    p.screenImageURL = fileURL(r.screenImageKey, fileURLs);
    p.coverScreenImageURL = fileURL(r.coverScreenImageKey, fileURLs);
    p.hingeAngleDeg = clampedHinge(r.hingeAngleDeg);
    p.showsDisplayCutout = r.showsDisplayCutout;
    p.realisticFinish = r.realisticFinish;
    VXModelInstance::OverlayPlaneConfig overlay;
    if (r.overlay) {
        overlay.size = r.overlay->size;
        overlay.positionOffset = r.overlay->positionOffset;
        overlay.normalAxis = r.overlay->normalAxis;
        overlay.zOffset = r.overlay->zOffset;
        overlay.cornerRadiusFactor = r.overlay->cornerRadiusFactor;
        overlay.overscanFactor = r.overlay->overscanFactor;
        overlay.flipHorizontal = r.overlay->flipHorizontal;
        overlay.flipVertical = r.overlay->flipVertical;
        overlay.bezelSize = r.overlay->bezelSize;
    } else {
        // Defaults for a record without an overlay: no size or offset of its own, facing along +z.
        // Members not named here keep what OverlayPlaneConfig starts with.
        overlay.size = { 0, 0 };
        overlay.positionOffset = { 0, 0, 0 };
        overlay.normalAxis = { 0, 0, 1 };
        overlay.cornerRadiusFactor = 0.06f;
        overlay.overscanFactor = 1.0f;
        overlay.bezelSize = 0.01f;
    }
    overlay.placeholderImageAssetName = r.placeholderImageAssetName;
    p.dynamicOverlayConfig = overlay;
    p.uiOnlyOverlayCornerRadiusFactor = r.uiOnlyOverlayCornerRadiusFactor.value_or(0);
    for (const AC::Callout &c : r.callouts.value_or(std::vector<AC::Callout> {})) {
        VXCallout callout;
        callout.id = c.id;
        callout.screenRole = c.screenRole == u"cover" ? VXScreenRole::cover : VXScreenRole::primary;
        callout.sourceRect = c.sourceRect;
        callout.imageURL = fileURL(c.imageKey, fileURLs);
        callout.magnification = c.magnification;
        callout.cornerRadius = c.cornerRadius;
        callout.borderStyle = borderStyleNamed(c.borderStyleRaw);
        callout.borderColor = c.borderColor.color();
        callout.borderWidth = c.borderWidth;
        callout.positionOffset = c.positionOffset;
        callout.scale = c.scale;
        p.callouts.push_back(std::move(callout));
    }
    return std::make_shared<VXModelInstance>(std::move(p));
}

// Overwrites the contents of an existing artboard, whose variation must already be set because it
// decides how ids are mapped. A base adds its new ids to idMaps and a variant only reads them. The
// record's name, language and position are not applied here.
void ClipboardConversion::applyClipboardArtboard(const AC::ClipboardArtboard &r, VXArtboard &artboard, IdMaps &idMaps,
    const AssetNames &assetNames, const FileURLs &fileURLs)
{
    const bool isVariant = artboard.variation().has_value();
    if (isArtboardSize(r.size))
        artboard.setSize(r.size);
    artboard.setBackgroundStyle(makeBackgroundStyle(r.background, assetNames, fileURLs));
    if (r.shadowStyle)
        artboard.setShadowStyle(VXShadowStyle { r.shadowStyle->enabled, r.shadowStyle->angleDeg,
            r.shadowStyle->distance, r.shadowStyle->softness, r.shadowStyle->opacity, r.shadowStyle->color.color() });
    else
        artboard.setShadowStyle(std::nullopt);
    // Works on a copy of the recipe. The background style must be set before this, since the name
    // is read back from the picture the artboard now shows.
    if (auto recipe = r.dynamicBackground) {
        // Kept active on the pasted picture, which has a new name.
        recipe->bakedAssetName = artboard.backgroundImageName();
        artboard.setDynamicBackground(std::move(recipe));
    } else {
        artboard.setDynamicBackground(std::nullopt);
    }
    artboard.setSpanDevicesEnabled(r.spanDevicesEnabled.value_or(false));
    artboard.setSizePresetID(r.sizePresetID);
    artboard.setAssetPurpose(r.assetPurpose);
    // Both sides must be in range or neither is used. This is checked apart from the scene size
    // above, so a record can fail one test and pass the other.
    if (r.sizePixels && isPixelSide(r.sizePixels->first) && isPixelSide(r.sizePixels->second))
        artboard.setPixelSize(r.sizePixels->first, r.sizePixels->second);
    artboard.setSequenceIndex(r.sequenceIndex);

    std::vector<std::shared_ptr<VXModelInstance>> devices;
    for (const AC::Model &record : r.models) {
        std::optional<QUuid> source;
        // A source that is not in the map, for instance because its base was not pasted first,
        // leaves `source` empty and the device becomes its own source.
        if (isVariant && record.sourceModelOriginalID) {
            if (const auto it = idMaps.modelIDs.constFind(*record.sourceModelOriginalID); it != idMaps.modelIDs.cend())
                source = *it;
        }
        auto device = makeModelInstance(record, source, fileURLs);
        // Every callout owns its file: pasted ones must not share one attachment's copy.
        auto callouts = device->callouts();
        for (VXCallout &callout : callouts)
            callout = CalloutImageFiles::copyCalloutImages(callout, device->screenImageURL(callout.screenRole));
        // The loop changed a copy of the list, so the callouts have to be put back.
        device->setCallouts(std::move(callouts));
        // Maps the copied id to the new one. If a base device A was pasted as B, a variant's
        // device that names A as its source gets B.
        if (!isVariant)
            idMaps.modelIDs.insert(record.originalID, device->id());
        devices.push_back(std::move(device));
    }
    artboard.setModels(std::move(devices));

    std::vector<VXTextBlock> texts;
    for (const AC::TextBlock &record : r.textBlocks) {
        // Unlike a device, which has its own id and points to a source, a variant's text block
        // takes the very id of the base's block. The fresh id stays for blocks without a match.
        QUuid id = QUuid::createUuid();
        if (isVariant && record.originalID) {
            if (const auto it = idMaps.textBlockIDs.constFind(*record.originalID); it != idMaps.textBlockIDs.cend())
                id = *it;
        }
        if (!isVariant && record.originalID)
            idMaps.textBlockIDs.insert(*record.originalID, id);
        texts.push_back(makeTextBlock(record, id));
    }
    artboard.setTextBlocks(std::move(texts));

    std::vector<VXImageBlock> images;
    for (const AC::ImageBlock &record : r.imageBlocks) {
        VXImageBlock block;
        block.role = record.role.value_or(QStringLiteral("Image"));
        block.index = record.index;
        block.ref = makeImageRef(record.imagePayload, assetNames, fileURLs);
        // Positions may lie outside the artboard, but within bounds: 250 becomes 200, and NaN
        // becomes -100.
        block.xPct = clampValue(record.xPct, -100, 200);
        block.yPct = clampValue(record.yPct, -100, 200);
        block.scalePct = clampValue(record.scalePct, 0.1, 200);
        block.opacity = clampValue(record.opacity, 0, 100);
        block.rotationDeg = clampValue(record.rotationDeg.value_or(0), 0, 360);
        if (record.shape) {
            // A snapshot that yields no recipe leaves a plain image block. The baked name is
            // changed to the pasted file's, because makeClipboardArtboard compares the two and
            // would drop the shape from the next copy if they differed.
            if (auto recipe = record.shape->recipe()) {
                recipe->bakedAssetName = block.ref.fileName();
                block.shape = std::move(recipe);
            }
        }
        images.push_back(std::move(block));
    }
    artboard.setImageBlocks(std::move(images));

    // Any name but "orthographic" gives perspective.
    artboard.setCameraProjection(
        r.cameraProjectionRaw == u"orthographic" ? VXCameraProjection::orthographic : VXCameraProjection::perspective);
    artboard.setPerspectiveFOVDeg(r.perspectiveFOVDeg);
    artboard.setOrthoHeight(r.orthoHeight);
    // Absent flags count as linked, so a variant record without them follows its base.
    artboard.setLinkTextStyles(r.linkTextStyles.value_or(true));
    artboard.setLinkBackground(r.linkBackground.value_or(true));
    artboard.setLinkImages(r.linkImages.value_or(true));
    artboard.setLinkCallouts(r.linkCallouts.value_or(true));
}
