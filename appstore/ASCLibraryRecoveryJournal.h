#pragma once

#include "appstore/ASCLibraryClient.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>
#include <vector>

// The record of one replacement of one placement group, rewritten at every step so that
// the file tells how far a run got. Nothing reads it back: it is the user's record.
struct ASCLibraryRecoveryJournal {
    QString groupID;
    QUuid id = QUuid::createUuid();
    QString localizationID;
    std::vector<ASCLibraryClient::Placement> original;
    QString phase;
    QString placementType;
    QDateTime startedAt;
    QStringList uploadedImageIDs;

    // "Glimmet/Asset Library Recovery" in the user's Application Support folder.
    [[nodiscard]] static QString folder();
    // The folder, then the upper-case id and ".json"; creates nothing.
    [[nodiscard]] QString fileURL() const;
    [[nodiscard]] QByteArray encoded() const;
    // Creates the folder and replaces the file atomically; throws std::runtime_error.
    void save() const;
};

// One reserved library image; a copy named after its upload fingerprint lets a later run
// reuse the bytes that already reached App Store Connect.
struct ASCLibraryImageRecoveryRecord {
    QDateTime createdAt;
    std::optional<QString> fingerprint;
    QString imageID;
    QString libraryID;
    QString phase;

    [[nodiscard]] QByteArray encoded() const;
    // Decoded from a record file; std::nullopt for anything else.
    [[nodiscard]] static std::optional<ASCLibraryImageRecoveryRecord> decode(const QByteArray &bytes);
    // "image-<id>.json" and, for a valid fingerprint, "retry-<fingerprint>.json" with the
    // same bytes; an id holding "/" writes nothing. Throws std::runtime_error.
    void save(const QString &folder) const;
    // The record of an upload whose bytes reached App Store Connect; never throws.
    [[nodiscard]] static std::optional<ASCLibraryImageRecoveryRecord> retryRecord(
        const QString &fingerprint, const QString &folder);
    [[nodiscard]] static bool isValidFingerprint(const QString &fingerprint);
};

// UTC, whole seconds, "Z".
[[nodiscard]] QString ascRecoveryDate(const QDateTime &date);
