#include "model/core/VXArtboard.h"

#include "model/catalogs/ArtboardSizePreset.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/devices/VXModelInstance.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// Values a setter takes from the user or an agent: a NaN or infinity would make the
// document impossible to save, so such a value is refused and the old one stays.
bool allFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

bool isFinite(Float2 v)
{
    return allFinite({ v.x, v.y });
}
bool isFinite(Float3 v)
{
    return allFinite({ v.x, v.y, v.z });
}

bool isFinite(const VXTextBlock &b)
{
    if (!allFinite({ b.sizePt, b.paddingTop, b.paddingSides, b.paddingLeft, b.paddingRight, b.lineSpacingMultiple }))
        return false;
    for (const VXTextStroke &stroke : b.textStrokes)
        if (!allFinite({ stroke.width }))
            return false;
    for (const VXTextShadow &shadow : b.textShadows)
        if (!allFinite({ shadow.radius, shadow.x, shadow.y }))
            return false;
    return !b.textBackground
        || allFinite({ b.textBackground->hPadding, b.textBackground->vPadding, b.textBackground->cornerRadius });
}

bool isFinite(const VXImageBlock &b)
{
    if (!allFinite({ b.xPct, b.yPct, b.scalePct, b.opacity, b.rotationDeg }))
        return false;
    return !b.shape || allFinite({ b.shape->aspect, b.shape->strokeWidthPx, b.shape->cornerRadiusPx });
}

template <typename Block> bool allFinite(const std::vector<Block> &blocks)
{
    return std::all_of(blocks.begin(), blocks.end(), [](const Block &b) { return isFinite(b); });
}

bool isFinite(const std::optional<VXShadowStyle> &s)
{
    return !s || allFinite({ s->angleDeg, s->distance, s->softness, s->opacity });
}

bool isFinite(const std::optional<DynamicBackgroundRecipe> &r)
{
    if (!r)
        return true;
    for (const auto &[key, color] : r->colors)
        if (!allFinite({ color.opacity }))
            return false;
    for (const auto &[key, value] : r->props)
        if (!allFinite({ value }))
            return false;
    return !r->bakedGiant || allFinite({ r->bakedGiant->width, r->bakedGiant->height });
}

bool sameDevices(
    const std::vector<std::shared_ptr<VXModelInstance>> &a, const std::vector<std::shared_ptr<VXModelInstance>> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](const auto &x, const auto &y) { return x && y ? *x == *y : x == y; });
}

// Upper-cases the first letter of every word; the other letters stay as they are.
QString capitalizedWords(const QString &text)
{
    QString result = text;
    bool atWordStart = true;
    for (QChar &c : result) {
        if (c.isLetterOrNumber()) {
            if (atWordStart)
                c = c.toUpper();
            atWordStart = false;
        } else {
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
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return std::nullopt;
    return QLocale::languageToString(language);
}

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

VXArtboard::VXArtboard(Init init)
    : m_id(init.id.value_or(QUuid::createUuid()))
    , m_name(std::move(init.name))
    , m_sequenceIndex(init.sequenceIndex)
    , m_parentID(init.parentID)
    , m_variation(std::move(init.variation))
    , m_assetPurpose(std::move(init.assetPurpose))
    , m_sizePresetID(std::move(init.sizePresetID))
    , m_position(init.position)
    , m_size(init.size)
    , m_backgroundStyle(std::move(init.backgroundStyle))
    , m_models(std::move(init.models))
    , m_imageBlocks(std::move(init.imageBlocks))
{
    for (size_t i = 0; i < init.textBlocks.size(); ++i)
        init.textBlocks[i].index = qint64(i);
    if (m_variation)
        m_langPayload.textBlocks = init.textBlocks;
    m_baseTextBlocks = std::move(init.textBlocks);
}

VXArtboard::~VXArtboard() = default;

const QString &VXArtboard::name() const
{
    m_registrar.access("name");
    return m_name;
}

void VXArtboard::setName(QString name)
{
    assignObserved(m_registrar, "name", m_name, std::move(name));
}

const std::optional<qint64> &VXArtboard::sequenceIndex() const
{
    m_registrar.access("sequenceIndex");
    return m_sequenceIndex;
}

void VXArtboard::setSequenceIndex(std::optional<qint64> sequenceIndex)
{
    assignObserved(m_registrar, "sequenceIndex", m_sequenceIndex, sequenceIndex);
}

bool VXArtboard::spanDevicesEnabled() const
{
    m_registrar.access("spanDevicesEnabled");
    return m_spanDevicesEnabled;
}

void VXArtboard::setSpanDevicesEnabled(bool enabled)
{
    assignObserved(m_registrar, "spanDevicesEnabled", m_spanDevicesEnabled, enabled);
}

const std::optional<QUuid> &VXArtboard::parentID() const
{
    m_registrar.access("parentID");
    return m_parentID;
}

void VXArtboard::setParentID(std::optional<QUuid> parentID)
{
    assignObserved(m_registrar, "parentID", m_parentID, parentID);
}

const std::optional<VXVariation> &VXArtboard::variation() const
{
    m_registrar.access("variation");
    return m_variation;
}

void VXArtboard::setVariation(std::optional<VXVariation> variation)
{
    assignObserved(m_registrar, "variation", m_variation, std::move(variation));
}

const LangPayload &VXArtboard::langPayload() const
{
    m_registrar.access("langPayload");
    return m_langPayload;
}

void VXArtboard::setLangPayload(LangPayload payload)
{
    if (!allFinite(payload.textBlocks))
        return;
    assignObserved(m_registrar, "langPayload", m_langPayload, std::move(payload));
}

const std::optional<QString> &VXArtboard::assetPurpose() const
{
    m_registrar.access("assetPurpose");
    return m_assetPurpose;
}

void VXArtboard::setAssetPurpose(std::optional<QString> assetPurpose)
{
    assignObserved(m_registrar, "assetPurpose", m_assetPurpose, std::move(assetPurpose));
}

const std::optional<QString> &VXArtboard::sizePresetID() const
{
    m_registrar.access("sizePresetID");
    return m_sizePresetID;
}

void VXArtboard::setSizePresetID(std::optional<QString> sizePresetID)
{
    // Keep the purpose the old preset implied, so replacing the preset does not lose it.
    if (sizePresetID != m_sizePresetID && !m_assetPurpose) {
        if (const auto implied = AssetPurpose::inferred(m_sizePresetID))
            setAssetPurpose(implied->rawValue());
    }
    assignObserved(m_registrar, "sizePresetID", m_sizePresetID, std::move(sizePresetID));
}

Float3 VXArtboard::position() const
{
    m_registrar.access("position");
    return m_position;
}

void VXArtboard::setPosition(Float3 position)
{
    if (!isFinite(position))
        return;
    assignObserved(m_registrar, "position", m_position, position);
}

Float2 VXArtboard::size() const
{
    m_registrar.access("size");
    return m_size;
}

void VXArtboard::setSize(Float2 size)
{
    if (!isFinite(size))
        return;
    assignObserved(m_registrar, "size", m_size, size);
}

const VXArtboardBackgroundStyle &VXArtboard::backgroundStyle() const
{
    m_registrar.access("backgroundStyle");
    return m_backgroundStyle;
}

void VXArtboard::setBackgroundStyle(VXArtboardBackgroundStyle style)
{
    assignObserved(m_registrar, "backgroundStyle", m_backgroundStyle, std::move(style));
}

const std::optional<VXShadowStyle> &VXArtboard::shadowStyle() const
{
    m_registrar.access("shadowStyle");
    return m_shadowStyle;
}

void VXArtboard::setShadowStyle(std::optional<VXShadowStyle> style)
{
    if (!isFinite(style))
        return;
    assignObserved(m_registrar, "shadowStyle", m_shadowStyle, style);
}

const std::optional<DynamicBackgroundRecipe> &VXArtboard::dynamicBackground() const
{
    m_registrar.access("dynamicBackground");
    return m_dynamicBackground;
}

void VXArtboard::setDynamicBackground(std::optional<DynamicBackgroundRecipe> recipe)
{
    if (!isFinite(recipe))
        return;
    assignObserved(m_registrar, "dynamicBackground", m_dynamicBackground, std::move(recipe));
}

const std::vector<std::shared_ptr<VXModelInstance>> &VXArtboard::models() const
{
    m_registrar.access("models");
    return m_models;
}

void VXArtboard::setModels(std::vector<std::shared_ptr<VXModelInstance>> models)
{
    assignObserved(m_registrar, "models", m_models, std::move(models), sameDevices);
}

const std::vector<VXImageBlock> &VXArtboard::imageBlocks() const
{
    m_registrar.access("imageBlocks");
    return m_imageBlocks;
}

void VXArtboard::setImageBlocks(std::vector<VXImageBlock> blocks)
{
    if (!allFinite(blocks))
        return;
    assignObserved(m_registrar, "imageBlocks", m_imageBlocks, std::move(blocks));
}

VXCameraProjection VXArtboard::cameraProjection() const
{
    m_registrar.access("cameraProjection");
    return m_cameraProjection;
}

void VXArtboard::setCameraProjection(VXCameraProjection projection)
{
    assignObserved(m_registrar, "cameraProjection", m_cameraProjection, projection);
}

float VXArtboard::perspectiveFOVDeg() const
{
    m_registrar.access("perspectiveFOVDeg");
    return m_perspectiveFOVDeg;
}

void VXArtboard::setPerspectiveFOVDeg(float degrees)
{
    if (!std::isfinite(degrees))
        return;
    assignObserved(m_registrar, "perspectiveFOVDeg", m_perspectiveFOVDeg, degrees);
}

float VXArtboard::orthoHeight() const
{
    m_registrar.access("orthoHeight");
    return m_orthoHeight;
}

void VXArtboard::setOrthoHeight(float height)
{
    if (!std::isfinite(height))
        return;
    assignObserved(m_registrar, "orthoHeight", m_orthoHeight, height);
}

const std::vector<VXTextBlock> &VXArtboard::baseTextBlocks() const
{
    m_registrar.access("_baseTextBlocks");
    return m_baseTextBlocks;
}

void VXArtboard::setBaseTextBlocks(std::vector<VXTextBlock> blocks)
{
    if (!allFinite(blocks))
        return;
    assignObserved(m_registrar, "_baseTextBlocks", m_baseTextBlocks, std::move(blocks));
}

const std::vector<VXTextBlock> &VXArtboard::textBlocks() const
{
    if (variation())
        return langPayload().textBlocks;
    return baseTextBlocks();
}

void VXArtboard::setTextBlocks(std::vector<VXTextBlock> blocks)
{
    if (!allFinite(blocks))
        return;
    if (isVariant())
        m_registrar.withMutation("langPayload", [&] { m_langPayload.textBlocks = std::move(blocks); });
    else
        setBaseTextBlocks(std::move(blocks));
}

void VXArtboard::setTextBlocks(std::vector<VXTextBlock> blocks, std::optional<QString> languageCode)
{
    const auto ownCode = this->languageCode();
    const bool fits = !languageCode || languageCode == ownCode || (*languageCode == QLatin1String("base") && !ownCode);
    if (!fits)
        return;
    setTextBlocks(std::move(blocks));
    normalizeTextBlockOrder();
}

std::optional<QString> VXArtboard::languageCode() const
{
    const auto &v = variation();
    if (v && v->kind == VXVariationKind::language)
        return v->code;
    return std::nullopt;
}

QString VXArtboard::displayName() const
{
    const QString trimmed = name().trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Artboard") : trimmed;
}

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
    setSize(Float2 { sceneUnitsFromPixels(width), sceneUnitsFromPixels(height) });
    if (!m_sizePresetID)
        return;
    const auto &presets = ArtboardSizePreset::all();
    const bool keepsPreset = std::any_of(presets.begin(), presets.end(),
        [&](const ArtboardSizePreset &p) { return p.id == *m_sizePresetID && p.width == width && p.height == height; });
    if (!keepsPreset)
        setSizePresetID(std::nullopt);
}

void VXArtboard::appendTextBlock(VXTextBlock block)
{
    if (!isFinite(block))
        return;
    const auto &current = textBlocks();
    block.index = qint64(current.size());
    if (block.role == QLatin1String("Text") || containsRoleIgnoringCase(loweredRoles(current), block.role))
        block.role = nextTextBlockRole();
    const QUuid blockID = block.id;
    if (isVariant()) {
        m_registrar.withMutation("langPayload", [&] { m_langPayload.textBlocks.push_back(std::move(block)); });
    } else {
        m_registrar.withMutation("_baseTextBlocks", [&] { m_baseTextBlocks.push_back(std::move(block)); });
        m_sourceTextChangeSubject.send(blockID);
    }
}

void VXArtboard::appendImageBlock(VXImageBlock block)
{
    if (!isFinite(block))
        return;
    block.index = qint64(m_imageBlocks.size());
    if (block.role == QLatin1String("Image") || containsRoleIgnoringCase(loweredRoles(m_imageBlocks), block.role))
        block.role = nextImageBlockRole();
    m_registrar.withMutation("imageBlocks", [&] { m_imageBlocks.push_back(std::move(block)); });
}

void VXArtboard::removeImageBlock(QUuid blockID)
{
    const auto it = std::find_if(
        m_imageBlocks.begin(), m_imageBlocks.end(), [&](const VXImageBlock &b) { return b.id == blockID; });
    if (it == m_imageBlocks.end())
        return;
    m_registrar.withMutation("imageBlocks", [&] { m_imageBlocks.erase(it); });
    normalizeImageBlockOrder();
}

namespace {
template <typename Block> auto findBlock(std::vector<Block> &blocks, const QUuid &id)
{
    return std::find_if(blocks.begin(), blocks.end(), [&](const Block &b) { return b.id == id; });
}
} // namespace

void VXArtboard::setString(QString string, QUuid blockID)
{
    auto blocks = textBlocks();
    const auto it = findBlock(blocks, blockID);
    if (it == blocks.end())
        return;
    const QString oldSource = it->translationSource();
    it->string = std::move(string);
    setTextBlocks(std::move(blocks));
    const auto &stored = textBlocks();
    const auto after = std::find_if(stored.begin(), stored.end(), [&](const auto &b) { return b.id == blockID; });
    if (after != stored.end() && after->translationSource() != oldSource)
        m_sourceTextChangeSubject.send(blockID);
}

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

void VXArtboard::setImageBlockValue(double value, double VXImageBlock::*property, QUuid blockID)
{
    const auto it = findBlock(m_imageBlocks, blockID);
    if (it == m_imageBlocks.end() || !property || !std::isfinite(value))
        return;
    if (property == &VXImageBlock::xPct || property == &VXImageBlock::yPct)
        value = std::clamp(value, -100.0, 200.0);
    else if (property == &VXImageBlock::scalePct)
        value = std::clamp(value, 0.1, 200.0);
    else if (property == &VXImageBlock::opacity)
        value = std::clamp(value, 0.0, 100.0);
    else if (property == &VXImageBlock::rotationDeg)
        value = std::clamp(value, 0.0, 360.0);
    m_registrar.withMutation("imageBlocks", [&] { (*it).*property = value; });
}

void VXArtboard::updateImageBlockRef(QUuid blockID, ImageRef ref)
{
    m_registrar.access("imageBlocks");
    const auto it = findBlock(m_imageBlocks, blockID);
    if (it == m_imageBlocks.end())
        return;
    m_registrar.withMutation("imageBlocks", [&] { it->ref = std::move(ref); });
}

void VXArtboard::updateImageBlockRole(QUuid blockID, QString role)
{
    m_registrar.access("imageBlocks");
    const auto it = findBlock(m_imageBlocks, blockID);
    if (it == m_imageBlocks.end())
        return;
    m_registrar.withMutation("imageBlocks", [&] { it->role = std::move(role); });
}

QString VXArtboard::nextTextBlockRole() const
{
    return firstFreeNumberedRole(textBlocks(), QStringLiteral("Text"));
}

QString VXArtboard::nextImageBlockRole() const
{
    return firstFreeNumberedRole(imageBlocks(), QStringLiteral("Image"));
}

QString VXArtboard::nextShapeRole(VXShapeKind kind) const
{
    const QString word = kind == VXShapeKind::rectangle ? QStringLiteral("Rectangle") : QStringLiteral("Ellipse");
    const QStringList roles = loweredRoles(imageBlocks());
    for (qint64 n = 1;; ++n) {
        const QString candidate = word + QLatin1Char(' ') + QString::number(n);
        if (!containsRoleIgnoringCase(roles, candidate))
            return candidate;
    }
}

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

void VXArtboard::normalizeTextBlockOrder()
{
    auto sorted = textBlocks();
    std::stable_sort(
        sorted.begin(), sorted.end(), [](const VXTextBlock &a, const VXTextBlock &b) { return a.index < b.index; });
    for (size_t rank = 0; rank < sorted.size(); ++rank) {
        auto current = textBlocks();
        const auto it = findBlock(current, sorted[rank].id);
        if (it == current.end())
            continue;
        it->index = qint64(rank);
        setTextBlocks(std::move(current));
    }
}

void VXArtboard::normalizeImageBlockOrder()
{
    auto sorted = imageBlocks();
    std::stable_sort(
        sorted.begin(), sorted.end(), [](const VXImageBlock &a, const VXImageBlock &b) { return a.index < b.index; });
    for (size_t rank = 0; rank < sorted.size(); ++rank) {
        const auto it = findBlock(m_imageBlocks, sorted[rank].id);
        if (it == m_imageBlocks.end())
            continue;
        m_registrar.withMutation("imageBlocks", [&] { it->index = qint64(rank); });
    }
}

void VXArtboard::setLinkFlag(bool LangPayload::*flag, bool linked)
{
    if (!isVariant())
        return;
    m_registrar.withMutation("langPayload", [&] { m_langPayload.*flag = linked; });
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
