#pragma once

#include "model/templates/InstalledTemplateRegistry.h"
#include "model/templates/TemplateSource.h"
#include "model/templates/VXArtboardSnapshot.h"
#include "model/templates/VXTemplate.h"
#include "model/templates/VXTemplateCatalog.h"
#include "model/templates/VXTemplateSet.h"
#include "platform/Observed.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// The stored artboard a template was made from, with every base artboard of its
// document (itself among them) and the document's "Assets" folder.
struct TemplateSnapshotEntry {
    VXArtboardSnapshot snapshot;
    std::vector<VXArtboardSnapshot> siblings;
    // Set by the loader whether or not the folder exists.
    std::optional<QString> assetsURL;

    friend bool operator==(const TemplateSnapshotEntry &, const TemplateSnapshotEntry &) = default;
};

// What one template document turned into.
struct LoadedTemplatePackage {
    std::vector<VXTemplate> templates;
    // None when the document has no base artboard.
    std::optional<VXTemplateSet> set;
    QHash<QString, TemplateSnapshotEntry> artboardSnapshots;
    // Template id to its document's fingerprint.
    QHash<QString, QString> fingerprints;
};

// Reads the installed template documents into one template set each (one template per
// base artboard), keeping beside every template the artboard it came from and a
// fingerprint of its document's files. One per process; main thread only.
class GlimmetTemplateLoader
{
public:
    explicit GlimmetTemplateLoader(InstalledTemplateRegistry *registry = nullptr);

    [[nodiscard]] static GlimmetTemplateLoader &shared();

    // Rescans the registry and reads every package again; without `force` only the
    // first call loads. Never fails: a package that cannot be read becomes lastError().
    void load(bool force);
    // The same, with the packages read and decoded on the thread pool: the call returns at
    // once with isLoading() set, and `done` runs on the main thread once the templates are
    // in place (at once when nothing is to load, after the running load when one reads). A
    // later load supersedes one still reading; the callers of both are answered when it is done.
    void loadInBackground(bool force, std::function<void()> done);

    [[nodiscard]] const std::vector<VXTemplate> &templates() const;
    [[nodiscard]] const std::vector<VXTemplateSet> &sets() const;
    [[nodiscard]] bool isLoading() const;
    // The description of the last package that failed during the current or last load.
    [[nodiscard]] const std::optional<QString> &lastError() const;
    [[nodiscard]] bool hasDiscovered() const;

    // The records of a template id, or none. Registers the read.
    [[nodiscard]] std::optional<TemplateSnapshotEntry> artboardSnapshots(const QString &templateID) const;
    // The fingerprint of the document the template came from; not observed.
    [[nodiscard]] std::optional<QString> fingerprint(const QString &templateID) const;

    // The compiled catalog with the loaded templates and sets, a loaded one replacing a
    // compiled one of the same id, handed to `done` on the main thread. Loads (unforced) in
    // the background first; a load still reading is waited for.
    void loadCatalogInBackground(std::function<void(VXTemplateCatalog)> done);
    // The catalog with this loader's templates and sets, each id once, a loaded one
    // replacing one of the catalog's.
    [[nodiscard]] VXTemplateCatalog merged(const VXTemplateCatalog &compiled) const;

    // A template document is a few kilobytes; a larger one is no template.
    static constexpr qint64 maxDocumentBytes = 16LL * 1024 * 1024;

    // One package: throws std::exception (the read or decoding error) when its document
    // cannot be read. Records the fingerprints of its templates.
    LoadedTemplatePackage loadPackage(const QString &packagePath, const QString &setID, TemplateSource source);
    // The same without recording anything (pure; any thread).
    [[nodiscard]] static LoadedTemplatePackage readPackage(
        const QString &packagePath, const QString &setID, TemplateSource source);
    // 16 lower-case hexadecimal digits over the document's bytes and the names and sizes
    // of the regular files and folders in the assets folder: never through a link, at most
    // maxAssetDepth levels and maxAssetEntries entries.
    [[nodiscard]] static QString computeFingerprint(const QByteArray &documentData, const QString &assetsPath);
    // Far beyond any template's images; a folder that deep or that full is no template's.
    static constexpr int maxAssetDepth = 8;
    static constexpr qsizetype maxAssetEntries = 4096;

    // Conversion of a template document's artboards (pure; any thread).
    // The base artboards, by sequence index, those without one by name.
    [[nodiscard]] static std::vector<VXArtboardSnapshot> templateArtboards(
        const std::vector<VXArtboardSnapshot> &artboards);
    [[nodiscard]] static VXTemplate makeTemplate(const VXArtboardSnapshot &snapshot, const QString &setID,
        qsizetype index, const std::optional<QString> &assetsURL, TemplateSource source);
    [[nodiscard]] static VXBackgroundStyle makeBackgroundStyle(
        const VXBackgroundStyleSnapshot &background, const std::optional<QString> &assetsURL);
    [[nodiscard]] static VXTemplateTextBlock makeTextBlock(const VXTextBlockSnapshot &block);
    // "template-bold-launch" gives "Bold Launch".
    [[nodiscard]] static QString displayName(const QString &setID);

    // Replaces the recorded artboards and fingerprints (tests and discovery).
    void setRecords(QHash<QString, TemplateSnapshotEntry> records, QHash<QString, QString> fingerprints = {});

    [[nodiscard]] ObservationRegistrar &registrar() const { return m_registrar; }

private:
    // A package read, or the description of why it could not be.
    struct PackageRead {
        std::optional<LoadedTemplatePackage> package;
        QString failure;
    };
    [[nodiscard]] static std::vector<PackageRead> readAll(const std::map<QString, InstalledTemplate> &installed);
    // Starts a load: false when an unforced one is not needed.
    [[nodiscard]] bool beginLoad(bool force);
    void finishLoad(std::vector<PackageRead> reads);

    mutable ObservationRegistrar m_registrar;
    InstalledTemplateRegistry *m_registry = nullptr;
    Observed<std::vector<VXTemplate>> m_templates { m_registrar, "templates" };
    Observed<std::vector<VXTemplateSet>> m_sets { m_registrar, "sets" };
    Observed<bool> m_isLoading { m_registrar, "isLoading", false };
    Observed<std::optional<QString>> m_lastError { m_registrar, "lastError" };
    Observed<QHash<QString, TemplateSnapshotEntry>> m_records { m_registrar, "artboardSnapshots" };
    QHash<QString, QString> m_fingerprints;
    Observed<bool> m_hasDiscovered { m_registrar, "hasDiscovered", false };
    // Tells a background read whether its loader still exists and its load is the latest.
    std::shared_ptr<int> m_generation = std::make_shared<int>(0);
    std::vector<std::function<void()>> m_waiting;
};
