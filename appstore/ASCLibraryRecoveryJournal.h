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
    // The display size and the App Store Connect locale of the group as the run that wrote
    // the journal knew them ("iPhone 6.3″", "it"), so that the group is named to the user
    // in words of their own; absent in journals of runs that did not know them.
    std::optional<QString> displayName;
    QString groupID;
    QUuid id = QUuid::createUuid();
    std::optional<QString> locale;
    QString localizationID;
    std::vector<ASCLibraryClient::Placement> original;
    QString phase;
    QString placementType;
    QDateTime startedAt;
    QStringList uploadedImageIDs;

    // An advisory lock beside the journal, held by the run that writes it so that another
    // instance of the program does not take a running replacement for an interrupted one.
    // The system drops it when the process ends, a killed one included.
    class Lock
    {
    public:
        Lock() = default;
        Lock(Lock &&other) noexcept;
        Lock &operator=(Lock &&other) noexcept;
        Lock(const Lock &) = delete;
        Lock &operator=(const Lock &) = delete;
        ~Lock();
        [[nodiscard]] bool isHeld() const { return m_fd >= 0; }

    private:
        friend struct ASCLibraryRecoveryJournal;
        int m_fd = -1;
    };

    // "Glimmet/Asset Library Recovery" in the user's Application Support folder.
    [[nodiscard]] static QString folder();
    // The folder, then the upper-case id and ".json"; creates nothing.
    [[nodiscard]] QString fileURL() const;
    [[nodiscard]] QByteArray encoded() const;
    // The file's content read back; nothing when a member is missing or of another type.
    [[nodiscard]] static std::optional<ASCLibraryRecoveryJournal> decode(const QByteArray &bytes);
    // Creates the folder and replaces the file atomically; throws std::runtime_error.
    void save() const;
    // The journal's lock file: the folder, then the upper-case id and ".lock".
    [[nodiscard]] QString lockURL() const;
    // Takes the lock without waiting; the answer is not held when another run holds it or
    // the folder does not exist yet.
    [[nodiscard]] Lock lock() const;
    // Whether a live run, in this process or another, holds the lock.
    [[nodiscard]] bool isLocked() const;
    // Removes the lock file, never the journal, which stays as the user's record. Only for a
    // journal that no run or start-up can take up again. Links are never followed, neither
    // the folder nor the file. Never throws.
    void removeLockFile() const;
};

// The text without the sentence that names a recovery record's file: the outcome a person
// reads keeps to what they can act on, the log keeps the path.
[[nodiscard]] QString ascWithoutRecoveryRecord(const QString &text);
// " Recovery record: " and the journal's file.
[[nodiscard]] QString ascRecoveryRecordSentence(const ASCLibraryRecoveryJournal &journal);

// UTC, whole seconds, "Z".
[[nodiscard]] QString ascRecoveryDate(const QDateTime &date);
