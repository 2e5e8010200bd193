#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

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
