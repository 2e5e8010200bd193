#pragma once

#include "appstore/ASCLibraryClient.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>
#include <vector>

// The record of one replacement of one placement group, rewritten at every step so that
// the file tells how far a run got. A run killed half-way is recovered from it at the next
// start (ASCLibraryRecovery).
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
    // The file's content read back; nothing when a member is missing or of another type.
    [[nodiscard]] static std::optional<ASCLibraryRecoveryJournal> decode(const QByteArray &bytes);
    // Creates the folder and replaces the file atomically; throws std::runtime_error.
    void save() const;
};

// UTC, whole seconds, "Z".
[[nodiscard]] QString ascRecoveryDate(const QDateTime &date);
