#pragma once

#include "model/package/GlimmetFilePayload.h"
#include "model/templates/VXArtboardSnapshotCoding.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class VXArtboard;

// The private working copy of an opened package's images ("Glimmet_Assets_<UUID>"
// in the private working folder, mode 0700). It belongs to one document and is
// removed with it.
class GlimmetAssetsFolder
{
public:
    // A new folder; none when it cannot be created as our own.
    static std::shared_ptr<GlimmetAssetsFolder> create();
    // Where a new folder would go (nothing is made).
    static QString newPath();
    ~GlimmetAssetsFolder();
    GlimmetAssetsFolder(const GlimmetAssetsFolder &) = delete;
    GlimmetAssetsFolder &operator=(const GlimmetAssetsFolder &) = delete;

    [[nodiscard]] const QString &path() const { return m_path; }

private:
    explicit GlimmetAssetsFolder(QString path);
    QString m_path;
};

// A document package: a folder "<name>.glimmet" with "Document.json", "Assets"
// and, when previews exist, "QuickLook".
class GlimmetPackage
{
public:
    using Files = std::map<QString, QByteArray>;

    struct StoredPreviews {
        std::optional<QByteArray> thumbnailPNG;
        std::optional<QByteArray> previewPDF;
    };

    // What a save writes, captured when the save begins.
    struct SaveSnapshot {
        GlimmetFilePayload payload;
        std::optional<QByteArray> thumbnailPNG;
        std::optional<QByteArray> previewPDF;
        // File name in "Assets" → bytes.
        Files imageAttachments;
        // File name in "Assets" → the file its bytes were read from.
        SnapshotAssetMap imageSources;
    };

    // The package's files before they go to disk.
    struct Contents {
        QByteArray documentJSON;
        Files assets;
        // Empty: no "QuickLook" folder.
        Files quickLook;
    };

    // What of a package on disk holds the user's work: the bytes of "Document.json" and,
    // per entry of "Assets", its size, time and inode. The Quick Look files are left out: the
    // program makes them again from the rest at every save, so rewriting them loses nothing.
    struct DiskState {
        QByteArray documentDigest;
        struct AssetFile {
            qint64 size = 0;
            qint64 modifiedNanoseconds = 0;
            quint64 inode = 0;
            friend bool operator==(const AssetFile &, const AssetFile &) = default;
        };
        std::map<QString, AssetFile> assets;
        friend bool operator==(const DiskState &, const DiskState &) = default;
    };

    struct Opened {
        GlimmetFilePayload payload;
        SnapshotAssetMap assets;
        // Holds the copies the asset URLs point at; none without "Assets".
        std::shared_ptr<GlimmetAssetsFolder> assetsFolder;
        StoredPreviews storedPreviews;
        // The package as read: of the "Document.json" that `payload` was decoded from,
        // whatever changed on disk since.
        DiskState diskState;
    };

    // Reads and checks a package. Throws GlimmetDocumentError (missing or unknown
    // format) or JsonDecodingError (a payload that does not decode).
    static Opened read(const QString &packagePath);

    // The image files the artboards show, by stored file name. `records` are the
    // artboards' records, taken at the same moment; where two different files share
    // a name, the later one is stored under a unique name that its records now carry.
    // Pictures named as images of the document are read through `documentAsset`; `sources`,
    // when given, gets the file each stored name was read from.
    // Throws GlimmetDocumentError when a shown image cannot be read.
    using DocumentAssetResolver = std::function<std::optional<QUrl>(const QString &)>;
    static Files collectImageAttachments(const std::vector<std::shared_ptr<VXArtboard>> &artboards,
        std::vector<VXArtboardSnapshot> &records, const DocumentAssetResolver &documentAsset = {},
        SnapshotAssetMap *sources = nullptr);

    // The package's files for a snapshot; "QuickLook" holds `quickLook` when not empty.
    // Throws the encoder's errors.
    static Contents contents(const SaveSnapshot &snapshot, Files quickLook = {});

    // Stores built-in background images in "Assets" and points the records at them.
    static void embedBundleBackgrounds(GlimmetFilePayload &payload, Files &assets);
    // "background-<UUID>.<ext>", not in `existing`, which it joins. The same resource
    // gets the same name on every save, so unchanged documents save identically.
    static QString embeddedBackgroundFileName(const QString &resourcePath, QSet<QString> &existing);

    // Writes the package beside `packagePath` and swaps it into place only once
    // every file is on disk. Throws GlimmetDocumentError; on failure whatever was
    // at `packagePath` is unchanged.
    static void write(const Contents &contents, const QString &packagePath);
    // Puts `quickLook` in place of the package's "QuickLook" folder in one step, so that a
    // reader finds the old files or the new ones, never none or half of them. Nothing is
    // written for empty files, or into a package or folder that a link stands in for. False
    // when the files could not be stored; the old ones then stay.
    static bool replaceQuickLook(const QString &packagePath, const Files &quickLook);
    // The package's state as it is on disk now; none when it has no readable "Document.json".
    [[nodiscard]] static std::optional<DiskState> diskState(const QString &packagePath);

    // The disk as a save sees it, for tests that stand in for a full one: the write of part
    // of a file (as ::write: the bytes taken, or -1 with errno set) and the bytes free in a
    // folder. nullopt returns to the system's.
    struct Disk {
        std::function<qint64(int descriptor, const char *bytes, qint64 count)> write;
        std::function<qint64(const QString &folder)> bytesFree;
    };
    static void overrideDiskForTesting(std::optional<Disk> disk);

    static inline const QString documentFileName = QStringLiteral("Document.json");
    static inline const QString assetsFolderName = QStringLiteral("Assets");
    static inline const QString quickLookFolderName = QStringLiteral("QuickLook");
    static inline const QString thumbnailFileName = QStringLiteral("Thumbnail.png");
    static inline const QString previewFileName = QStringLiteral("Preview.pdf");
    static inline const QString packageExtension = QStringLiteral("glimmet");
};
