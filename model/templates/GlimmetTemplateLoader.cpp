#include "model/templates/GlimmetTemplateLoader.h"

#include "model/ModelLogging.h"
#include "model/package/GlimmetFilePayload.h"
#include "model/templates/InstalledTemplateRegistry.h"
#include "platform/GuardedFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <algorithm>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <utility>

GlimmetTemplateLoader::GlimmetTemplateLoader(InstalledTemplateRegistry *registry)
    : m_registry(registry)
{
}

GlimmetTemplateLoader &GlimmetTemplateLoader::shared()
{
    static GlimmetTemplateLoader loader(&InstalledTemplateRegistry::shared());
    return loader;
}

bool GlimmetTemplateLoader::beginLoad(bool force)
{
    if (m_hasDiscovered.peek() && !force)
        return false;
    ++*m_generation;
    m_hasDiscovered.set(true);
    m_isLoading.set(true);
    m_lastError.replace(std::nullopt);
    return true;
}

std::vector<GlimmetTemplateLoader::PackageRead> GlimmetTemplateLoader::readAll(
    const std::map<QString, InstalledTemplate> &installed)
{
    std::vector<PackageRead> reads;
    for (const auto &[id, templ] : installed) {
        try {
            reads.push_back({ readPackage(templ.url, templ.id, templ.source), QString() });
        } catch (const std::exception &error) {
            reads.push_back({ std::nullopt, QString::fromUtf8(error.what()) });
        }
    }
    return reads;
}

void GlimmetTemplateLoader::finishLoad(std::vector<PackageRead> reads)
{
    m_templates.mutate([](std::vector<VXTemplate> &templates) { templates.clear(); });
    m_sets.mutate([](std::vector<VXTemplateSet> &sets) { sets.clear(); });
    m_records.mutate([](QHash<QString, TemplateSnapshotEntry> &records) { records.clear(); });
    m_fingerprints.clear();
    for (PackageRead &read : reads) {
        if (!read.package) {
            qCWarning(lcTemplateLoading).noquote() << "Skipped a template:" << read.failure;
            m_lastError.replace(read.failure);
            continue;
        }
        LoadedTemplatePackage &package = *read.package;
        m_templates.mutate([&](std::vector<VXTemplate> &templates) {
            templates.insert(templates.end(), std::make_move_iterator(package.templates.begin()),
                std::make_move_iterator(package.templates.end()));
        });
        if (package.set)
            m_sets.mutate([&](std::vector<VXTemplateSet> &sets) { sets.push_back(std::move(*package.set)); });
        m_records.mutate([&](QHash<QString, TemplateSnapshotEntry> &records) {
            for (auto it = package.artboardSnapshots.cbegin(); it != package.artboardSnapshots.cend(); ++it)
                records.insert(it.key(), it.value());
        });
        for (auto it = package.fingerprints.cbegin(); it != package.fingerprints.cend(); ++it)
            m_fingerprints.insert(it.key(), it.value());
    }
    m_isLoading.set(false);
}

void GlimmetTemplateLoader::load(bool force)
{
    if (!beginLoad(force))
        return;
    InstalledTemplateRegistry &registry = m_registry ? *m_registry : InstalledTemplateRegistry::shared();
    registry.refresh();
    finishLoad(readAll(registry.installedTemplates()));
    // A background load this one superseded has its answer too.
    for (const auto &waiting : std::exchange(m_waiting, {}))
        waiting();
}

void GlimmetTemplateLoader::loadInBackground(bool force, std::function<void()> done)
{
    if (!beginLoad(force)) {
        // The templates of a load still reading are not in place yet.
        if (done && m_isLoading.peek())
            m_waiting.push_back(std::move(done));
        else if (done)
            done();
        return;
    }
    if (done)
        m_waiting.push_back(std::move(done));
    InstalledTemplateRegistry &registry = m_registry ? *m_registry : InstalledTemplateRegistry::shared();
    registry.refresh();
    // A user's template may be anything on disk; its reading never holds the main thread.
    const std::weak_ptr<int> generation = m_generation;
    const int started = *m_generation;
    QThreadPool::globalInstance()->start([this, generation, started, installed = registry.installedTemplates()] {
        auto reads = std::make_shared<std::vector<PackageRead>>(readAll(installed));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, generation, started, reads] {
                const auto current = generation.lock();
                if (!current || *current != started)
                    return;
                finishLoad(std::move(*reads));
                for (const auto &waiting : std::exchange(m_waiting, {}))
                    waiting();
            },
            Qt::QueuedConnection);
    });
}

const std::vector<VXTemplate> &GlimmetTemplateLoader::templates() const
{
    return m_templates.get();
}

const std::vector<VXTemplateSet> &GlimmetTemplateLoader::sets() const
{
    return m_sets.get();
}

bool GlimmetTemplateLoader::isLoading() const
{
    return m_isLoading.get();
}

const std::optional<QString> &GlimmetTemplateLoader::lastError() const
{
    return m_lastError.get();
}

bool GlimmetTemplateLoader::hasDiscovered() const
{
    return m_hasDiscovered.get();
}

std::optional<TemplateSnapshotEntry> GlimmetTemplateLoader::artboardSnapshots(const QString &templateID) const
{
    const auto &records = m_records.get();
    const auto it = records.constFind(templateID);
    if (it == records.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QString> GlimmetTemplateLoader::fingerprint(const QString &templateID) const
{
    const auto it = m_fingerprints.constFind(templateID);
    if (it == m_fingerprints.constEnd())
        return std::nullopt;
    return *it;
}

void GlimmetTemplateLoader::setRecords(
    QHash<QString, TemplateSnapshotEntry> records, QHash<QString, QString> fingerprints)
{
    m_records.replace(std::move(records));
    m_fingerprints = std::move(fingerprints);
}

void GlimmetTemplateLoader::loadCatalogInBackground(std::function<void(VXTemplateCatalog)> done)
{
    loadInBackground(false, [this, done = std::move(done)] { done(merged(VXTemplateCatalog::shared())); });
}

VXTemplateCatalog GlimmetTemplateLoader::merged(const VXTemplateCatalog &compiled) const
{
    VXTemplateCatalog merged;
    merged.schemaVersion = compiled.schemaVersion;
    merged.tagGroups = compiled.tagGroups;
    QHash<QString, std::size_t> templateAt;
    const auto keepTemplate = [&](const VXTemplate &templ) {
        const auto it = templateAt.constFind(templ.id);
        if (it != templateAt.constEnd()) {
            merged.templates[*it] = templ;
            return;
        }
        templateAt.insert(templ.id, merged.templates.size());
        merged.templates.push_back(templ);
    };
    for (const auto &templ : compiled.templates)
        keepTemplate(templ);
    for (const auto &templ : m_templates.peek())
        keepTemplate(templ);
    QHash<QString, std::size_t> setAt;
    const auto keepSet = [&](const VXTemplateSet &set) {
        const auto it = setAt.constFind(set.id);
        if (it != setAt.constEnd()) {
            merged.sets[*it] = set;
            return;
        }
        setAt.insert(set.id, merged.sets.size());
        merged.sets.push_back(set);
    };
    for (const auto &set : compiled.sets)
        keepSet(set);
    for (const auto &set : m_sets.peek())
        keepSet(set);
    return merged;
}

LoadedTemplatePackage GlimmetTemplateLoader::loadPackage(
    const QString &packagePath, const QString &setID, TemplateSource source)
{
    LoadedTemplatePackage loaded = readPackage(packagePath, setID, source);
    for (auto it = loaded.fingerprints.cbegin(); it != loaded.fingerprints.cend(); ++it)
        m_fingerprints.insert(it.key(), it.value());
    return loaded;
}

LoadedTemplatePackage GlimmetTemplateLoader::readPackage(
    const QString &packagePath, const QString &setID, TemplateSource source)
{
    const QDir package(packagePath);
    const QString documentPath = package.filePath(QStringLiteral("Document.json"));
    const QString assetsPath = package.filePath(QStringLiteral("Assets"));

    const GuardedFile::Result read = GuardedFile::read(documentPath, maxDocumentBytes);
    if (!read.bytes)
        throw std::runtime_error(
            QStringLiteral("The template \"%1\" could not be read: %2").arg(documentPath, read.failure).toStdString());
    const QByteArray &bytes = *read.bytes;
    const GlimmetFilePayload payload = GlimmetFilePayload::decoded(bytes);
    const QString fingerprint = computeFingerprint(bytes, assetsPath);

    LoadedTemplatePackage loaded;
    const std::vector<VXArtboardSnapshot> bases = templateArtboards(payload.artboards);
    if (bases.empty())
        return loaded;
    VXTemplateSet set;
    set.id = setID;
    // A package named for people ("Studio iPad") keeps its capitals, which the identifier
    // made from it has lost.
    const QString packageName = QFileInfo(packagePath).completeBaseName();
    set.label = packageName.contains(QLatin1Char(' ')) && InstalledTemplateRegistry::templateID(packageName) == setID
        ? packageName.simplified()
        : displayName(setID);
    for (std::size_t i = 0; i < bases.size(); ++i) {
        VXTemplate templ = makeTemplate(bases[i], setID, qsizetype(i), assetsPath, source);
        loaded.artboardSnapshots.insert(templ.id, TemplateSnapshotEntry { bases[i], bases, assetsPath });
        loaded.fingerprints.insert(templ.id, fingerprint);
        set.items.push_back(VXSetItem { templ.id });
        loaded.templates.push_back(std::move(templ));
    }
    loaded.set = std::move(set);
    return loaded;
}

QString GlimmetTemplateLoader::computeFingerprint(const QByteArray &documentData, const QString &assetsPath)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(documentData);
    std::vector<std::string> lines;
    // The package's own entries only, told apart with lstat: a link (the folder itself
    // included) is never followed, so a link to "/" costs nothing. Folders are read in name
    // order, level by level, so the bounds cut the same entries on every machine.
    const auto entryType = [](const QString &path, qint64 *size) {
        struct stat status {
        };
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
            return 0;
        *size = status.st_size;
        return S_ISDIR(status.st_mode) ? 1 : (S_ISREG(status.st_mode) ? 2 : 0);
    };
    qint64 ignored = 0;
    std::vector<QString> level;
    if (entryType(assetsPath, &ignored) == 1)
        level.push_back(assetsPath);
    qsizetype entries = 0;
    for (int depth = 0; depth < maxAssetDepth && !level.empty() && entries < maxAssetEntries; ++depth) {
        std::vector<QString> next;
        for (const QString &folder : level) {
            const QDir dir(folder);
            for (const QString &name :
                dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
                if (entries == maxAssetEntries)
                    break;
                qint64 size = 0;
                const QString path = dir.filePath(name);
                const int type = entryType(path, &size);
                if (type == 0)
                    continue;
                ++entries;
                if (type == 1)
                    next.push_back(path);
                lines.push_back((name + QLatin1Char('|') + QString::number(type == 2 ? std::max<qint64>(size, 0) : 0))
                                    .toStdString());
            }
        }
        level = std::move(next);
    }
    // Byte order: the same on every machine, whatever its locale.
    std::sort(lines.begin(), lines.end());
    for (const std::string &line : lines)
        hash.addData(QByteArrayView(line.data(), qsizetype(line.size())));
    return QString::fromLatin1(hash.result().left(8).toHex());
}
