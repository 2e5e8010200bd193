/*
 * Turns artboards into folder and file names and writes their images as PNG files without keeping
 * any state between calls. For a run, `createPresetSubfolders` makes the folders that
 * `presetSubfolder` names, `fileName` builds a cleaned and shortened name, `uniqueFileName` steers
 * it away from names in use, and `writeImage` encodes and writes. The exporter does not remember
 * names it has given out, so the caller passes those not yet on disk as `taken`. Folder and PNG
 * failures raised here leave as `ExportFileError`, told apart by domain and code.
 */
#include "render/export/VXRenderExporter.h"

#include "model/catalogs/ASCScreenshotDisplayTypeName.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"
#include "platform/ExclusiveFile.h"
#include "platform/gui/ASCOpaquePNG.h"
#include "platform/png/PngWriter.h"
#include "render/RenderLogging.h"
#include "render/export/RenderSessionGate.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace {

const QString pngDomain = QStringLiteral("VXPNGExporter");
const QString folderDomain = QStringLiteral("VXRenderExporter");

// Room left for ".png" and a collision suffix up to "_999".
constexpr int fileNameBudget = std::min(VXRenderExporter::maxFileNameUnits, VXRenderExporter::maxFileNameBytes) - 4 - 4;

// Characters that would reorder or hide the rest of a name where it is shown.
bool isBidiControl(char16_t c)
{
    // Unicode classes these as format characters, not controls, so the category test in
    // `replacingControlCharacters` would miss them.
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Both unsuccessful outcomes end in the same throw, code 21; a taken name differs for the
// maintainer only by its log line.
void writeData(const QByteArray &data, const QString &path)
{
    switch (ExclusiveFile::write(data, path)) {
    case ExclusiveFile::Outcome::written:
        return;
    case ExclusiveFile::Outcome::nameTaken:
        qCCritical(lcRenderExporter).noquote()
            << QStringLiteral(" Not writing %1: the name is taken").arg(QFileInfo(path).fileName());
        break;
    case ExclusiveFile::Outcome::failed:
        break;
    }
    throw ExportFileError(pngDomain, 21, QStringLiteral("Failed to write PNG"));
}

} // namespace

// The base class is initialised first, so it copies the text before `description` is moved into
// the member.
ExportFileError::ExportFileError(QString domain, int code, QString description)
    : std::runtime_error(description.toStdString())
    , m_domain(std::move(domain))
    , m_code(code)
    , m_description(std::move(description))
{
}

QString VXRenderExporter::replacingReservedCharacters(const QString &text)
{
    static const QString reserved = QStringLiteral(":/\\?%*|\"<>");
    QString result = replacingControlCharacters(text);
    for (QChar &c : result)
        if (reserved.contains(c))
            c = QLatin1Char('_');
    return result;
}

QString VXRenderExporter::replacingControlCharacters(const QString &text)
{
    // Works one UTF-16 unit at a time and swaps one for one, so the length stays the same. Halves
    // of a surrogate pair have their own category and pass through unharmed.
    QString result = text;
    for (QChar &c : result)
        if (c.category() == QChar::Other_Control || isBidiControl(c.unicode()))
            c = QLatin1Char('_');
    return result;
}

// The purpose is asked first and wins over the preset. A screenshot purpose, or none, falls
// through to the preset's display type; with no preset, or an unknown one, the result is none.
std::optional<QString> VXRenderExporter::presetSubfolder(const VXArtboard &artboard) const
{
    const auto purpose = AssetPurpose::effective(artboard.sizePresetID(), artboard.assetPurpose());
    if (purpose) {
        switch (purpose->value()) {
        case AssetPurpose::header:
            // The slash is meant: these are two folder levels, which `mkpath` creates together.
            // The display type name below goes through the replacement instead, so it stays one
            // level.
            return QStringLiteral("App Store Creative Assets/Header");
        case AssetPurpose::searchResults:
            return QStringLiteral("App Store Creative Assets/Search Results");
        case AssetPurpose::universal:
            return QStringLiteral("App Store Creative Assets/Universal");
        case AssetPurpose::screenshot:
            break;
        }
    }
    const auto &presetID = artboard.sizePresetID();
    if (!presetID)
        return std::nullopt;
    for (const ArtboardSizePreset &preset : ArtboardSizePreset::all()) {
        if (preset.id == *presetID)
            return replacingReservedCharacters(ascScreenshotDisplayTypeName(preset));
    }
    qCCritical(lcRenderExporter).noquote()
        << QStringLiteral(" Size preset '%1' not found, placing in root folder").arg(*presetID);
    return std::nullopt;
}

void VXRenderExporter::createPresetSubfolders(
    const QString &destination, const QList<std::shared_ptr<VXArtboard>> &artboards) const
{
    QDir root(destination);
    if (!QFileInfo::exists(destination) && !QDir().mkpath(destination))
        throw ExportFileError(
            folderDomain, 1, QStringLiteral("Could not create the folder \u201c%1\u201d.").arg(destination));

    // Many artboards share a preset, so the set has each folder checked and made once. Null
    // artboards are skipped.
    QSet<QString> subfolders;
    for (const auto &artboard : artboards)
        if (artboard)
            if (auto folder = presetSubfolder(*artboard))
                subfolders.insert(*folder);

    for (const QString &folder : std::as_const(subfolders)) {
        const QString path = root.filePath(folder);
        if (QFileInfo::exists(path))
            continue;
        // The first failure ends the loop; folders made before it stay on disk.
        if (!QDir().mkpath(path))
            throw ExportFileError(
                folderDomain, 1, QStringLiteral("Could not create the folder \u201c%1\u201d.").arg(path));
        qCInfo(lcRenderExporter).noquote() << QStringLiteral(" Created preset subfolder: %1").arg(folder);
    }
}

// Joins the parts with "-", so prefix "Shop", language variant "de", index 2 and name "Home" give
// "Shop-de-2-Home.png". A variant's own code wins over `languageCode`; with neither, the part is
// "base".
QString VXRenderExporter::fileName(
    const VXArtboard &artboard, const QString &prefix, const std::optional<QString> &languageCode) const
{
    // Every part that can come from a document or a caller goes through the same
    // replacement, so no part can name another folder.
    QStringList parts;
    if (!prefix.isEmpty())
        parts << replacingReservedCharacters(prefix);
    const auto &variation = artboard.variation();
    if (variation && variation->kind == VXVariationKind::language)
        parts << replacingReservedCharacters(variation->code);
    else if (languageCode)
        parts << replacingReservedCharacters(*languageCode);
    else
        parts << QStringLiteral("base");
    if (const auto &index = artboard.sequenceIndex())
        parts << QString::number(*index);
    parts << replacingReservedCharacters(artboard.displayName());
    return truncatedPNGName(parts.join(QLatin1Char('-')));
}

QString VXRenderExporter::truncatedPNGName(const QString &baseName)
{
    // The budget is 255 - 4 - 4 = 247, so the name with ".png" takes at most 251 and "_999" still
    // fits within 255.
    return truncatedToBudget(baseName, fileNameBudget) + QStringLiteral(".png");
}

QString VXRenderExporter::truncatedToBudget(const QString &text, int budget)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int units = 0;
    int bytes = 0;
    int kept = 0;
    while (finder.toNextBoundary() != -1) {
        const int end = int(finder.position());
        const QString character = text.mid(kept, end - kept);
        // Costs are measured on the decomposed form, but `kept` indexes the original text, which
        // is returned undecomposed. With budget 4, "abcé" becomes "abc": "é" counts as two units,
        // and 3 + 2 exceeds 4.
        const int unitCost = int(character.normalized(QString::NormalizationForm_D).size());
        const int byteCost = int(character.toUtf8().size());
        // Stops at the first character that does not fit, even if a later one would, so the result
        // is always a start of the text.
        if (units + unitCost > budget || bytes + byteCost > budget)
            break;
        units += unitCost;
        bytes += byteCost;
        kept = end;
    }
    return text.left(kept);
}

QString VXRenderExporter::uniqueFileName(
    const QString &fileName, const QString &folder, const QSet<QString> &taken) const
{
    // Any entry is a taken name, a link whose target is missing included: a write there
    // would go through the link.
    const QDir dir(folder);
    const auto isTaken = [&](const QString &name) {
        // `taken` is compared by full path, so its entries must be formed as `dir.filePath` forms
        // them.
        return taken.contains(dir.filePath(name)) || ExclusiveFile::isNameTaken(dir.filePath(name));
    };
    if (!isTaken(fileName))
        return fileName;
    // Relies on the name ending in ".png", as `fileName` makes it. Numbering starts at 2: "a.png",
    // then "a_2.png".
    const QString stem = fileName.left(fileName.size() - 4);
    for (int n = 2; n <= 999; ++n) {
        const QString candidate = stem + QLatin1Char('_') + QString::number(n) + QStringLiteral(".png");
        if (!isTaken(candidate)) {
            qCInfo(lcRenderExporter).noquote()
                << QStringLiteral(" Filename collision resolved: %1 \u2192 %2").arg(fileName, candidate);
            return candidate;
        }
    }
    // The write then fails rather than replace a file the export did not make.
    qCCritical(lcRenderExporter).noquote()
        << QStringLiteral(" Could not generate unique filename for %1 - using original").arg(fileName);
    return fileName;
}

void VXRenderExporter::writeImage(const QImage &image, const QString &path, bool flattenAlpha) const
{
    if (!flattenAlpha) {
        writePNG(image, path);
        return;
    }
    // The flattened path gets its bytes from `ASCOpaquePNG` rather than `PngWriter`; a failure
    // thrown there passes through unchanged.
    writeData(ASCOpaquePNG::prepare(image), path);
}

void VXRenderExporter::writePNG(const QImage &image, const QString &path) const
{
    // Encoding finishes in memory before the path is touched, so an encoding error leaves no file
    // behind.
    auto encoded = PngWriter::encode(image);
    if (const auto *error = std::get_if<PngWriteError>(&encoded)) {
        if (*error == PngWriteError::encoderUnavailable)
            throw ExportFileError(pngDomain, 20, QStringLiteral("Failed to create PNG destination"));
        throw ExportFileError(pngDomain, 21, QStringLiteral("Failed to write PNG"));
    }
    writeData(std::get<QByteArray>(encoded), path);
}

RenderSessionGate &VXRenderExporter::sessionGate()
{
    return RenderSessionGate::shared();
}
