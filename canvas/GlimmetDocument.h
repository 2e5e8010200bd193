#pragma once

#include "canvas/VXCanvasViewModel.h"
#include "model/package/GlimmetPackage.h"
#include "platform/Cancellable.h"
#include "platform/IdleParts.h"
#include "platform/Subject.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class AppStoreMetadataStoring;
class DocumentPreviewServicing;
class RenderEngineAPI;
class SnapshotEncodingError;

// One open document: the package on disk ("<name>.glimmet") and everything that
// belongs to it while it is open — the canvas view model, the render engine front
// end, the preview service, the App Store texts and the working copy of its images.
// Opening, saving, saving as, reverting and the modified state are the desktop
// behaviour of a document. Main thread only.
class GlimmetDocument : public std::enable_shared_from_this<GlimmetDocument>
{
public:
    using SaveSnapshot = GlimmetPackage::SaveSnapshot;

    // Told to the user when an opened document had parts that could not be read.
    struct ReadWarning {
        QString title;
        QString message;
        // One line per element left out.
        QStringList details;
    };

    // The view model a document works with: a new, empty one whose variants follow their
    // bases, or one of a document read from disk with its artboards installed (11 or more
    // load progressively).
    [[nodiscard]] static std::shared_ptr<VXCanvasViewModel> startViewModel(std::shared_ptr<RenderEngineAPI> engine,
        VXCanvasViewModel::Services services = VXCanvasViewModel::Services::standard());
    [[nodiscard]] static std::shared_ptr<VXCanvasViewModel> startViewModel(std::shared_ptr<RenderEngineAPI> engine,
        VXCanvasViewModel::ArtboardList artboards, bool layoutOnOpen,
        VXCanvasViewModel::Services services = VXCanvasViewModel::Services::standard());

    // A new untitled document, waiting for the template chooser.
    [[nodiscard]] static std::shared_ptr<GlimmetDocument> makeNew(
        VXCanvasViewModel::Services services = VXCanvasViewModel::Services::standard());
    // Reads a package. Throws GlimmetDocumentError or JsonDecodingError; nothing of a
    // failed open remains.
    [[nodiscard]] static std::shared_ptr<GlimmetDocument> open(
        const QString &packagePath, VXCanvasViewModel::Services services = VXCanvasViewModel::Services::standard());

    ~GlimmetDocument();
    GlimmetDocument(const GlimmetDocument &) = delete;
    GlimmetDocument &operator=(const GlimmetDocument &) = delete;

    [[nodiscard]] const std::shared_ptr<VXCanvasViewModel> &viewModel() const { return m_viewModel; }
    [[nodiscard]] const std::shared_ptr<RenderEngineAPI> &engine() const { return m_engine; }
    [[nodiscard]] const std::shared_ptr<DocumentPreviewServicing> &previewService() const { return m_previewService; }
    [[nodiscard]] const std::shared_ptr<AppStoreMetadataStoring> &appStoreMetadata() const
    {
        return m_appStoreMetadata;
    }
    [[nodiscard]] bool needsTemplateChooser() const { return m_needsTemplateChooser; }
    void setNeedsTemplateChooser(bool needed);
    // What could not be read when the document was opened; none when everything was.
    [[nodiscard]] const std::optional<ReadWarning> &readWarning() const { return m_readWarning; }

    // The document's own change notification; App Store text changes arrive here too.
    [[nodiscard]] Subject<bool> &objectWillChange() { return m_objectWillChange; }

    // The package's path; none for an untitled document.
    [[nodiscard]] const std::optional<QString> &filePath() const { return m_filePath; }
    // The package on disk as this document last read or wrote it; none for an untitled
    // document or a package whose "Document.json" could not be read back.
    [[nodiscard]] const std::optional<GlimmetPackage::DiskState> &savedPackageState() const { return m_packageState; }
    // The package name without ".glimmet", or "Untitled".
    [[nodiscard]] QString displayName() const;
    // Whether what would be saved differs from what was last opened or saved; true
    // also when the document cannot be encoded. Compares only after a change since
    // the last answer, so it is cheap to ask often.
    [[nodiscard]] bool isModified() const;
    // Counts the changes of what would be saved (model edits and App Store texts).
    [[nodiscard]] quint64 changeGeneration() const { return m_changeGeneration; }
    // The change generation at the last open or save.
    [[nodiscard]] quint64 cleanGeneration() const { return m_cleanGeneration; }
    // Counts the changes that may alter a picture of the artboards: those of what would be
    // saved, but a rename that orders no panorama. Reads the parts changed since the last answer,
    // once the artboards have loaded.
    [[nodiscard]] quint64 pictureGeneration() const;
    // 16 hexadecimal digits that differ whenever what a save would write differs; none when
    // something cannot be encoded. Reads only the parts changed since the last answer, so an
    // edit of one artboard costs the same in a document of any size.
    [[nodiscard]] std::optional<QString> contentFingerprint() const;

    // Saves to the document's package; throws GlimmetDocumentError (also without a path).
    void save();
    // Saves to `packagePath` (".glimmet" added when missing), which becomes the document's.
    void saveAs(QString packagePath);
    // Reads the package again, dropping unsaved changes; on failure nothing changes.
    void revert();
    // The window is closing: stops the preview service, tears the view model down and
    // removes the working copy of the images.
    void close();

    // The file of one of the document's own images by its name; none for a name that is
    // no plain file name (a path, "." or "..") or that the document does not hold.
    [[nodiscard]] std::optional<QUrl> assetURL(const QString &name) const;
    // Keeps the bytes as an image of the document, under the proposed name or, when a
    // different file holds it, the first free "<name>-2", "-3", ...; the name taken, or
    // none when the name is no plain file name or nothing could be written. An untitled
    // document gets its working folder for images here.
    std::optional<QString> importAsset(const QString &proposedName, const QByteArray &bytes);

    // The state to save. Throws GlimmetDocumentError when an image the document shows
    // cannot be read, rather than saving the document without it.
    [[nodiscard]] SaveSnapshot snapshot() const;
    // The package's files for a snapshot.
    [[nodiscard]] GlimmetPackage::Contents fileWrapper(const SaveSnapshot &snapshot) const;
    // Forwards every change of the App Store texts as a change of the document.
    void observeMetadataChanges();

    // The File menu items that stay disabled while a sheet is attached to the
    // document's window: "saveDocument:", "saveDocumentAs:", "renameDocument:", "moveDocument:".
    [[nodiscard]] static bool isSheetProtectedAction(const QString &action);
    // The menu validation with that rule: false for a protected action while the window
    // has a sheet, else the window's own answer.
    [[nodiscard]] static bool sheetAwareValidateAction(
        const QString &action, bool windowHasAttachedSheet, bool defaultValidation);

private:
    GlimmetDocument();
    void adopt(GlimmetPackage::Opened opened, const QString &packagePath, VXCanvasViewModel::Services services);
    void attachPreviewService();
    [[nodiscard]] GlimmetFilePayload currentPayload() const;
    // Everything of the payload but its artboards.
    [[nodiscard]] GlimmetFilePayload payloadWithoutArtboards() const;
    // The declined translations that still hold and that no waiting work covers.
    [[nodiscard]] std::optional<std::vector<DeclinedTranslationRecord>> declinedTranslationsToSave() const;
    // The view model's artboards, and while it is still loading the ones it has yet to show.
    [[nodiscard]] VXCanvasViewModel::ArtboardList artboardsToSave() const;
    // Takes the state as it is now as the clean one (after opening or saving).
    void markClean();
    // The payload without its artboards, read under a watch whose first change bumps the
    // generation; `artboards` gets the list to save.
    [[nodiscard]] GlimmetFilePayload watchedRest(VXCanvasViewModel::ArtboardList &artboards) const;
    // An artboard's record (what a save writes of it, its name last), the record's digest, and
    // the digest of what its pictures (and its neighbours') can show; all empty when it cannot
    // be encoded.
    struct ArtboardRead {
        QByteArray record;
        QByteArray digest;
        QByteArray pictureDigest;
    };
    [[nodiscard]] static ArtboardRead encodedArtboard(const VXArtboardSnapshot &record);
    // One artboard's values, read under a watch of its own that `watch` keeps.
    [[nodiscard]] VXArtboardSnapshot watchedRecord(
        const std::shared_ptr<VXArtboard> &artboard, Cancellable &watch) const;
    // The same, encoded.
    [[nodiscard]] ArtboardRead watchedArtboard(const std::shared_ptr<VXArtboard> &artboard, Cancellable &watch) const;
    // Takes in the clean state's encodings of the boards read by the last markClean(); every
    // answer that compares, prints or counts pictures comes after it.
    void settleCleanReads() const;
    // Reads again the parts changed since they were last read.
    void readChangedParts() const;
    // Compares the parts that changed since the last answer with the clean state.
    [[nodiscard]] bool differsFromClean() const;
    void noteChange() const;
    void writePackage(const QString &packagePath);
    // Why a save failed on a number JSON cannot hold: the artboard and the field when found.
    [[nodiscard]] QString unencodableReason(const SnapshotEncodingError &error) const;

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<RenderEngineAPI> m_engine;
    std::shared_ptr<DocumentPreviewServicing> m_previewService;
    std::shared_ptr<AppStoreMetadataStoring> m_appStoreMetadata;
    Cancellable m_metadataObservation;
    bool m_needsTemplateChooser = false;

    std::optional<QString> m_filePath;
    std::optional<GlimmetPackage::DiskState> m_packageState;
    std::shared_ptr<GlimmetAssetsFolder> m_assetsFolder;
    std::optional<ReadWarning> m_readWarning;
    // The artboards the view model was given to load; needed to save while it loads,
    // let go of once it has finished.
    mutable VXCanvasViewModel::ArtboardList m_loadingArtboards;
    // "Document.json" as last opened or saved, for the modified state, in parts: each
    // artboard's record's digest by its identifier (empty when it could not be encoded),
    // their order, and the rest of the payload. A change is compared by the part it touched,
    // so an edit of one artboard costs the same in a document of any size.
    // The digests, and whether every part could be encoded, come in with the pending reads.
    QList<QUuid> m_cleanOrder;
    mutable QHash<QUuid, QByteArray> m_cleanArtboards;
    QByteArray m_cleanRest;
    mutable bool m_cleanEncodable = false;
    // The artboards as they stand, each watched on its own; `equalsClean` and the digest of
    // its record (empty when it cannot be encoded) are worked out again only after its
    // watch fired.
    struct ArtboardState {
        std::weak_ptr<VXArtboard> artboard;
        Cancellable watch;
        bool equalsClean = false;
        QByteArray digest;
        // Of the record without what no picture shows.
        QByteArray pictureDigest;
    };
    // Moves the picture generation on when the artboard's pictures may differ from those of
    // its last read.
    void notePictureChange(ArtboardState &state, const QByteArray &pictureDigest) const;
    mutable std::unordered_map<const VXArtboard *, ArtboardState> m_artboardStates;
    // The boards markClean() read, encoded while a core is idle: a document of a thousand
    // boards takes tens of milliseconds to encode, which opening would otherwise wait for.
    struct PendingReads {
        struct Board {
            const VXArtboard *key;
            QUuid id;
            // Its place among the encodings, or none for a board kept as last read, whose
            // digest this is.
            std::optional<std::size_t> read;
            QByteArray keptDigest;
            // Read before: its pictures count as changed only when they differ.
            bool known;
        };
        std::vector<Board> boards;
        // None when every board was kept.
        std::unique_ptr<IdleParts<ArtboardRead>> reads;
    };
    mutable std::optional<PendingReads> m_pendingReads;
    // The artboards to save in their order, and the rest of the payload as it stands.
    mutable std::vector<const VXArtboard *> m_order;
    mutable QByteArray m_rest;
    // The fingerprint of the parts as last read, until one is read again.
    mutable std::optional<std::optional<QString>> m_fingerprint;
    mutable std::unordered_set<const VXArtboard *> m_changedArtboards;
    mutable int m_artboardsDiffering = 0;
    // The list of artboards and the rest of the payload, watched together.
    mutable bool m_restChanged = false;
    mutable bool m_restEqualsClean = true;
    // The modified state is worked out again only when the generation moved on.
    mutable quint64 m_changeGeneration = 0;
    mutable quint64 m_cleanGeneration = 0;
    mutable quint64 m_pictureGeneration = 0;
    mutable std::optional<std::pair<quint64, bool>> m_modifiedAtGeneration;
    mutable Cancellable m_changeWatch;
    Subject<bool> m_objectWillChange;
};
