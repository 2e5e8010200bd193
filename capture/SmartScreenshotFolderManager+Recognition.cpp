/*
 * Turns folder names, file names and pixel sizes into the language, device key, screen role and
 * sort order that a folder import is planned with. Text is composed and reduced to plain
 * lower-case words first, and the language tables are then searched for those words.
 * inferLanguageCode() chains the lookups from the most exact to the vaguest, and
 * isLanguageFolderName() runs the same lookups as a yes/no test. Apart from function-local
 * constant tables nothing is kept between calls; the results depend on the arguments and, for some
 * methods, on what is on disk.
 */
#include "capture/ScreenshotFolderEntries.h"
#include "capture/SmartScreenshotFolderManager.h"
#include "model/catalogs/SupportedImageExtensions.h"
#include "model/core/LanguageRegistry.h"
#include "platform/TextOrder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace {

// File names arrive decomposed from some file systems; the tables are composed.
QString composedFolderText(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C);
}

// Combining marks count as part of a word. Without them a name such as "हिन्दी" would be cut at
// its vowel signs and never equal the entry in the language table.
bool isFolderNameAlphanumeric(uint scalar)
{
    const auto category = QChar::category(scalar);
    return QChar::isLetterOrNumber(scalar) || category == QChar::Mark_NonSpacing
        || category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing;
}

// Lower-cases, optionally drops numbers, turns everything that is no letter, mark or
// number into single spaces and trims.
QString simplifiedFolderName(const QString &name, bool dropNumbers)
{
    const QString lower = composedFolderText(name).toLower();
    QString out;
    out.reserve(lower.size());
    // Works on whole code points, so a character outside the basic plane is classified once and
    // not as two surrogate halves.
    for (const uint scalar : lower.toUcs4()) {
        // A dropped number leaves no space behind: "iPhone 16 Pro" becomes "iphone pro", but
        // "iPhone16Pro" becomes "iphonepro". With numbers kept, the first gives "iphone 16 pro".
        if (dropNumbers && QChar::isNumber(scalar))
            continue;
        const char32_t character = scalar;
        if (isFolderNameAlphanumeric(scalar))
            out += QString::fromUcs4(&character, 1);
        else
            out += QLatin1Char(' ');
    }
    return out.simplified();
}

const QRegularExpression &coverWordPattern()
{
    // Only letters next to the word block a match, so "cover_1" and "01cover" match while
    // "discover" and "recovery" do not. A plain \b would reject both of the first two, as digits
    // and underscores are word characters to it.
    static const QRegularExpression pattern(
        QStringLiteral("(?<![a-z])cover(?![a-z])"), QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression &innerWordPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("(?<![a-z])inner(?![a-z])"), QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QString withoutLastExtension(const QString &name)
{
    // A dot in first place is no extension, so ".png" stays whole; "shot.1.png" becomes "shot.1".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

// Compares whole words, not parts of words. The words must come from nameWords(), which
// lower-cases and composes them; the wanted words are composed here so that accented entries
// compare equal.
bool hasAllFolderWords(const QStringList &words, std::initializer_list<const char *> wanted)
{
    return std::all_of(wanted.begin(), wanted.end(),
        [&](const char *word) { return words.contains(composedFolderText(QString::fromUtf8(word))); });
}

bool hasAnyFolderWord(const QStringList &words, std::initializer_list<const char *> wanted)
{
    return std::any_of(wanted.begin(), wanted.end(),
        [&](const char *word) { return words.contains(composedFolderText(QString::fromUtf8(word))); });
}

// A run of number characters as a decimal value; none for other digits or overflow.
std::optional<qint64> folderDecimalValue(const QList<uint> &run)
{
    // No digits is not the same as zero: the caller falls back to another run of digits when it
    // gets none.
    if (run.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const uint digit : run) {
        if (digit < uint('0') || digit > uint('9'))
            return std::nullopt;
        const int d = int(digit - uint('0'));
        // Tested before multiplying, since signed overflow is undefined. The division rounds down,
        // which still lets the largest qint64 through and stops the value after it.
        if (value > (std::numeric_limits<qint64>::max() - d) / 10)
            return std::nullopt;
        value = value * 10 + d;
    }
    return value;
}

// Reads the number that orders a screenshot: the digits at the end of the name, else those at its
// start. "IMG_0012.png" gives 12, "2 home.png" gives 2 and "home.png" gives none.
std::optional<qint64> screenshotFileNumber(const QUrl &file)
{
    QString key = withoutLastExtension(composedFolderText(QFileInfo(file.path()).fileName()));
    static const QRegularExpression roles(
        QStringLiteral("(?<![a-z])(cover|inner)(?![a-z])"), QRegularExpression::CaseInsensitiveOption);
    // The role word goes before the ends are trimmed. "home-2-cover.png" becomes "home-2-" and
    // then "home-2", so the 2 is at the end and the cover shot sorts with the same number as its
    // inner partner.
    key.remove(roles);
    QList<uint> scalars = key.toUcs4();
    while (!scalars.isEmpty() && !isFolderNameAlphanumeric(scalars.front()))
        scalars.removeFirst();
    while (!scalars.isEmpty() && !isFolderNameAlphanumeric(scalars.back()))
        scalars.removeLast();
    qsizetype end = scalars.size();
    // isNumber() also accepts characters such as "²", which folderDecimalValue() refuses; "3
    // m².png" therefore falls through to its leading 3.
    while (end > 0 && QChar::isNumber(scalars[end - 1]))
        --end;
    if (const auto trailing = folderDecimalValue(scalars.mid(end)))
        return trailing;
    qsizetype start = 0;
    while (start < scalars.size() && QChar::isNumber(scalars[start]))
        ++start;
    return folderDecimalValue(scalars.mid(0, start));
}

// The file browser's order: case-insensitive, digit runs by value.
int folderBrowserCompare(const QString &first, const QString &second)
{
    return TextOrder::localizedStandardCompare(composedFolderText(first), composedFolderText(second));
}

QList<QFileInfo> listFolderEntries(const QString &folder)
{
    return screenshotFolderEntries(folder);
}

bool isImageEntry(const QFileInfo &entry)
{
    return !entry.isDir() && supportedImageExtensions().contains(entry.suffix().toLower());
}

} // namespace

// Numbers are dropped, so "iPhone 15" and "iPhone 16" give the same single word. Device matching
// relies on this to accept another model of a line.
QStringList SmartScreenshotFolderManager::nameWords(const QString &name)
{
    return simplifiedFolderName(name, true).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString SmartScreenshotFolderManager::normalizedDeviceName(const QString &name)
{
    return simplifiedFolderName(name, false);
}

// Has to be asked before languageFamily(): "British English" also contains "english", and the
// family alone would lose the region.
std::optional<QString> SmartScreenshotFolderManager::regionalLanguageCode(const QStringList &words)
{
    if (hasAllFolderWords(words, { "british", "english" }) || hasAllFolderWords(words, { "uk", "english" }))
        return QStringLiteral("en-GB");
    if (hasAllFolderWords(words, { "us", "english" }) || hasAllFolderWords(words, { "american", "english" }))
        return QStringLiteral("en-US");
    if (hasAllFolderWords(words, { "canadian", "french" }) || hasAllFolderWords(words, { "francais", "canadien" }))
        return QStringLiteral("fr-CA");
    if (hasAllFolderWords(words, { "mexican", "spanish" }) || hasAllFolderWords(words, { "espanol", "mexico" }))
        return QStringLiteral("es-MX");
    if (hasAllFolderWords(words, { "brazilian", "portuguese" }) || hasAnyFolderWord(words, { "brasil" }))
        return QStringLiteral("pt-BR");
    if (hasAllFolderWords(words, { "portugal", "portuguese" }))
        return QStringLiteral("pt-PT");
    if (hasAnyFolderWord(words, { "simplified", "简体", "jiantizhongwen", "zhhans" }))
        return QStringLiteral("zh-Hans");
    if (hasAnyFolderWord(words, { "traditional", "繁體", "fantizhongwen", "zhhant" }))
        return QStringLiteral("zh-Hant");
    return std::nullopt;
}

// One word of a row is enough, whatever else the name holds, so "Screens Deutsch" gives "de". The
// result is a bare family; the region is settled by projectLanguageCode() or
// defaultRegionalCode().
std::optional<QString> SmartScreenshotFolderManager::languageFamily(const QStringList &words)
{
    struct Row {
        std::initializer_list<const char *> words;
        const char *family;
    };
    static const Row rows[] = {
        { { "english", "anglais", "inglés", "ingles" }, "en" },
        { { "french", "francais", "français" }, "fr" },
        { { "german", "deutsch" }, "de" },
        { { "spanish", "espanol", "español" }, "es" },
        { { "portuguese", "portugues", "português" }, "pt" },
        { { "italian", "italiano" }, "it" },
        { { "japanese", "日本語", "nihongo" }, "ja" },
        { { "korean", "한국어", "hangugo" }, "ko" },
        { { "russian", "русский", "russkiy" }, "ru" },
        { { "arabic", "العربية", "arabi" }, "ar" },
        { { "hebrew", "עברית", "ivrit" }, "he" },
        { { "hindi", "हिन्दी" }, "hi" },
        { { "turkish", "türkçe", "turkce" }, "tr" },
        { { "czech", "čeština", "cestina" }, "cs" },
        { { "greek", "ελληνικά" }, "el" },
        { { "hungarian", "magyar" }, "hu" },
        { { "romanian", "română", "romana" }, "ro" },
        { { "slovak", "slovenčina", "slovencina" }, "sk" },
        { { "ukrainian", "українська" }, "uk" },
        { { "croatian", "hrvatski" }, "hr" },
        { { "malay", "bahasa", "melayu" }, "ms" },
        { { "indonesian", "bahasa", "indonesia" }, "id" },
        { { "vietnamese", "tiếng", "việt" }, "vi" },
        { { "thai", "ไทย" }, "th" },
        { { "swedish", "svenska" }, "sv" },
        { { "danish", "dansk" }, "da" },
        { { "finnish", "suomi" }, "fi" },
        { { "norwegian", "norsk" }, "no" },
        { { "dutch", "nederlands" }, "nl" },
        { { "polish", "polski" }, "pl" },
        { { "catalan", "català", "catala" }, "ca" },
        { { "chinese", "中文", "zhongwen" }, "zh" },
    };
    for (const Row &row : rows) {
        if (hasAnyFolderWord(words, row.words))
            return QString::fromLatin1(row.family);
    }
    return std::nullopt;
}

std::optional<QString> SmartScreenshotFolderManager::projectLanguageCode(
    const QString &family, const std::vector<ArtboardSnapshot> &artboards, const std::optional<QString> &fallback)
{
    const QString wanted = LanguageRegistry::familyCode(family);
    QStringList found;
    for (const auto &artboard : artboards) {
        if (!artboard.languageCode || LanguageRegistry::familyCode(*artboard.languageCode) != wanted)
            continue;
        if (const auto locale = LanguageRegistry::appStoreLocale(*artboard.languageCode))
            found.append(*locale);
    }
    // The smallest code is taken so that the order of the artboards has no influence: with en-US
    // and en-GB both present, "en-GB" is returned.
    if (!found.isEmpty())
        return *std::min_element(found.begin(), found.end());
    // The fallback counts only within the wanted family. Otherwise a French folder in a project
    // with an English base would be filed as English.
    if (fallback && LanguageRegistry::familyCode(*fallback) == wanted)
        return LanguageRegistry::appStoreLocale(*fallback);
    return std::nullopt;
}

QString SmartScreenshotFolderManager::defaultRegionalCode(const QString &family)
{
    static const QHash<QString, QString> regions {
        { QStringLiteral("en"), QStringLiteral("en-US") },
        { QStringLiteral("fr"), QStringLiteral("fr-FR") },
        { QStringLiteral("de"), QStringLiteral("de-DE") },
        { QStringLiteral("es"), QStringLiteral("es-ES") },
        { QStringLiteral("pt"), QStringLiteral("pt-PT") },
        { QStringLiteral("nl"), QStringLiteral("nl-NL") },
        { QStringLiteral("ar"), QStringLiteral("ar-SA") },
        { QStringLiteral("zh"), QStringLiteral("zh-Hans") },
    };
    const QString lower = family.toLower();
    // A family without an entry is its own code, so "ja" comes back as "ja".
    return regions.value(lower, lower);
}

// A name that is itself a locale comes back without a note; any other carries one saying what was
// inferred. "English" has no region, so it becomes the project's own English locale if there is
// one, else "en-US". A name nothing recognises is returned unchanged as the code.
SmartScreenshotFolderManager::InferredLanguage SmartScreenshotFolderManager::inferLanguageCode(
    const QString &folderName, const std::vector<ArtboardSnapshot> &artboards, const std::optional<QString> &fallback)
{
    if (const auto locale = LanguageRegistry::appStoreLocale(folderName))
        return { *locale, std::nullopt };
    const auto noted = [&](const QString &code) {
        return InferredLanguage { code, QStringLiteral("inferred '") + folderName + QStringLiteral("' → ") + code };
    };
    const QStringList words = nameWords(folderName);
    if (const auto regional = regionalLanguageCode(words))
        return noted(*regional);
    if (const auto family = languageFamily(words))
        return noted(projectLanguageCode(*family, artboards, fallback).value_or(defaultRegionalCode(*family)));
    return { folderName, QStringLiteral("inferred '") + folderName + QStringLiteral("' → unknown") };
}

// Has to accept the names inferLanguageCode() can resolve, so a lookup added there belongs here
// too.
bool SmartScreenshotFolderManager::isLanguageFolderName(const QString &name)
{
    if (LanguageRegistry::appStoreLocale(name))
        return true;
    const QStringList words = nameWords(name);
    return regionalLanguageCode(words) || languageFamily(words);
}

// Reads a language folder as one of two layouts. Images lying directly in it win and its
// subfolders are then ignored; otherwise each subfolder with images becomes a device entry. It
// looks one level down and no further, and subfolders without images are left out.
SmartScreenshotFolderManager::FolderContents SmartScreenshotFolderManager::folderContents(const QString &folder)
{
    QList<QUrl> images;
    QList<QFileInfo> directories;
    for (const QFileInfo &entry : listFolderEntries(folder)) {
        if (entry.isDir())
            directories.append(entry);
        else if (isImageEntry(entry))
            images.append(QUrl::fromLocalFile(entry.absoluteFilePath()));
    }
    FolderContents contents;
    // images is set only when there is something in it, as the caller tells the two layouts apart
    // by whether it has a value.
    if (!images.isEmpty()) {
        contents.images = std::move(images);
        return contents;
    }
    for (const QFileInfo &directory : directories) {
        QList<QUrl> inside;
        for (const QFileInfo &entry : listFolderEntries(directory.absoluteFilePath())) {
            if (isImageEntry(entry))
                inside.append(QUrl::fromLocalFile(entry.absoluteFilePath()));
        }
        if (!inside.isEmpty())
            contents.deviceFolders[normalizedDeviceName(directory.fileName())] = std::move(inside);
    }
    return contents;
}

// Numbered files come first, by value, so "shot 2" precedes "shot 10" and "home" follows both.
// Names decide between equal numbers and between files without any. Used as a sort predicate, so
// it must stay a strict ordering.
bool SmartScreenshotFolderManager::screenshotFileOrder(const QUrl &first, const QUrl &second)
{
    const auto a = screenshotFileNumber(first);
    const auto b = screenshotFileNumber(second);
    if (a && b && *a != *b)
        return *a < *b;
    if (a && !b)
        return true;
    if (!a && b)
        return false;
    return folderBrowserCompare(QFileInfo(first.path()).fileName(), QFileInfo(second.path()).fileName()) < 0;
}

// Artboards with a sequence index come before those without. Two equal indices are a tie, and a
// stable sort keeps them in document order.
bool SmartScreenshotFolderManager::artboardOrder(const ArtboardSnapshot &first, const ArtboardSnapshot &second)
{
    if (first.sequenceIndex && second.sequenceIndex)
        return *first.sequenceIndex < *second.sequenceIndex;
    if (first.sequenceIndex || second.sequenceIndex)
        return first.sequenceIndex.has_value();
    return folderBrowserCompare(first.baseName, second.baseName) < 0;
}

std::optional<VXScreenRole> SmartScreenshotFolderManager::duoScreenKind(const ImagePixelSize &pixelSize)
{
    // Sorting the sides makes orientation irrelevant: 2853 × 2007 and 2007 × 2853 both give
    // primary. A size that is off by one pixel gives none.
    const qint64 small = std::min(pixelSize.width, pixelSize.height);
    const qint64 large = std::max(pixelSize.width, pixelSize.height);
    if (small == 2007 && large == 2853)
        return VXScreenRole::primary;
    if (small == 1398 && large == 2034)
        return VXScreenRole::cover;
    return std::nullopt;
}

// The pixel size outranks the name, and the name outranks the default. A 1398 × 2034 file called
// "inner.png" is therefore a cover image; if the size cannot be read or is not a known one, the
// name decides.
VXScreenRole SmartScreenshotFolderManager::screenRole(const QUrl &file, const std::optional<VXScreenRole> &defaultKind)
{
    if (const auto size = imagePixelSize(file)) {
        if (const auto role = duoScreenKind(*size))
            return *role;
    }
    const QString name = withoutLastExtension(composedFolderText(QFileInfo(file.path()).fileName()));
    if (name.contains(coverWordPattern()))
        return VXScreenRole::cover;
    if (name.contains(innerWordPattern()))
        return VXScreenRole::primary;
    return defaultKind.value_or(VXScreenRole::primary);
}

// Gives none when the folder names no screen, unlike screenRole(), so that the choice stays open
// for each file. The key "iphone duo cover" gives cover.
std::optional<VXScreenRole> SmartScreenshotFolderManager::defaultScreenRole(const QString &deviceKey)
{
    const QString name = withoutLastExtension(deviceKey);
    if (name.contains(coverWordPattern()))
        return VXScreenRole::cover;
    if (name.contains(innerWordPattern()))
        return VXScreenRole::primary;
    return std::nullopt;
}

// A plain file with the right name is passed over. When neither spelling is a directory, the
// linked folder itself is the root.
QString SmartScreenshotFolderManager::screenshotsRoot(const QString &folder)
{
    for (const QString &name : { QStringLiteral("screenshots"), QStringLiteral("Screenshots") }) {
        const QFileInfo candidate(QDir(folder).filePath(name));
        if (candidate.exists() && candidate.isDir())
            return candidate.absoluteFilePath();
    }
    return folder;
}
