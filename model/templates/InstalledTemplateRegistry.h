#pragma once

#include "model/templates/TemplateSource.h"
#include "platform/Observed.h"

#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// One template document found on disk.
struct InstalledTemplate {
    QString id;
    // The package folder itself.
    QString url;
    TemplateSource source = TemplateSource::bundled;
    // The package's name without its extension.
    QString filename;

    friend bool operator==(const InstalledTemplate &, const InstalledTemplate &) = default;
};

// Finds the template documents shipped in the resources ("Templates", "Assets/Templates")
// and those the user keeps in "Glimmet/Templates" under Application Support, and names
// each after its file. It reads nothing of a package beyond its "Document.json" being
// there; the template loader reads them. Main thread only.
class InstalledTemplateRegistry
{
public:
    // Where the shipped templates live; the application's resources by default.
    using ResourcesFolder = std::function<QString()>;

    explicit InstalledTemplateRegistry(ResourcesFolder resources = {});

    [[nodiscard]] static InstalledTemplateRegistry &shared();

    // Every package found by the last refresh; a user package replaces a shipped one of
    // the same identifier.
    [[nodiscard]] const std::map<QString, InstalledTemplate> &installedTemplates() const;
    // Rescans both kinds of folder; observers are told every time.
    void refresh();

    // The user's templates folder, created when it is missing (a failure is ignored).
    [[nodiscard]] static QString userTemplatesDirectory();

    // Lower case, spaces and underscores to hyphens, then only letters, digits (of any
    // script) and hyphens; may be empty.
    [[nodiscard]] static QString templateID(const QString &filename);
    // A folder "*.glimmet" (exact case) holding "Document.json".
    [[nodiscard]] static std::optional<InstalledTemplate> installedTemplate(const QString &path, TemplateSource source);
    // The packages directly inside a folder, hidden ones included.
    [[nodiscard]] static std::vector<InstalledTemplate> scanDirectory(const QString &folder, TemplateSource source);
    // Packages anywhere below the folder, skipping hidden entries and never looking inside
    // a package.
    [[nodiscard]] static std::vector<InstalledTemplate> findTemplatePackages(const QString &root);
    [[nodiscard]] static std::map<QString, InstalledTemplate> mergeTemplates(
        const std::vector<InstalledTemplate> &builtIn, const std::vector<InstalledTemplate> &user);
    [[nodiscard]] std::vector<InstalledTemplate> builtInTemplates() const;

    [[nodiscard]] ObservationRegistrar &registrar() const { return m_registrar; }

private:
    mutable ObservationRegistrar m_registrar;
    ResourcesFolder m_resources;
    Observed<std::map<QString, InstalledTemplate>> m_installed { m_registrar, "installedTemplates" };
};
