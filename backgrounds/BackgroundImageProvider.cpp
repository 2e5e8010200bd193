/*
 * Finds image files by naming rule, builds an entry with a thumbnail for each on worker threads,
 * and publishes the sorted list through the scheduler. The same name classifier decides which
 * files are discovered, which kind they are and what number they sort by, so a change to the rule
 * affects all three. Loading runs once per provider: discovery happens on the calling thread,
 * decoding in the global pool, and the observed list and loading flag are then set together in the
 * delivery step.
 */
#include "backgrounds/BackgroundImageProvider.h"

#include "platform/FileLocations.h"
#include "platform/FutureDelivery.h"
#include "platform/Scheduler.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QPromise>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QStringList acceptedExtensions { u"png"_s, u"jpg"_s, u"jpeg"_s, u"heic"_s, u"tiff"_s };

// The number after the prefix: an optional sign and digits that fit 64 bits.
std::optional<qint64> numberAfter(const QString &baseName, const QString &prefix)
{
    // The sign stays in the remainder for the conversion, while the digit check looks past it.
    // "preset-bg-+7" gives 7 and "preset-bg--3" gives -3, but "preset-bg-7a" and a bare prefix
    // give nothing. The strict check also refuses surrounding spaces, which toLongLong would
    // accept; a number too large for 64 bits fails through ok.
    const QString rest = baseName.mid(prefix.size());
    QStringView digits(rest);
    if (digits.startsWith(u'+') || digits.startsWith(u'-'))
        digits = digits.mid(1);
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 value = rest.startsWith(u'+') ? rest.mid(1).toLongLong(&ok) : rest.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// The prefix and number of a qualifying file, or nothing.
std::optional<std::pair<BackgroundImageProvider::Kind, qint64>> classify(const QFileInfo &info)
{
    if (!info.isFile() || !acceptedExtensions.contains(info.suffix().toLower()))
        return std::nullopt;
    // Only the last extension is cut off, so "preset-bg-7.v2.png" leaves "preset-bg-7.v2" and is
    // refused. Lower-casing lets "Preset-BG-7.PNG" qualify, and requires both prefixes to stay
    // lower-case.
    const QString base = info.completeBaseName().toLower();
    if (base.startsWith(BackgroundImageProvider::panoPrefix)) {
        if (const auto n = numberAfter(base, BackgroundImageProvider::panoPrefix))
            return std::pair { BackgroundImageProvider::Kind::pano, *n };
        return std::nullopt;
    }
    if (base.startsWith(BackgroundImageProvider::presetPrefix)) {
        if (const auto n = numberAfter(base, BackgroundImageProvider::presetPrefix))
            return std::pair { BackgroundImageProvider::Kind::legacyPreset, *n };
    }
    return std::nullopt;
}

QStringList qualifyingFilesIn(const QString &folder)
{
    QStringList out;
    // Sorted by name, not by number: "preset-bg-10" comes before "preset-bg-2". Callers that need
    // numeric order sort again.
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
        if (classify(info))
            out << info.filePath();
    }
    return out;
}

qint64 numberOf(const BackgroundImageProvider::BackgroundImage &image)
{
    const QString base = image.name.toLower();
    const QString &prefix = image.kind == BackgroundImageProvider::Kind::pano ? BackgroundImageProvider::panoPrefix
                                                                              : BackgroundImageProvider::presetPrefix;
    // Entries built by makeEntry() have already passed the same parse, so the zero only serves an
    // image whose name does not fit its kind.
    return numberAfter(base, prefix).value_or(0);
}

} // namespace

BackgroundImageProvider::BackgroundImageProvider(QString resourceFolder, std::shared_ptr<Scheduler> scheduler)
    : m_resourceFolder(std::move(resourceFolder))
    , m_scheduler(std::move(scheduler))
{
}

std::shared_ptr<BackgroundImageProvider> BackgroundImageProvider::shared()
{
    // The provider must be held by a shared_ptr before load() runs, because load() takes a weak
    // reference to itself.
    static const std::shared_ptr<BackgroundImageProvider> provider = [] {
        auto made = std::make_shared<BackgroundImageProvider>(FileLocations::resources(), Scheduler::mainThread());
        made->load();
        return made;
    }();
    return provider;
}

QStringList BackgroundImageProvider::discover(const QString &resourceFolder)
{
    if (resourceFolder.isEmpty() || !QFileInfo(resourceFolder).isDir())
        return {};
    // The first folder holding a qualifying file wins and the two are never combined. Only when
    // both have none is the whole tree searched, in whatever order the file system returns.
    for (const QString &candidate : { u"/Assets/Background Images"_s, u"/Background Images"_s }) {
        const QStringList found = qualifyingFilesIn(resourceFolder + candidate);
        if (!found.isEmpty())
            return found;
    }
    QStringList out;
    QDirIterator walk(resourceFolder, QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QFileInfo info(walk.next());
        if (classify(info))
            out << info.filePath();
    }
    return out;
}

QStringList BackgroundImageProvider::panoramaPaths(const QString &resourceFolder)
{
    std::vector<std::pair<qint64, QString>> numbered;
    for (const QString &path : discover(resourceFolder)) {
        const auto kind = classify(QFileInfo(path));
        if (kind && kind->first == Kind::pano)
            numbered.emplace_back(kind->second, path);
    }
    // Stable, so files sharing a number, such as 7.png and 7.jpg, keep their discovery order.
    std::stable_sort(numbered.begin(), numbered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList out;
    for (const auto &[n, path] : numbered)
        out << path;
    return out;
}

const QStringList &BackgroundImageProvider::builtInPanoramaPaths()
{
    static const QStringList paths = panoramaPaths(FileLocations::resources());
    return paths;
}

BackgroundImageProvider::ThumbnailResult BackgroundImageProvider::generateThumbnail(const QString &path, Kind kind)
{
    ThumbnailResult result;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid()) {
        result.pixelWidth = size.width();
        result.pixelHeight = size.height();
        // The longer side decides and smaller images are not enlarged. A 3000 by 1000 ordinary
        // image is read at 192 by 64. For a very thin one, 5000 by 10, the short side would round
        // down to 0, so it is raised to 1.
        const int limit = kind == Kind::pano ? panoThumbnailMaxPixelSize : legacyThumbnailMaxPixelSize;
        if (std::max(size.width(), size.height()) > limit)
            reader.setScaledSize(size.scaled(limit, limit, Qt::KeepAspectRatio).expandedTo({ 1, 1 }));
    }
    QImage thumbnail = reader.read();
    // The size may be known although decoding fails; the sizes are then kept and only the
    // thumbnail is absent.
    if (!thumbnail.isNull())
        result.thumbnail = std::move(thumbnail);
    return result;
}

std::optional<BackgroundImageProvider::BackgroundImage> BackgroundImageProvider::makeEntry(const QString &path)
{
    const QFileInfo info(path);
    const auto kind = classify(info);
    if (!kind)
        return std::nullopt;
    BackgroundImage image;
    image.id = info.fileName();
    image.name = info.completeBaseName();
    image.path = info.filePath();
    image.kind = kind->first;
    // Uses the parsed number, so leading zeros vanish: "preset-bg-07" is shown as "Background 7".
    image.displayName = (kind->first == Kind::pano ? u"Panorama "_s : u"Background "_s) + QString::number(kind->second);
    auto thumbnail = generateThumbnail(path, kind->first);
    image.thumbnail = std::move(thumbnail.thumbnail);
    image.pixelWidth = thumbnail.pixelWidth;
    image.pixelHeight = thumbnail.pixelHeight;
    return image;
}

QFuture<void> BackgroundImageProvider::load()
{
    // The flag is never cleared. A later call gets a future that is already finished, even while
    // the first load is still running, so only the first call's future tells when the images are
    // in.
    if (m_started)
        return QtFuture::makeReadyFuture();
    m_started = true;
    m_isLoading.set(true);
    const QStringList files = discover(m_resourceFolder);
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    // The work does not keep the provider alive. If it is gone at delivery, publishing is skipped,
    // but the promise is still finished so that a waiting caller is released.
    std::weak_ptr<BackgroundImageProvider> weak = weak_from_this();
    const auto scheduler = m_scheduler;
    FutureDelivery::runThenDeliver(
        *QThreadPool::globalInstance(),
        [files] {
            std::vector<BackgroundImage> images;
            // blockingMapped keeps the order of the input, so the result does not depend on which
            // thread finishes first. Files that no longer classify are dropped here.
            for (auto &entry : QtConcurrent::blockingMapped(files, &BackgroundImageProvider::makeEntry)) {
                if (entry)
                    images.push_back(std::move(*entry));
            }
            return images;
        },
        scheduler,
        [weak, promise](std::vector<BackgroundImage> images) {
            if (auto self = weak.lock())
                self->publish(std::move(images));
            promise->finish();
        });
    return done;
}

void BackgroundImageProvider::publish(std::vector<BackgroundImage> images)
{
    // Panoramas come first, then each kind runs by number; equal numbers keep discovery order.
    std::stable_sort(images.begin(), images.end(), [](const BackgroundImage &a, const BackgroundImage &b) {
        if (a.kind != b.kind)
            return a.kind == Kind::pano;
        return numberOf(a) < numberOf(b);
    });
    // The images go in before the flag drops, so whoever reacts to loading having ended already
    // finds the full list.
    m_images.replace(std::move(images));
    m_isLoading.set(false);
}

const std::vector<BackgroundImageProvider::BackgroundImage> &BackgroundImageProvider::images() const
{
    return m_images.get();
}

bool BackgroundImageProvider::isLoading() const
{
    return m_isLoading.get();
}

// Returns copies in published order; empty until loading has finished.
std::vector<BackgroundImageProvider::BackgroundImage> BackgroundImageProvider::presetImages() const
{
    std::vector<BackgroundImage> out;
    for (const auto &image : images()) {
        if (image.kind == Kind::legacyPreset)
            out.push_back(image);
    }
    return out;
}

std::vector<BackgroundImageProvider::BackgroundImage> BackgroundImageProvider::panoramaImages() const
{
    std::vector<BackgroundImage> out;
    for (const auto &image : images()) {
        if (image.kind == Kind::pano)
            out.push_back(image);
    }
    return out;
}
