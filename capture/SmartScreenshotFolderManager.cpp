/*
 * Fills the device screens of a project with images from a linked folder. A refresh copies the
 * project into plain values, plans on a worker thread which file goes to which model, and then
 * returns to the scheduler to import the files one after another. scan() picks a plan from the
 * folder layout, and assignImages() is where the layouts meet and files are paired with targets. A
 * plan's batches and the run's completed counts share their indices, which is how the closing
 * summary can tell what was really imported.
 */
#include "capture/SmartScreenshotFolderManager.h"

#include "canvas/SecurityScopedBookmark.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/undo/ScreenImageOperations.h"
#include "capture/ScreenshotFolderEntries.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/catalogs/SupportedImageExtensions.h"
#include "model/core/LanguageRegistry.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/devices/VXModelTransforms.h"
#include "platform/Scheduler.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QtConcurrent>
#include <algorithm>

namespace {

// Stable, so items the order treats as equal keep the sequence they came in, and a repeated
// refresh of unchanged input pairs them alike.
template <typename T, typename Less> std::vector<T> sortedFolderItems(std::vector<T> items, Less less)
{
    std::stable_sort(items.begin(), items.end(), less);
    return items;
}

std::vector<SmartScreenshotFolderManager::ArtboardSnapshot> sortedArtboardSnapshots(
    std::vector<SmartScreenshotFolderManager::ArtboardSnapshot> artboards)
{
    return sortedFolderItems(std::move(artboards), &SmartScreenshotFolderManager::artboardOrder);
}

// A code the registry does not know serves as its own key, so its images can still be labelled.
QString appStoreKeyOrCode(const QString &code)
{
    return LanguageRegistry::appStoreLocale(code).value_or(code);
}

// The indices point into the plan's batches, and completed has one count for each. An index past
// the end counts as zero.
int completedInBatches(const SmartScreenshotFolderManager::BatchIndices &batches, const std::vector<int> &completed)
{
    int sum = 0;
    for (const size_t index : batches)
        sum += index < completed.size() ? completed[index] : 0;
    return sum;
}

void appendBatches(
    SmartScreenshotFolderManager::BatchIndices &into, const SmartScreenshotFolderManager::BatchIndices &more)
{
    into.insert(into.end(), more.begin(), more.end());
}

// For outcomes with nothing to import. Without batches the run goes straight to finish(), which
// reports this text whatever the counts are.
SmartScreenshotFolderManager::Plan fixedSummaryPlan(const QString &summary)
{
    return { {}, [summary](const std::vector<int> &) { return summary; } };
}

QString unmatchedDeviceFoldersText(const QStringList &unmatched)
{
    if (unmatched.isEmpty())
        return {};
    // A device may be missing under several languages; the set names it once. Its order is
    // unspecified, so the names are sorted to keep the text stable.
    QStringList distinct = QSet<QString>(unmatched.begin(), unmatched.end()).values();
    std::sort(distinct.begin(), distinct.end());
    return QStringLiteral(" • Unmatched device folders: ") + distinct.join(QStringLiteral(", "));
}

QList<QFileInfo> scannedFolderEntries(const QString &folder)
{
    return screenshotFolderEntries(folder);
}

QList<QUrl> imagesInFolder(const QString &folder)
{
    QList<QUrl> images;
    for (const QFileInfo &entry : scannedFolderEntries(folder)) {
        if (!entry.isDir() && supportedImageExtensions().contains(entry.suffix().toLower()))
            images.append(QUrl::fromLocalFile(entry.absoluteFilePath()));
    }
    return images;
}

} // namespace

// The view model is held weakly and locked again at each use, so this object does not keep a
// closed document alive.
SmartScreenshotFolderManager::SmartScreenshotFolderManager(std::weak_ptr<VXCanvasViewModel> viewModel)
    : m_viewModel(std::move(viewModel))
{
}

// Copies what planning needs into plain values, because the worker thread must not touch the live
// artboards. Artboards with a language variation become variants and those with no variation
// become base artboards; one with another kind of variation is in neither list and so receives no
// images. If the view model is gone the snapshot is empty.
SmartScreenshotFolderManager::ProjectSnapshot SmartScreenshotFolderManager::makeProjectSnapshot() const
{
    const auto viewModel = m_viewModel.lock();
    if (!viewModel)
        return {};
    ProjectSnapshot snapshot;
    const auto makeArtboard = [](const VXArtboard &artboard) {
        ArtboardSnapshot out;
        out.id = artboard.id();
        if (artboard.variation() && artboard.variation()->kind == VXVariationKind::language)
            out.languageCode = artboard.variation()->code;
        out.sequenceIndex = artboard.sequenceIndex();
        out.baseName = artboard.name().trimmed();
        // Gives artboardOrder() a name to compare when an artboard has none.
        if (out.baseName.isEmpty())
            out.baseName = QStringLiteral("Artboard");
        // Closed is a property of the artboard's size preset, not of the model. targets() combines
        // it with dual-screen support.
        out.isClosedDuo
            = artboard.sizePresetID() && AssetPurpose::closedDuoDisplayTypes().contains(*artboard.sizePresetID());
        for (const auto &model : artboard.models()) {
            const QString asset = model->assetName();
            // The display name passes through the same normalising as folder names; the two could
            // not be compared otherwise.
            out.models.push_back({ model->id(), asset, normalizedDeviceName(VXModelTransforms::displayName(asset)),
                asset == QLatin1String("iPhoneDuo") });
        }
        return out;
    };
    for (const auto &artboard : viewModel->artboards()) {
        if (artboard->variation() && artboard->variation()->kind == VXVariationKind::language)
            snapshot.variants.push_back(makeArtboard(*artboard));
    }
    for (const auto &artboard : viewModel->artboards()) {
        if (!artboard->variation())
            snapshot.baseArtboards.push_back(makeArtboard(*artboard));
    }
    // Without a language manager activeLanguage stays empty, and the later choice of artboards
    // moves on to the base language.
    if (const auto &manager = viewModel->languageManager())
        snapshot.activeLanguage = manager->activeLanguage();
    snapshot.baseLanguageCode = viewModel->baseLanguageCode();
    return snapshot;
}

// The result is either none or the path of an existing directory, so callers need not test it
// again.
std::optional<QString> SmartScreenshotFolderManager::resolveFolder(const QByteArray &bookmarkData)
{
    QString path;
    if (const auto resolved = SecurityScopedBookmark::resolve(bookmarkData)) {
        path = resolved->path;
    } else {
        // Links made before bookmarks were versioned hold the folder's path itself.
        const QString raw = QString::fromUtf8(bookmarkData);
        // These bytes may be anything, so text that is not an absolute path or contains a null
        // character is turned down before the file system is asked.
        if (raw.isEmpty() || !QDir::isAbsolutePath(raw) || raw.contains(QChar(0)))
            return std::nullopt;
        // canonicalFilePath() gives an empty string for a path that does not exist; the test below
        // catches that.
        path = QFileInfo(raw).canonicalFilePath();
    }
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return std::nullopt;
    return path;
}

// Runs on the worker thread and works from its arguments alone. Anything more it needs from the
// document has to be added to the snapshot.
SmartScreenshotFolderManager::Plan SmartScreenshotFolderManager::planRefresh(
    const QByteArray &bookmarkData, const ProjectSnapshot &snapshot, const std::optional<QString> &assetName)
{
    // Desktop folders need no security scope, so there is no access to start or stop.
    const auto folder = resolveFolder(bookmarkData);
    if (!folder)
        return fixedSummaryPlan(QStringLiteral("Folder authorization needed"));
    return scan(screenshotsRoot(*folder), snapshot, assetName);
}

// Tells four layouts apart, in this order: language folders, device folders, one folder named
// after a device, and loose images. A single subfolder is enough to make the images beside it
// count for nothing.
SmartScreenshotFolderManager::Plan SmartScreenshotFolderManager::scan(
    const QString &folder, const ProjectSnapshot &snapshot, const std::optional<QString> &assetName)
{
    QStringList subfolders;
    QList<QUrl> rootImages;
    for (const QFileInfo &entry : scannedFolderEntries(folder)) {
        if (entry.isDir())
            subfolders.append(entry.absoluteFilePath());
        else if (supportedImageExtensions().contains(entry.suffix().toLower()))
            rootImages.append(QUrl::fromLocalFile(entry.absoluteFilePath()));
    }
    if (!subfolders.isEmpty()) {
        QStringList languageFolders;
        for (const QString &subfolder : subfolders) {
            if (isLanguageFolderName(QFileInfo(subfolder).fileName()))
                languageFolders.append(subfolder);
        }
        // One recognised language is enough to choose this layout; subfolders with other names are
        // then left out.
        if (!languageFolders.isEmpty())
            return applyLanguageFolders(
                languageFolders, snapshot.variants, snapshot.baseArtboards, snapshot.baseLanguageCode, assetName);
        return applyDeviceFolders(subfolders, snapshot);
    }
    if (rootImages.isEmpty())
        return fixedSummaryPlan(QStringLiteral("No locale folders or images found"));
    // The folder's own name may be the device, as when "iPhone 16 Pro" itself is linked. It is
    // checked against variants and base artboards alike, before it is known which of them will be
    // filled.
    const QString key = normalizedDeviceName(QFileInfo(folder).fileName());
    bool namesADevice = false;
    if (!key.isEmpty()) {
        for (const auto *list : { &snapshot.variants, &snapshot.baseArtboards }) {
            for (const auto &artboard : *list) {
                // Any of the three matching tests, each tried on its own.
                for (const auto &model : artboard.models) {
                    const QStringList keyWords = nameWords(key);
                    const QStringList modelWords = nameWords(model.displayNameKey);
                    const bool contained = !model.displayNameKey.isEmpty()
                        && (model.displayNameKey.contains(key) || key.contains(model.displayNameKey));
                    const bool words = std::all_of(keyWords.begin(), keyWords.end(),
                        [&](const QString &word) { return modelWords.contains(word); });
                    namesADevice = namesADevice || model.displayNameKey == key || contained || words;
                }
            }
        }
    }
    if (namesADevice)
        return applyDeviceFolder(rootImages, key, snapshot);
    return applyFlatFolder(rootImages, snapshot, assetName);
}

// Finds the models of one artboard that a device folder stands for, in three passes from strict to
// loose. A looser pass runs only if the stricter ones found nothing: with "iphone 16" and "iphone
// 16 pro" on one artboard, the folder "iphone 16" must fill just the first, though the second
// contains its name.
std::vector<SmartScreenshotFolderManager::ModelSnapshot> SmartScreenshotFolderManager::matchingModels(
    const QString &deviceFolder, const ArtboardSnapshot &artboard)
{
    std::vector<ModelSnapshot> found;
    const auto pass = [&](auto matches) {
        for (const auto &model : artboard.models) {
            const bool already = std::any_of(
                found.begin(), found.end(), [&](const ModelSnapshot &seen) { return seen.id == model.id; });
            if (!already && matches(model))
                found.push_back(model);
        }
    };
    pass([&](const ModelSnapshot &model) { return model.displayNameKey == deviceFolder; });
    if (found.empty()) {
        pass([&](const ModelSnapshot &model) {
            // An empty string is contained in every other, so an empty name on either side would
            // match everything.
            if (model.displayNameKey.isEmpty() || deviceFolder.isEmpty())
                return false;
            return model.displayNameKey.contains(deviceFolder) || deviceFolder.contains(model.displayNameKey);
        });
    }
    if (found.empty()) {
        // These words carry no numbers. The folder "iphone 15 pro" gives "iphone" and "pro", both
        // found in "iphone 16 pro max", so that model is accepted.
        const QStringList keyWords = nameWords(deviceFolder);
        pass([&](const ModelSnapshot &model) {
            const QStringList modelWords = nameWords(model.displayNameKey);
            return std::all_of(
                keyWords.begin(), keyWords.end(), [&](const QString &word) { return modelWords.contains(word); });
        });
    }
    return found;
}

std::vector<SmartScreenshotFolderManager::Target> SmartScreenshotFolderManager::targets(
    const QString &deviceFolder, const std::vector<ArtboardSnapshot> &artboards)
{
    // Each artboard by its own best match: a folder of another model of the same line still
    // fills an artboard that lacks the named one.
    std::vector<Target> out;
    for (const auto &artboard : artboards) {
        // An artboard with several matching models yields several targets, each taking a file of
        // its own. The order of artboards and models carries over to the pairing in
        // assignImages().
        for (const auto &model : matchingModels(deviceFolder, artboard))
            out.push_back({ artboard.id, model.id, model.supportsDualScreens,
                model.supportsDualScreens && artboard.isClosedDuo });
    }
    return out;
}

std::vector<SmartScreenshotFolderManager::Target> SmartScreenshotFolderManager::targets(
    const std::vector<ArtboardSnapshot> &artboards, const std::optional<QString> &assetName)
{
    std::vector<Target> out;
    for (const auto &artboard : artboards) {
        // The asset filter applies artboard by artboard. One that holds the wanted asset is
        // limited to it, while one that does not keeps all its models instead of going without
        // images.
        const bool restrict = assetName
            && std::any_of(artboard.models.begin(), artboard.models.end(),
                [&](const ModelSnapshot &model) { return model.assetName == *assetName; });
        for (const auto &model : artboard.models) {
            if (restrict && model.assetName != *assetName)
                continue;
            out.push_back({ artboard.id, model.id, model.supportsDualScreens,
                model.supportsDualScreens && artboard.isClosedDuo });
        }
    }
    return out;
}

// Pairs files with targets and adds at most two batches to the plan, one for primary and one for
// cover screens. It returns the indices of those batches so that the caller's summary can count
// them later. Three files for two targets leave the third file unused, and no files or no targets
// add nothing.
SmartScreenshotFolderManager::BatchIndices SmartScreenshotFolderManager::assignImages(const QList<QUrl> &files,
    const std::vector<Target> &targets, const QString &languageKey, const std::optional<VXScreenRole> &defaultKind,
    Plan &plan)
{
    if (files.isEmpty() || targets.empty())
        return {};
    std::vector<Target> dual;
    std::copy_if(targets.begin(), targets.end(), std::back_inserter(dual),
        [](const Target &target) { return target.supportsDualScreens; });
    std::vector<QUrl> primaryFiles;
    std::vector<QUrl> coverFiles;
    for (const QUrl &file : files) {
        // Without a dual-screen target there is no cover to fill, so a file called "cover.png" is
        // an ordinary image. Testing dual first also spares reading the image's size.
        if (!dual.empty() && screenRole(file, defaultKind) == VXScreenRole::cover)
            coverFiles.push_back(file);
        else
            primaryFiles.push_back(file);
    }
    // Open artboards come first for primary images, and closed ones first for covers below. With A
    // closed and B open, both dual, the files 1, 2 and cover-1 go to B, A and A: the first of each
    // kind lands where its screen matters most. Within each half the given order is kept.
    std::vector<Target> primaryTargets;
    std::copy_if(targets.begin(), targets.end(), std::back_inserter(primaryTargets),
        [](const Target &target) { return !target.isClosed; });
    std::copy_if(targets.begin(), targets.end(), std::back_inserter(primaryTargets),
        [](const Target &target) { return target.isClosed; });
    std::vector<Target> coverTargets;
    std::copy_if(dual.begin(), dual.end(), std::back_inserter(coverTargets),
        [](const Target &target) { return target.isClosed; });
    std::copy_if(dual.begin(), dual.end(), std::back_inserter(coverTargets),
        [](const Target &target) { return !target.isClosed; });
    // The pairing goes by position, so the files must be in their final order before it starts.
    primaryFiles = sortedFolderItems(std::move(primaryFiles), &screenshotFileOrder);
    coverFiles = sortedFolderItems(std::move(coverFiles), &screenshotFileOrder);

    BatchIndices added;
    const auto pass = [&](const std::vector<QUrl> &passFiles, const std::vector<Target> &passTargets, VXScreenRole role,
                          const QString &suffix) {
        // The n-th file goes to the n-th target; what is left over on either side stays alone.
        const size_t pairs = std::min(passFiles.size(), passTargets.size());
        if (pairs == 0)
            return;
        Batch batch { languageKey, {} };
        for (size_t i = 0; i < pairs; ++i) {
            const QUrl &file = passFiles[i];
            batch.imports.push_back({ file, passTargets[i].artID, passTargets[i].modelID, role,
                QFileInfo(file.path()).fileName() + suffix });
        }
        // Taken before the push, when the size is the index the new batch is about to get.
        added.push_back(plan.batches.size());
        plan.batches.push_back(std::move(batch));
    };
    pass(primaryFiles, primaryTargets, VXScreenRole::primary, {});
    pass(coverFiles, coverTargets, VXScreenRole::cover, QStringLiteral(" (cover screen)"));
    return added;
}

// Finds the variants for a language: those with the same locale, or, if there are none, those of
// the same family. None is returned instead of an empty list, so callers can go on to their next
// choice with a plain test.
std::optional<std::vector<SmartScreenshotFolderManager::ArtboardSnapshot>> SmartScreenshotFolderManager::artboards(
    const QString &language, const std::vector<ArtboardSnapshot> &variants)
{
    const QString key = appStoreKeyOrCode(language);
    std::vector<ArtboardSnapshot> exact;
    for (const auto &variant : variants) {
        if (variant.languageCode && LanguageRegistry::appStoreLocale(*variant.languageCode) == key)
            exact.push_back(variant);
    }
    if (!exact.empty())
        return exact;
    const QString family = LanguageRegistry::familyCode(key);
    std::vector<ArtboardSnapshot> related;
    for (const auto &variant : variants) {
        if (variant.languageCode && LanguageRegistry::familyCode(*variant.languageCode) == family)
            related.push_back(variant);
    }
    if (!related.empty())
        return related;
    return std::nullopt;
}

// Plans one language folder after another and keeps a summary line for each, even if nothing fits
// it. Images go to the variants of that language, or to the base artboards when the folder belongs
// to the base language's family.
SmartScreenshotFolderManager::Plan SmartScreenshotFolderManager::applyLanguageFolders(const QStringList &folders,
    const std::vector<ArtboardSnapshot> &variants, const std::vector<ArtboardSnapshot> &baseArtboards,
    const std::optional<QString> &baseLanguageCode, const std::optional<QString> &assetName)
{
    struct Entry {
        QString dir;
        QString key;
    };
    std::vector<Entry> entries;
    QSet<QString> folderKeys;
    for (const QString &folder : folders) {
        // Keys are collected for all folders before any is planned, because the variants a folder
        // may borrow depend on which other languages have a folder of their own.
        const QString key = inferLanguageCode(QFileInfo(folder).fileName(), variants, baseLanguageCode).code;
        entries.push_back({ folder, key });
        folderKeys.insert(key);
    }
    const std::optional<QString> baseKey
        = baseLanguageCode ? LanguageRegistry::appStoreLocale(*baseLanguageCode) : std::nullopt;

    Plan plan;
    struct Line {
        QString key;
        BatchIndices batches;
    };
    std::vector<Line> lines;
    QStringList unmatched;
    for (const Entry &entry : entries) {
        const QString family = LanguageRegistry::familyCode(entry.key);
        const bool isBaseFolder = baseKey && *baseKey == entry.key;
        std::vector<ArtboardSnapshot> exact;
        std::vector<ArtboardSnapshot> related;
        for (const auto &variant : variants) {
            if (!variant.languageCode)
                continue;
            const auto locale = LanguageRegistry::appStoreLocale(*variant.languageCode);
            if (locale == entry.key)
                exact.push_back(variant);
            // A variant of the same family can be borrowed unless its own locale has a folder.
            // With folders en-US and en-GB, an en-GB variant is kept for its own folder; without
            // the en-GB folder, en-US may fill it.
            if (LanguageRegistry::familyCode(*variant.languageCode) == family
                && (!locale || *locale == entry.key || !folderKeys.contains(*locale)))
                related.push_back(variant);
        }
        // The base language's folder never borrows. If it has no exact variant its images belong
        // on the base artboards, not on a sister region's variant.
        const auto &chosen = (!exact.empty() || isBaseFolder) ? exact : related;
        std::vector<ArtboardSnapshot> targetsOf;
        bool variantMode = false;
        if (!chosen.empty()) {
            targetsOf = sortedArtboardSnapshots(chosen);
            variantMode = true;
        } else if (!baseArtboards.empty() && baseKey && LanguageRegistry::familyCode(*baseKey) == family) {
            targetsOf = sortedArtboardSnapshots(baseArtboards);
        } else {
            // Nothing in the project fits this language, so the line stays without batches and
            // shows as 0 in the summary.
            lines.push_back({ entry.key, {} });
            continue;
        }
        Line line { entry.key, {} };
        const FolderContents contents = folderContents(entry.dir);
        if (contents.images) {
            appendBatches(line.batches,
                assignImages(*contents.images, targets(targetsOf, assetName), entry.key, std::nullopt, plan));
        } else {
            bool anyMatched = false;
            for (const auto &[deviceKey, files] : contents.deviceFolders) {
                auto found = targets(deviceKey, targetsOf);
                // A variant may lack a device that the base artboards have; the folder's images
                // then go there.
                if (found.empty() && variantMode && !baseArtboards.empty())
                    found = targets(deviceKey, sortedArtboardSnapshots(baseArtboards));
                if (found.empty()) {
                    unmatched.append(deviceKey);
                    continue;
                }
                appendBatches(line.batches, assignImages(files, found, entry.key, defaultScreenRole(deviceKey), plan));
                anyMatched = true;
            }
            // If none of the device folders matched, their images are pooled and spread over the
            // variants as though they lay loose in the language folder. The device names remain
            // listed as unmatched, although their images may still be used.
            if (variantMode && !anyMatched) {
                // The device folders' map is ordered by key already.
                QList<QUrl> all;
                for (const auto &[deviceKey, files] : contents.deviceFolders)
                    all.append(files);
                appendBatches(
                    line.batches, assignImages(all, targets(targetsOf, assetName), entry.key, std::nullopt, plan));
            }
        }
        lines.push_back(std::move(line));
    }
    // Captured by value, since this runs after the last import, long after these locals are gone.
    // A line with batches 0 and 1 and counts of 3 and 1 reads "en-US: 4".
    plan.summarize = [lines, unmatched](const std::vector<int> &completed) {
        int total = 0;
        QStringList parts;
        for (const Line &line : lines) {
            const int count = completedInBatches(line.batches, completed);
            total += count;
            parts.append(line.key + QStringLiteral(": ") + QString::number(count));
        }
        QString text = QStringLiteral("Applied ") + QString::number(total) + QStringLiteral(" image(s)");
        if (!parts.isEmpty())
            text += QStringLiteral(" • ") + parts.join(QStringLiteral(", "));
        return text + unmatchedDeviceFoldersText(unmatched);
    };
    return plan;
}

namespace {
// The artboards, already in filling order, together with the key their images are reported under.
struct DeviceLayoutChoice {
    std::vector<SmartScreenshotFolderManager::ArtboardSnapshot> artboards;
    QString key;
};

// Tries the active language's variants, then the base language's, then the base artboards. Device
// layouts name no language themselves, so the project has to supply one. It gives none only if all
// three are missing.
std::optional<DeviceLayoutChoice> chooseDeviceLayoutArtboards(
    const SmartScreenshotFolderManager::ProjectSnapshot &snapshot)
{
    for (const auto *code : { &snapshot.activeLanguage, &snapshot.baseLanguageCode }) {
        if (!*code)
            continue;
        if (auto found = SmartScreenshotFolderManager::artboards(**code, snapshot.variants))
            return DeviceLayoutChoice { sortedArtboardSnapshots(std::move(*found)), appStoreKeyOrCode(**code) };
    }
    if (snapshot.baseArtboards.empty())
        return std::nullopt;
    const auto baseLocale
        = snapshot.baseLanguageCode ? LanguageRegistry::appStoreLocale(*snapshot.baseLanguageCode) : std::nullopt;
    // The key is a label here; "base" stands in when the base language is unset or has no known
    // locale.
    return DeviceLayoutChoice { sortedArtboardSnapshots(snapshot.baseArtboards),
        baseLocale.value_or(QStringLiteral("base")) };
}
} // namespace

// Here each subfolder is a device and all of them fill the same set of artboards, chosen once
// before the loop.
SmartScreenshotFolderManager::Plan SmartScreenshotFolderManager::applyDeviceFolders(
    const QStringList &folders, const ProjectSnapshot &snapshot)
{
    const auto choice = chooseDeviceLayoutArtboards(snapshot);
    if (!choice)
        return fixedSummaryPlan(QStringLiteral("No artboards to apply device images to"));
    Plan plan;
    BatchIndices batches;
    QStringList unmatched;
    for (const QString &folder : folders) {
        const QString deviceKey = normalizedDeviceName(QFileInfo(folder).fileName());
        const QList<QUrl> images = imagesInFolder(folder);
        // An empty folder is passed over before matching, so it is not reported as unmatched.
        if (images.isEmpty())
            continue;
        const auto found = targets(deviceKey, choice->artboards);
        if (found.empty()) {
            unmatched.append(deviceKey);
            continue;
        }
        appendBatches(batches, assignImages(images, found, choice->key, defaultScreenRole(deviceKey), plan));
    }
    plan.summarize = [batches, unmatched, key = choice->key](const std::vector<int> &completed) {
        // There is a single key in this layout, so its count is the total as well: "Applied 4
        // image(s) • en-US: 4".
        const QString total = QString::number(completedInBatches(batches, completed));
        return QStringLiteral("Applied ") + total + QStringLiteral(" image(s) • ") + key + QStringLiteral(": ") + total
            + unmatchedDeviceFoldersText(unmatched);
    };
    return plan;
}

// The linked folder itself is the device, so its loose images are all meant for that one key.
SmartScreenshotFolderManager::Plan SmartScreenshotFolderManager::applyDeviceFolder(
    const QList<QUrl> &images, const QString &deviceKey, const ProjectSnapshot &snapshot)
{
    const auto choice = chooseDeviceLayoutArtboards(snapshot);
    if (!choice)
        return fixedSummaryPlan(QStringLiteral("No artboards to apply device images to"));
    const auto found = targets(deviceKey, choice->artboards);
    // This can happen although scan() recognised the device: it looked at all variants and base
    // artboards, while here only those of the chosen language count.
    if (found.empty())
        return fixedSummaryPlan(QStringLiteral("No matching device models for '") + deviceKey + QLatin1Char('\''));
    Plan plan;
    const BatchIndices batches = assignImages(images, found, choice->key, defaultScreenRole(deviceKey), plan);
    plan.summarize = [batches, key = choice->key](const std::vector<int> &completed) {
        const QString n = QString::number(completedInBatches(batches, completed));
        return QStringLiteral("Applied ") + n + QStringLiteral(" image(s) • ") + key + QStringLiteral(": ") + n;
    };
    return plan;
}

// Handles loose images with no language or device to go by. They fill the active language's
// variants, else the base language's, else the base artboards, as in the device layouts, but here
// the asset filter narrows the models.
SmartScreenshotFolderManager::Plan SmartScreenshotFolderManager::applyFlatFolder(
    const QList<QUrl> &images, const ProjectSnapshot &snapshot, const std::optional<QString> &assetName)
{
    std::vector<ArtboardSnapshot> chosen;
    QString target = QStringLiteral(" to base");
    const auto active = snapshot.activeLanguage ? artboards(*snapshot.activeLanguage, snapshot.variants) : std::nullopt;
    // Looked up only when the active language gave nothing, so at most one of the two has a value.
    const auto source = !active && snapshot.baseLanguageCode ? artboards(*snapshot.baseLanguageCode, snapshot.variants)
                                                             : std::nullopt;
    QString key = QStringLiteral("base");
    if (active) {
        chosen = *active;
        key = appStoreKeyOrCode(*snapshot.activeLanguage);
        target = QStringLiteral(" to ") + key;
    } else if (source) {
        chosen = *source;
        key = appStoreKeyOrCode(*snapshot.baseLanguageCode);
        target = QStringLiteral(" to base ") + key;
    } else {
        chosen = snapshot.baseArtboards;
    }
    // If there is no artboard to fill, the plan has no batches and the summary reports 0 applied.
    Plan plan;
    const BatchIndices batches
        = assignImages(images, targets(sortedArtboardSnapshots(std::move(chosen)), assetName), key, std::nullopt, plan);
    plan.summarize = [batches, target](const std::vector<int> &completed) {
        return QStringLiteral("Flat: applied ") + QString::number(completedInBatches(batches, completed)) + target;
    };
    return plan;
}

ScreenshotScanDetails SmartScreenshotFolderManager::makeDetails(const QHash<QString, QStringList> &table)
{
    // Plain code-point order of composed text: upper case first, "base" before "de-DE".
    const auto byCodePoint = [](const QString &a, const QString &b) {
        // Comparing code points differs from comparing QString's UTF-16 units for characters
        // outside the basic plane, whose surrogates would sort before some characters of lower
        // value.
        const auto x = a.normalized(QString::NormalizationForm_C).toUcs4();
        const auto y = b.normalized(QString::NormalizationForm_C).toUcs4();
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
    };
    QStringList keys = table.keys();
    // The hash yields its keys in no fixed order; sorting makes equal results read the same each
    // time.
    std::sort(keys.begin(), keys.end(), byCodePoint);
    ScreenshotScanDetails details;
    for (const QString &key : keys) {
        QStringList files = table.value(key);
        std::stable_sort(files.begin(), files.end(), byCodePoint);
        details.totalImages += int(files.size());
        details.locales.append({ key, std::move(files) });
    }
    return details;
}

// The state of one refresh, shared by the worker, the scheduled steps and the import callbacks,
// and alive until the last of them lets go. batch and item point at the next import. completed has
// one count per batch of the plan, and recorded lists the imported names by language key.
struct SmartScreenshotFolderManager::Run {
    QByteArray bookmarkData;
    std::shared_ptr<Scheduler> scheduler;
    std::function<void(Result)> completion;
    Plan plan;
    std::vector<int> completed;
    QHash<QString, QStringList> recorded;
    // The displays assigned so far, for the step of the refresh.
    Result assignments;
    size_t batch = 0;
    size_t item = 0;
};

// Starts a refresh and returns before it is done; the completion is called from finish(). If the
// view model is already gone, the completion is called at once instead, before this method
// returns.
void SmartScreenshotFolderManager::refreshLinkedFolder(const ScreenshotFolderBinding &binding,
    const std::optional<QString> &assetName, std::function<void(Result)> completion)
{
    const auto viewModel = m_viewModel.lock();
    if (!viewModel) {
        completion({ QStringLiteral("Folder authorization needed"), {}, {}, {} });
        return;
    }
    auto run = std::make_shared<Run>();
    run->bookmarkData = binding.bookmarkData;
    // Kept in the run so that the worker can get back to the scheduler without locking the view
    // model from its own thread.
    run->scheduler = viewModel->services().scheduler;
    run->completion = std::move(completion);
    // Taken at once, on the main thread, so matching sees one state of the document.
    const ProjectSnapshot snapshot = makeProjectSnapshot();
    // Keeps this object alive until the run is over. It requires that a shared_ptr owns the
    // manager, otherwise shared_from_this() throws.
    const auto self = shared_from_this();
    const QByteArray bookmark = binding.bookmarkData;
    (void)QtConcurrent::run([self, run, bookmark, snapshot, assetName] {
        Plan plan = planRefresh(bookmark, snapshot, assetName);
        // Back on the scheduler, as the document and the run's counters are used from here on.
        run->scheduler->runSoon([self, run, plan = std::move(plan)]() mutable {
            // Files are dropped from the batches, but a batch left empty stays in place. The
            // summary has already captured batch indices, and removing one would shift the counts
            // of those behind it.
            for (Batch &batch : plan.batches)
                std::erase_if(batch.imports,
                    [&self](const PlannedImport &planned) { return !self->acceptsFile(planned.file.toLocalFile()); });
            run->plan = std::move(plan);
            // Sized before the first import, because each import that succeeds adds to its batch's
            // count.
            run->completed.assign(run->plan.batches.size(), 0);
            self->importNext(run);
        });
    });
}

// Does one import per call and schedules the next from its callback, so imports never overlap and
// other work can run in between. It ends in finish() when the batches are used up or the link has
// changed.
void SmartScreenshotFolderManager::importNext(const std::shared_ptr<Run> &run)
{
    // A loop rather than a single test, because several batches in a row may have been left empty
    // by the file filter.
    while (run->batch < run->plan.batches.size() && run->item >= run->plan.batches[run->batch].imports.size()) {
        ++run->batch;
        run->item = 0;
    }
    if (run->batch >= run->plan.batches.size()) {
        finish(run);
        return;
    }
    const auto viewModel = m_viewModel.lock();
    // Only into the link this refresh started with: a relinked or unlinked folder ends it.
    const auto &binding = viewModel ? viewModel->screenshotFolderBinding() : std::nullopt;
    // Stopping here still reports what was imported so far; those images stay in the document.
    if (!viewModel || !binding || binding->bookmarkData != run->bookmarkData) {
        finish(run);
        return;
    }
    const PlannedImport planned = run->plan.batches[run->batch].imports[run->item];
    // Remembered for the callback, which must credit the batch this file came from and not
    // whichever one the cursor is at by then.
    const size_t batch = run->batch;
    // Advanced before the file is tried, so a skipped or failed file is not tried again.
    ++run->item;
    if (!planned.file.isLocalFile()
        || !supportedImageExtensions().contains(QFileInfo(planned.file.toLocalFile()).suffix().toLower())) {
        // A skipped file starts no import, hence no callback would carry the run on.
        importNext(run);
        return;
    }
    const auto self = shared_from_this();
    ScreenImageOperations(*viewModel)
        .importScreenImage(
            planned.file, planned.modelID, planned.artID, planned.role, true,
            [self, run, batch, planned](bool applied) {
                // A file that did not reach its display is neither counted nor listed.
                if (applied) {
                    ++run->completed[batch];
                    // Primary and cover batches of one language share a key, so their names end up
                    // in one list.
                    run->recorded[run->plan.batches[batch].languageKey].append(planned.recordedName);
                }
                // Later, so that a long folder does not grow the stack.
                run->scheduler->runSoon([self, run] { self->importNext(run); });
            },
            [run](const ScreenImageSnapshot &before, const ScreenImageSnapshot &after) {
                // Gathers the before and after state of each display across all imports, so that
                // finish() can hand over the refresh as a whole.
                run->assignments.recordAssignment(before, after);
            });
}

// The common end of complete and cut-short runs: the summary is built from the counts reached, not
// from what was planned.
void SmartScreenshotFolderManager::finish(const std::shared_ptr<Run> &run)
{
    Result result { run->plan.summarize ? run->plan.summarize(run->completed) : QString(), makeDetails(run->recorded),
        std::move(run->assignments.replaced), std::move(run->assignments.assigned) };
    // Moved out and cleared before the call, so a second finish() would not report twice, and
    // whatever the completion captured is released with it even if the run lives on.
    auto completion = std::move(run->completion);
    run->completion = nullptr;
    if (completion)
        completion(std::move(result));
}
