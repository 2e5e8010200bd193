/*
 * Scans folders for template packages and keeps them in one observed map from identifier to
 * template. refresh gathers the shipped packages through builtInTemplates and the user's through
 * scanDirectory, merges them and replaces the map in one step; the constructor itself scans
 * nothing. installedTemplate is the one test for a package and gives it the identifier by which
 * duplicates are settled: among shipped packages the first found stays, while a user package
 * replaces a shipped one.
 */
#include "model/templates/InstalledTemplateRegistry.h"

#include "platform/FileLocations.h"

#include <QChar>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

const QString packageExtension = QStringLiteral("glimmet");
const QString documentFile = QStringLiteral("Document.json");

QFileInfoList directEntries(const QString &folder, bool withHidden)
{
    QDir::Filters filters = QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot;
    if (withHidden)
        filters |= QDir::Hidden;
    // The order decides which of several packages with the same identifier is kept, so sorting by
    // name keeps that choice from depending on the file system's own order.
    return QDir(folder).entryInfoList(filters, QDir::Name);
}

void findBelow(const QString &folder, std::vector<InstalledTemplate> &found)
{
    for (const QFileInfo &entry : directEntries(folder, false)) {
        if (const auto templ
            = InstalledTemplateRegistry::installedTemplate(entry.filePath(), TemplateSource::bundled)) {
            found.push_back(*templ);
            continue;
        }
        // A linked folder could lead back up the tree.
        if (entry.isDir() && !entry.isSymLink())
            findBelow(entry.filePath(), found);
    }
}

} // namespace

InstalledTemplateRegistry::InstalledTemplateRegistry(ResourcesFolder resources)
    : m_resources(resources ? std::move(resources) : ResourcesFolder([] { return FileLocations::resources(); }))
{
}

InstalledTemplateRegistry &InstalledTemplateRegistry::shared()
{
    static InstalledTemplateRegistry registry;
    return registry;
}

const std::map<QString, InstalledTemplate> &InstalledTemplateRegistry::installedTemplates() const
{
    return m_installed.get();
}

void InstalledTemplateRegistry::refresh()
{
    const std::vector<InstalledTemplate> builtIn = builtInTemplates();
    const std::vector<InstalledTemplate> user = scanDirectory(userTemplatesDirectory(), TemplateSource::user);
    m_installed.replace(mergeTemplates(builtIn, user));
}

QString InstalledTemplateRegistry::userTemplatesDirectory()
{
    const QString folder = FileLocations::applicationSupport() + QStringLiteral("/Glimmet/Templates");
    QDir().mkpath(folder);
    return folder;
}

QString InstalledTemplateRegistry::templateID(const QString &filename)
{
    QString lowered = filename.toLower();
    lowered.replace(QLatin1Char(' '), QLatin1Char('-'));
    lowered.replace(QLatin1Char('_'), QLatin1Char('-'));
    QString id;
    // Whole code points are tested, because a letter stored as two surrogates would otherwise be
    // judged in halves and lost.
    for (const char32_t c : lowered.toUcs4()) {
        // Combining marks count as letters: a decomposed "é" stays whole.
        if (c == U'-' || QChar::isLetterOrNumber(c) || QChar::isMark(c))
            id += QString::fromUcs4(&c, 1);
    }
    return id;
}

std::optional<InstalledTemplate> InstalledTemplateRegistry::installedTemplate(
    const QString &path, TemplateSource source)
{
    const QFileInfo info(path);
    if (info.suffix() != packageExtension || !info.isDir())
        return std::nullopt;
    if (!QFileInfo::exists(QDir(path).filePath(documentFile)))
        return std::nullopt;
    InstalledTemplate templ;
    // Only the last extension goes: "a.b.glimmet" gives the filename "a.b", and templateID then
    // drops the dot, which leaves "ab".
    templ.filename = info.completeBaseName();
    templ.id = templateID(templ.filename);
    templ.url = info.filePath();
    templ.source = source;
    return templ;
}

std::vector<InstalledTemplate> InstalledTemplateRegistry::scanDirectory(const QString &folder, TemplateSource source)
{
    std::vector<InstalledTemplate> found;
    if (!QFileInfo(folder).isDir())
        return found;
    for (const QFileInfo &entry : directEntries(folder, true)) {
        if (const auto templ = installedTemplate(entry.filePath(), source))
            found.push_back(*templ);
    }
    return found;
}

std::vector<InstalledTemplate> InstalledTemplateRegistry::findTemplatePackages(const QString &root)
{
    std::vector<InstalledTemplate> found;
    if (QFileInfo(root).isDir())
        findBelow(root, found);
    return found;
}

std::map<QString, InstalledTemplate> InstalledTemplateRegistry::mergeTemplates(
    const std::vector<InstalledTemplate> &builtIn, const std::vector<InstalledTemplate> &user)
{
    std::map<QString, InstalledTemplate> merged;
    for (const auto &templ : builtIn)
        merged.insert_or_assign(templ.id, templ);
    // User packages go in second so that they overwrite. Two of them can also collide: "My Card"
    // and "my_card" both become "my-card", and the later one in the list stays.
    for (const auto &templ : user)
        merged.insert_or_assign(templ.id, templ);
    return merged;
}

std::vector<InstalledTemplate> InstalledTemplateRegistry::builtInTemplates() const
{
    const QString resources = m_resources();
    // An empty path would turn the folders below into "/Templates" and "/Assets/Templates" at the
    // root of the file system.
    if (resources.isEmpty())
        return {};
    std::vector<InstalledTemplate> found
        = scanDirectory(resources + QStringLiteral("/Templates"), TemplateSource::bundled);
    const auto nested = scanDirectory(resources + QStringLiteral("/Assets/Templates"), TemplateSource::bundled);
    found.insert(found.end(), nested.begin(), nested.end());
    // The deep search runs only when both usual folders gave nothing; unlike them, it passes over
    // hidden entries.
    if (found.empty())
        found = findTemplatePackages(resources);
    QSet<QString> seen;
    std::vector<InstalledTemplate> unique;
    for (auto &templ : found) {
        if (seen.contains(templ.id))
            continue;
        // The identifier has to be recorded before the move, which may leave templ without it.
        seen.insert(templ.id);
        unique.push_back(std::move(templ));
    }
    return unique;
}
