// A user's template package from anywhere: its "Document.json", then a line "--- Assets ---"
// and one line per entry of its "Assets" folder ("file NAME SIZE", "folder NAME",
// "link NAME" to a picture outside the package, "linked-folder NAME", "pipe NAME", or
// "assets-link" for an "Assets" folder that is itself a link; a name given again is
// skipped). The package is put in the user's templates folder of the program's private
// home and loaded as the template library loads it: it makes templates or is the load's
// error; an artboard made from it names only regular files inside its "Assets" folder or
// the application's own; its fingerprint is the one its files give.
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/templates/GlimmetTemplateLoader.h"
#include "model/templates/InstalledTemplateRegistry.h"
#include "model/templates/VXArtboardSnapshotCoding.h"
#include "platform/FileLocations.h"
#include "tests/support/FuzzTarget.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSet>
#include <QUuid>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray assetsMarker = "\n--- Assets ---\n";

// A folder entry's name as the listing gives it, when it is one name.
bool isEntryName(const QString &name)
{
    return !name.isEmpty() && name.size() <= 64 && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
        && name != QLatin1String("..") && !name.contains(QChar(0));
}

// Makes the package the input describes in `folder`, its links leading to `outside`; its path.
QString writePackage(const QString &folder, const QString &outside, const QByteArray &input)
{
    QFile secret(outside + QStringLiteral("/secret.png"));
    if (secret.open(QIODevice::WriteOnly))
        secret.write("\x89PNG\r\n\x1a\n");
    secret.close();

    const QString package = folder + QStringLiteral("/Fuzz.glimmet");
    QDir().mkpath(package);
    const qsizetype split = input.indexOf(assetsMarker);
    QFile document(package + QStringLiteral("/Document.json"));
    if (document.open(QIODevice::WriteOnly))
        document.write(split < 0 ? input : input.left(split));
    document.close();
    if (split < 0)
        return package;

    const QString assets = package + QStringLiteral("/Assets");
    const QList<QByteArray> lines = input.mid(split + assetsMarker.size()).split('\n');
    if (!lines.isEmpty() && lines.front().trimmed() == "assets-link") {
        (void)QFile::link(outside, assets);
        return package;
    }
    QDir().mkpath(assets);
    int made = 0;
    QSet<QString> named;
    for (const QByteArray &line : lines) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() < 2 || ++made > 64)
            continue;
        const QString name = QString::fromUtf8(words[1]);
        // The first entry of a name wins: writing a file over a pipe made before would wait
        // for a reader for ever, over a link would write outside the package.
        if (!isEntryName(name) || named.contains(name))
            continue;
        named.insert(name);
        const QString path = assets + QLatin1Char('/') + name;
        if (words[0] == "file") {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray(std::clamp(words.value(2).toInt(), 0, 4096), 'x'));
        } else if (words[0] == "folder") {
            QDir().mkpath(path);
        } else if (words[0] == "link") {
            (void)QFile::link(outside + QStringLiteral("/secret.png"), path);
        } else if (words[0] == "linked-folder") {
            (void)QFile::link(outside, path);
        } else if (words[0] == "pipe") {
            (void)::mkfifo(QFile::encodeName(path).constData(), 0600);
        }
    }
    return package;
}

// A local file an artboard may show: a regular file directly in the package's "Assets"
// folder, or one of the application's own.
bool isAllowedFile(const QUrl &url, const QString &assets)
{
    if (!url.isLocalFile())
        return true;
    const QString path = url.toLocalFile();
    if (path == QLatin1String("/tmp/placeholder") || SnapshotCoding::isApplicationOwnedFile(url))
        return true;
    struct stat status {
    };
    return QFileInfo(path).path() == assets && ::lstat(QFile::encodeName(path).constData(), &status) == 0
        && S_ISREG(status.st_mode);
}

} // namespace

GLIMMET_FUZZ_TARGET(TemplatePackage, "tests/model/templates/fuzz/TemplatePackage")
{
    // No shipped templates: the user's folder holds the one package the input makes.
    static InstalledTemplateRegistry registry([] { return QString(); });
    static GlimmetTemplateLoader loader(&registry);
    const QString outside = FileLocations::privateWorkingFolder(QStringLiteral("TemplatePackageFuzz"));
    if (outside.isEmpty())
        return;
    const QString folder = InstalledTemplateRegistry::userTemplatesDirectory();
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString package = writePackage(folder, outside, input);
    const QString assets = package + QStringLiteral("/Assets");
#ifdef GLIMMET_LIBFUZZER
    // Most inputs are no template; the loader's warning about each would flood the run.
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("glimmet.model.templates.warning=false"));
        return true;
    }();
    (void)quiet;
#endif
    loader.load(true);
    // A package that failed gave nothing.
    GLIMMET_FUZZ_CHECK(!loader.lastError() || loader.templates().empty());

    QFile document(package + QStringLiteral("/Document.json"));
    const QByteArray bytes = document.open(QIODevice::ReadOnly) ? document.readAll() : QByteArray();
    document.close();
    const QString fingerprint = GlimmetTemplateLoader::computeFingerprint(bytes, assets);
    GLIMMET_FUZZ_CHECK(fingerprint.size() == 16);
    if (const auto files = VXArtboardSnapshot::packageAssetFiles(assets)) {
        for (const QUrl &url : *files)
            GLIMMET_FUZZ_CHECK(isAllowedFile(url, assets));
    }
    for (const VXTemplate &templ : loader.templates()) {
        GLIMMET_FUZZ_CHECK(loader.fingerprint(templ.id) == fingerprint);
        const auto entry = loader.artboardSnapshots(templ.id);
        GLIMMET_FUZZ_CHECK(entry.has_value());
        if (!entry)
            continue;
        std::shared_ptr<VXArtboard> artboard;
        try {
            artboard = entry->snapshot.makeArtboard(entry->assetsURL, QUuid::createUuid());
        } catch (const std::exception &) {
            continue;
        }
        if (const auto *image = artboard->backgroundStyle().asImage(); image && image->ref.url()) {
            GLIMMET_FUZZ_CHECK(isAllowedFile(*image->ref.url(), assets));
        }
        for (const VXImageBlock &block : artboard->imageBlocks()) {
            if (const auto url = block.ref.url()) {
                GLIMMET_FUZZ_CHECK(isAllowedFile(*url, assets));
            }
        }
        for (const auto &device : artboard->models()) {
            for (const auto &url : { device->screenImageURL(), device->coverScreenImageURL() }) {
                if (url) {
                    GLIMMET_FUZZ_CHECK(isAllowedFile(*url, assets));
                }
            }
        }
    }
    // Later tests of the same program find the folder as they left it.
    QDir(folder).removeRecursively();
}
