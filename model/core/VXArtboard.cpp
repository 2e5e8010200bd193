/*
 * Holds an artboard's state in wrapped fields and keeps its text and image blocks consistent.
 * Texts live in one of two lists: a variation shows those of its LangPayload, a base artboard its
 * base blocks, and textBlocks() and setTextBlocks() pick between them. Edits find a block by id,
 * change a copy or the field in place, and ignore an unknown id. A block's index gives its rank,
 * and the append, remove and normalise methods keep it running from 0. Changes to a text that
 * translations start from are announced through m_sourceTextChangeSubject with the block's id.
 */
#include "model/core/VXArtboard.h"

#include "model/catalogs/ArtboardSizePreset.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/FiniteValues.h"
#include "model/devices/VXModelInstance.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

// Upper-cases the first letter of every word; the other letters stay as they are.
QString capitalizedWords(const QString &text)
{
    QString result = text;
    bool atWordStart = true;
    for (QChar &c : result) {
        // Digits belong to a word too, so "3d look" becomes "3d Look": the "d" follows a digit and
        // is not a start.
        if (c.isLetterOrNumber()) {
            if (atWordStart)
                c = c.toUpper();
            atWordStart = false;
        } else {
            // An apostrophe inside a word does not begin a new one: "it's bold" gives "It's Bold",
            // not "It'S Bold".
            atWordStart = c != QLatin1Char('\'');
        }
    }
    return result;
}

// The name of the language of a code: "German" for "de-DE", since a list title carries
// the language alone; nothing when its language is unknown.
std::optional<QString> languageDisplayName(const QString &code)
{
    static const QRegularExpression separators(QStringLiteral("[-_]"));
    const QStringList subtags = code.split(separators, Qt::SkipEmptyParts);
    if (subtags.isEmpty())
        return std::nullopt;
    const QLocale::Language language = QLocale::codeToLanguage(subtags.first());
    // Qt answers AnyLanguage for a code it does not know. Returning nothing lets displayTitle()
    // fall back to the code itself.
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return std::nullopt;
    // Qt gives the English name here, whatever the user's locale is.
    return QLocale::languageToString(language);
}

// Only `role` is lowered here. The list must already be in lower case, as loweredRoles() builds
// it, or an entry such as "Title" would never match.
bool containsRoleIgnoringCase(const QStringList &loweredRoles, const QString &role)
{
    return loweredRoles.contains(role.toLower());
}

template <typename Block> QStringList loweredRoles(const std::vector<Block> &blocks)
{
    QStringList roles;
    for (const auto &block : blocks)
        roles << block.role.toLower();
    return roles;
}

// Where the block with `id` is in `blocks`: an in-place change reaches it by position.
template <typename Block> std::optional<size_t> blockOffset(const std::vector<Block> &blocks, const QUuid &id)
{
    const auto it = std::find_if(blocks.begin(), blocks.end(), [&](const Block &b) { return b.id == id; });
    if (it == blocks.end())
        return std::nullopt;
    return size_t(it - blocks.begin());
}

// Counts from 1 and takes the first gap, so numbers of removed blocks are used again: with "Text1"
// and "Text3" present the result is "Text2".
template <typename Block> QString firstFreeNumberedRole(const std::vector<Block> &blocks, const QString &word)
{
    for (qint64 n = 1;; ++n) {
        const QString candidate = word + QString::number(n);
        const bool taken
            = std::any_of(blocks.begin(), blocks.end(), [&](const Block &b) { return b.role == candidate; });
        if (!taken)
            return candidate;
    }
}

} // namespace

template <typename T> std::optional<T> VXArtboard::finite(T value)
{
    return FiniteValues::finite(std::move(value));
}

// Compares devices by content, not by pointer: two separate instances with equal values count as
// the same. Order and length matter, and a null entry equals only another null.
bool VXArtboard::SameDevices::operator()(const std::vector<std::shared_ptr<VXModelInstance>> &a,
    const std::vector<std::shared_ptr<VXModelInstance>> &b) const
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](const auto &x, const auto &y) { return x && y ? *x == *y : x == y; });
}

VXArtboard::VXArtboard(Init init)
    : m_id(init.id.value_or(QUuid::createUuid()))
{
    m_sizePresetID.setInitial(std::move(init.sizePresetID));
    m_name.setInitial(std::move(init.name));
    m_sequenceIndex.setInitial(init.sequenceIndex);
    m_parentID.setInitial(init.parentID);
    m_variation.setInitial(std::move(init.variation));
    m_assetPurpose.setInitial(std::move(init.assetPurpose));
    m_position.setInitial(init.position);
    m_size.setInitial(init.size);
    m_backgroundStyle.setInitial(std::move(init.backgroundStyle));
    m_models.setInitial(std::move(init.models));
    m_imageBlocks.setInitial(std::move(init.imageBlocks));
    // The position in the list decides the index; whatever index the caller gave is overwritten.
    for (size_t i = 0; i < init.textBlocks.size(); ++i)
        init.textBlocks[i].index = qint64(i);
    // A variant starts with the same texts in its payload and in its base blocks. The payload must
    // take its copy first, because the move into the base blocks below empties init.textBlocks.
    if (isVariant())
        m_langPayload.setInitial(LangPayload { .textBlocks = init.textBlocks });
    m_baseTextBlocks.setInitial(std::move(init.textBlocks));
}

VXArtboard::~VXArtboard() = default;

const QString &VXArtboard::name() const
{
    return m_name.get();
}

void VXArtboard::setName(QString name)
{
    m_name.set(std::move(name));
}

const std::optional<qint64> &VXArtboard::sequenceIndex() const
{
    return m_sequenceIndex.get();
}

void VXArtboard::setSequenceIndex(std::optional<qint64> sequenceIndex)
{
    m_sequenceIndex.set(sequenceIndex);
}

bool VXArtboard::spanDevicesEnabled() const
{
    return m_spanDevicesEnabled.get();
}

void VXArtboard::setSpanDevicesEnabled(bool enabled)
{
    m_spanDevicesEnabled.set(enabled);
}

const std::optional<QUuid> &VXArtboard::parentID() const
{
    return m_parentID.get();
}

void VXArtboard::setParentID(std::optional<QUuid> parentID)
{
    m_parentID.set(parentID);
}

const std::optional<VXVariation> &VXArtboard::variation() const
{
    return m_variation.get();
}

// Also switches the list textBlocks() reads. The payload is left as it is, so a caller that turns
// a base artboard into a variation has to supply the payload's texts itself.
void VXArtboard::setVariation(std::optional<VXVariation> variation)
{
    m_variation.set(std::move(variation));
}

const LangPayload &VXArtboard::langPayload() const
{
    return m_langPayload.get();
}

// Replaces the variant's texts and its link flags together, so a caller that wants to change one
// of them must start from the current payload.
void VXArtboard::setLangPayload(LangPayload payload)
{
    m_langPayload.set(std::move(payload));
}

const std::optional<QString> &VXArtboard::assetPurpose() const
{
    return m_assetPurpose.get();
}

void VXArtboard::setAssetPurpose(std::optional<QString> assetPurpose)
{
    m_assetPurpose.set(std::move(assetPurpose));
}

const std::optional<QString> &VXArtboard::sizePresetID() const
{
    return m_sizePresetID.get();
}

void VXArtboard::setSizePresetID(std::optional<QString> sizePresetID)
{
    // Keep the purpose the old preset implied, so replacing the preset does not lose it.
    if (sizePresetID != m_sizePresetID.peek() && !m_assetPurpose.peek()) {
        // Has to run before the preset is replaced, since the purpose is inferred from the old
        // one. A purpose that is already set is never overwritten.
        if (const auto implied = AssetPurpose::inferred(m_sizePresetID.peek()))
            setAssetPurpose(implied->rawValue());
    }
    m_sizePresetID.set(std::move(sizePresetID));
}

Float3 VXArtboard::position() const
{
    return m_position.get();
}

void VXArtboard::setPosition(Float3 position)
{
    m_position.set(position);
}

Float2 VXArtboard::size() const
{
    return m_size.get();
}

void VXArtboard::setSize(Float2 size)
{
    m_size.set(size);
}

const VXArtboardBackgroundStyle &VXArtboard::backgroundStyle() const
{
    return m_backgroundStyle.get();
}

void VXArtboard::setBackgroundStyle(VXArtboardBackgroundStyle style)
{
    m_backgroundStyle.set(std::move(style));
}

const std::optional<VXShadowStyle> &VXArtboard::shadowStyle() const
{
    return m_shadowStyle.get();
}

void VXArtboard::setShadowStyle(std::optional<VXShadowStyle> style)
{
    m_shadowStyle.set(style);
}

const std::optional<DynamicBackgroundRecipe> &VXArtboard::dynamicBackground() const
{
    return m_dynamicBackground.get();
}

void VXArtboard::setDynamicBackground(std::optional<DynamicBackgroundRecipe> recipe)
{
    m_dynamicBackground.set(std::move(recipe));
}

const std::vector<std::shared_ptr<VXModelInstance>> &VXArtboard::models() const
{
    return m_models.get();
}

void VXArtboard::setModels(std::vector<std::shared_ptr<VXModelInstance>> models)
{
    m_models.set(std::move(models));
}

const std::vector<VXImageBlock> &VXArtboard::imageBlocks() const
{
    return m_imageBlocks.get();
}

void VXArtboard::setImageBlocks(std::vector<VXImageBlock> blocks)
{
    m_imageBlocks.set(std::move(blocks));
}

VXCameraProjection VXArtboard::cameraProjection() const
{
    return m_cameraProjection.get();
}

void VXArtboard::setCameraProjection(VXCameraProjection projection)
{
    m_cameraProjection.set(projection);
}

float VXArtboard::perspectiveFOVDeg() const
{
    return m_perspectiveFOVDeg.get();
}

void VXArtboard::setPerspectiveFOVDeg(float degrees)
{
    m_perspectiveFOVDeg.set(degrees);
}

float VXArtboard::orthoHeight() const
{
    return m_orthoHeight.get();
}

void VXArtboard::setOrthoHeight(float height)
{
    m_orthoHeight.set(height);
}

const std::vector<VXTextBlock> &VXArtboard::baseTextBlocks() const
{
    return m_baseTextBlocks.get();
}

// Writes the base list even on a variant, where setTextBlocks() would write the payload instead.
// The blocks' indexes are stored as given.
void VXArtboard::setBaseTextBlocks(std::vector<VXTextBlock> blocks)
{
    m_baseTextBlocks.set(std::move(blocks));
}

// The reference points into the field that holds the texts, so don't keep it across a write; the
// methods below take a copy before they change a block.
const std::vector<VXTextBlock> &VXArtboard::textBlocks() const
{
    if (variation())
        return langPayload().textBlocks;
    return baseTextBlocks();
}

// All or nothing: one value that is not finite rejects the whole list and the old blocks stay.
// There is no return value, so a caller that needs to know must read the blocks back, as
// setString() does. On a variant the base blocks stay untouched.
void VXArtboard::setTextBlocks(std::vector<VXTextBlock> blocks)
{
    if (!FiniteValues::isFinite(blocks))
        return;
    if (isVariant())
        m_langPayload.mutate([&](LangPayload &payload) { payload.textBlocks = std::move(blocks); });
    else
        setBaseTextBlocks(std::move(blocks));
}

void VXArtboard::setTextBlocks(std::vector<VXTextBlock> blocks, std::optional<QString> languageCode)
{
    const auto ownCode = this->languageCode();
    // No code means "whatever this artboard shows". Otherwise the code must be the artboard's own:
    // "de" sent to a "fr" variant is ignored. "base" fits every artboard without a language, which
    // includes tone variations.
    const bool fits = !languageCode || languageCode == ownCode || (*languageCode == QLatin1String("base") && !ownCode);
    if (!fits)
        return;
    setTextBlocks(std::move(blocks));
    // The given indexes may have gaps or repeats; this turns them into ranks from 0.
    normalizeTextBlockOrder();
}

// A tone variation has a code as well, but it is no language, so it gives none here.
std::optional<QString> VXArtboard::languageCode() const
{
    const auto &v = variation();
    if (v && v->kind == VXVariationKind::language)
        return v->code;
    return std::nullopt;
}

// A name of blanks alone counts as empty. The fallback is only shown, never stored in the name.
QString VXArtboard::displayName() const
{
    const QString trimmed = name().trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Artboard") : trimmed;
}

// Index 3, name "Home" and language code "de-DE" give "3. Home (German)". A tone code "playful"
// would end in "(Playful)", and a code whose language is unknown appears in upper case.
QString VXArtboard::displayTitle() const
{
    QString title = displayName();
    if (const auto index = sequenceIndex())
        title = QString::number(*index) + QStringLiteral(". ") + title;
    if (const auto &v = variation()) {
        QString label;
        if (v->kind == VXVariationKind::tone) {
            label = capitalizedWords(v->code);
        } else if (const auto language = languageDisplayName(v->code)) {
            label = capitalizedWords(*language);
        } else {
            label = v->code.toUpper();
        }
        title += QStringLiteral(" (") + label + QLatin1Char(')');
    }
    return title;
}

std::optional<QString> VXArtboard::backgroundImageName() const
{
    if (const auto *image = backgroundStyle().asImage())
        return image->ref.fileName();
    return std::nullopt;
}

// A recipe counts only while the image baked from it is still the background. If the recipe baked
// "a.png" and the background is now "b.png" or a plain style, the result is none, though the
// recipe stays stored.
std::optional<DynamicBackgroundRecipe> VXArtboard::activeDynamicBackground() const
{
    const auto &recipe = dynamicBackground();
    if (!recipe || !recipe->bakedAssetName)
        return std::nullopt;
    const auto imageName = backgroundImageName();
    if (!imageName || *imageName != *recipe->bakedAssetName)
        return std::nullopt;
    return recipe;
}

void VXArtboard::setPixelSize(qint64 width, qint64 height)
{
    // 1000 pixels become 1000 / 800 = 1.25 scene units.
    setSize(Float2 { sceneUnitsFromPixels(width), sceneUnitsFromPixels(height) });
    const std::optional<QString> &presetID = m_sizePresetID.peek();
    if (!presetID)
        return;
    const auto &presets = ArtboardSizePreset::all();
    // Compares the whole pixels passed in, not the stored floats, so rounding cannot lose a match.
    // Both sides must agree in order: a 1000 × 2000 preset is dropped at 2000 × 1000. An id that
    // is not in the catalogue is dropped too.
    const bool keepsPreset = std::any_of(presets.begin(), presets.end(),
        [&](const ArtboardSizePreset &p) { return p.id == *presetID && p.width == width && p.height == height; });
    if (!keepsPreset)
        setSizePresetID(std::nullopt);
}

void VXArtboard::appendTextBlock(VXTextBlock block)
{
    if (!FiniteValues::isFinite(block))
        return;
    const auto &current = textBlocks();
    // The new block ranks last, provided the existing indexes run from 0 without gaps.
    block.index = qint64(current.size());
    // "Text" is a placeholder and always gets a number. A role already taken in any case is
    // replaced, not suffixed: with "Text1" and "Title" present, a block "title" becomes "Text2".
    if (block.role == QLatin1String("Text") || containsRoleIgnoringCase(loweredRoles(current), block.role))
        block.role = nextTextBlockRole();
    // Taken now because `block` is moved away before the id is sent.
    const QUuid blockID = block.id;
    if (isVariant()) {
        m_langPayload.mutate([&](LangPayload &payload) { payload.textBlocks.push_back(std::move(block)); });
    } else {
        m_baseTextBlocks.mutate([&](std::vector<VXTextBlock> &blocks) { blocks.push_back(std::move(block)); });
        // Sent after the block is stored, so a listener that looks up the id finds it. Adding a
        // block to a variant sends nothing.
        m_sourceTextChangeSubject.send(blockID);
    }
}

// Stores the block last in rank and under a free role; a block with a value that is not finite is
// dropped silently.
void VXArtboard::appendImageBlock(VXImageBlock block)
{
    if (!FiniteValues::isFinite(block))
        return;
    block.index = qint64(m_imageBlocks.peek().size());
    block.role = freeImageBlockRole(block.role);
    m_imageBlocks.mutate([&](std::vector<VXImageBlock> &blocks) { blocks.push_back(std::move(block)); });
}

void VXArtboard::removeImageBlock(QUuid blockID)
{
    const auto offset = blockOffset(m_imageBlocks.peek(), blockID);
    if (!offset)
        return;
    m_imageBlocks.mutate(
        [&](std::vector<VXImageBlock> &blocks) { blocks.erase(blocks.begin() + std::ptrdiff_t(*offset)); });
    // The removal leaves a hole in the indexes: taking 1 out of 0, 1, 2 leaves 0, 2, which becomes
    // 0, 1. appendImageBlock() relies on this when it uses the count as the next index.
    normalizeImageBlockOrder();
}

namespace {
// The iterator belongs to the vector passed in, so it is of no use once that vector is moved into
// setTextBlocks().
template <typename Block> auto findBlock(std::vector<Block> &blocks, const QUuid &id)
{
    return std::find_if(blocks.begin(), blocks.end(), [&](const Block &b) { return b.id == id; });
}
} // namespace

// Edits a copy and stores the whole list, so the finite check covers this path too.
void VXArtboard::setString(QString string, QUuid blockID)
{
    auto blocks = textBlocks();
    const auto it = findBlock(blocks, blockID);
    if (it == blocks.end())
        return;
    const QString oldSource = it->translationSource();
    it->string = std::move(string);
    setTextBlocks(std::move(blocks));
    // Reads the stored block back instead of trusting the edit, because setTextBlocks() may have
    // refused the list. The id is sent only if translationSource() really differs, so a new string
    // that leaves it unchanged causes no announcement.
    const auto &stored = textBlocks();
    const auto after = std::find_if(stored.begin(), stored.end(), [&](const auto &b) { return b.id == blockID; });
    if (after != stored.end() && after->translationSource() != oldSource)
        m_sourceTextChangeSubject.send(blockID);
}

// Works as setString() does, with the same read-back; passing no phrase removes the present one.
void VXArtboard::setTranslationPhrase(std::optional<QString> phrase, QUuid blockID)
{
    auto blocks = textBlocks();
    const auto it = findBlock(blocks, blockID);
    if (it == blocks.end())
        return;
    const QString oldSource = it->translationSource();
    it->translationPhrase = std::move(phrase);
    setTextBlocks(std::move(blocks));
    const auto &stored = textBlocks();
    const auto after = std::find_if(stored.begin(), stored.end(), [&](const auto &b) { return b.id == blockID; });
    if (after != stored.end() && after->translationSource() != oldSource)
        m_sourceTextChangeSubject.send(blockID);
}

// The member pointer picks the field, so one method serves every numeric property. A null pointer,
// an unknown id or a value that is not finite changes nothing.
void VXArtboard::setImageBlockValue(double value, double VXImageBlock::*property, QUuid blockID)
{
    const auto offset = blockOffset(m_imageBlocks.peek(), blockID);
    if (!offset || !property || !std::isfinite(value))
        return;
    // NaN must be turned away before this point, since std::clamp would let it through. Values are
    // cut to the range, not wrapped: opacity 130 becomes 100 and a rotation of 370 becomes 360. A
    // property without a branch here is stored as given.
    if (property == &VXImageBlock::xPct || property == &VXImageBlock::yPct)
        value = std::clamp(value, -100.0, 200.0);
    else if (property == &VXImageBlock::scalePct)
        value = std::clamp(value, 0.1, 200.0);
    else if (property == &VXImageBlock::opacity)
        value = std::clamp(value, 0.0, 100.0);
    else if (property == &VXImageBlock::rotationDeg)
        value = std::clamp(value, 0.0, 360.0);
    m_imageBlocks.mutate([&](std::vector<VXImageBlock> &blocks) { blocks[*offset].*property = value; });
}

void VXArtboard::updateImageBlockRef(QUuid blockID, ImageRef ref)
{
    const auto offset = blockOffset(m_imageBlocks.get(), blockID);
    if (!offset)
        return;
    m_imageBlocks.mutate([&](std::vector<VXImageBlock> &blocks) { blocks[*offset].ref = std::move(ref); });
}

// The role is stored as given, without a comparison with the other blocks; a caller that needs it
// unique can ask freeImageBlockRole() first.
void VXArtboard::updateImageBlockRole(QUuid blockID, QString role)
{
    const auto offset = blockOffset(m_imageBlocks.get(), blockID);
    if (!offset)
        return;
    m_imageBlocks.mutate([&](std::vector<VXImageBlock> &blocks) { blocks[*offset].role = std::move(role); });
}

QString VXArtboard::nextTextBlockRole() const
{
    return firstFreeNumberedRole(textBlocks(), QStringLiteral("Text"));
}

QString VXArtboard::nextImageBlockRole() const
{
    return firstFreeNumberedRole(imageBlocks(), QStringLiteral("Image"));
}

// "Image" is the placeholder that always gets a number. With "Logo" present, "logo" is taken and
// yields "Image1", while "Badge" is kept.
QString VXArtboard::freeImageBlockRole(const QString &wanted) const
{
    if (wanted == QLatin1String("Image") || containsRoleIgnoringCase(loweredRoles(m_imageBlocks.peek()), wanted))
        return nextImageBlockRole();
    return wanted;
}

// Each kind has its own count, so "Rectangle 1" and "Ellipse 1" can stand side by side. The search
// ignores case and fills gaps first.
QString VXArtboard::nextShapeRole(VXShapeKind kind) const
{
    QString word;
    switch (kind) {
    case VXShapeKind::rectangle:
        word = QStringLiteral("Rectangle");
        break;
    case VXShapeKind::ellipse:
        word = QStringLiteral("Ellipse");
        break;
    }
    const QStringList roles = loweredRoles(imageBlocks());
    for (qint64 n = 1;; ++n) {
        const QString candidate = word + QLatin1Char(' ') + QString::number(n);
        if (!containsRoleIgnoringCase(roles, candidate))
            return candidate;
    }
}

// Keeps the proposed word, unlike appendTextBlock(): if "Title" is taken the result is "Title 2".
// A number already in the proposal is not parsed, so a taken "Title 2" becomes "Title 2 2". A
// blank proposal counts as "Text", returned without a number when free.
QString VXArtboard::uniqueTextBlockRole(const QString &proposed) const
{
    QString base = proposed.trimmed();
    if (base.isEmpty())
        base = QStringLiteral("Text");
    const QStringList roles = loweredRoles(textBlocks());
    if (!containsRoleIgnoringCase(roles, base))
        return base;
    for (qint64 n = 2;; ++n) {
        const QString candidate = base + QLatin1Char(' ') + QString::number(n);
        if (!containsRoleIgnoringCase(roles, candidate))
            return candidate;
    }
}

// Changes only the index values; the blocks keep their places in the list. Equal indexes keep list
// order thanks to the stable sort: 5, 2, 2 becomes 2, 0, 1.
void VXArtboard::normalizeTextBlockOrder()
{
    auto sorted = textBlocks();
    std::stable_sort(
        sorted.begin(), sorted.end(), [](const VXTextBlock &a, const VXTextBlock &b) { return a.index < b.index; });
    for (size_t rank = 0; rank < sorted.size(); ++rank) {
        // Each round starts from the blocks as now stored and finds its block by id, so earlier
        // ranks are kept. `sorted` serves only to give the order.
        auto current = textBlocks();
        const auto it = findBlock(current, sorted[rank].id);
        if (it == current.end())
            continue;
        it->index = qint64(rank);
        setTextBlocks(std::move(current));
    }
}

// Ranks as for texts, but writes each index straight into the field, without the finite check that
// setTextBlocks() makes.
void VXArtboard::normalizeImageBlockOrder()
{
    auto sorted = imageBlocks();
    std::stable_sort(
        sorted.begin(), sorted.end(), [](const VXImageBlock &a, const VXImageBlock &b) { return a.index < b.index; });
    for (size_t rank = 0; rank < sorted.size(); ++rank) {
        const auto offset = blockOffset(m_imageBlocks.peek(), sorted[rank].id);
        if (!offset)
            continue;
        m_imageBlocks.mutate([&](std::vector<VXImageBlock> &blocks) { blocks[*offset].index = qint64(rank); });
    }
}

// The link setters below all come through here with the flag they mean. On an artboard that is not
// a variant they do nothing, since textBlocks() and these flags use the payload for variants
// alone.
void VXArtboard::setLinkFlag(bool LangPayload::*flag, bool linked)
{
    if (!isVariant())
        return;
    m_langPayload.mutate([&](LangPayload &payload) { payload.*flag = linked; });
}

void VXArtboard::setLinkTextStyles(bool linked)
{
    setLinkFlag(&LangPayload::linkTextStyles, linked);
}

void VXArtboard::setLinkBackground(bool linked)
{
    setLinkFlag(&LangPayload::linkBackground, linked);
}

void VXArtboard::setLinkImages(bool linked)
{
    setLinkFlag(&LangPayload::linkImages, linked);
}

void VXArtboard::setLinkCallouts(bool linked)
{
    setLinkFlag(&LangPayload::linkCallouts, linked);
}
