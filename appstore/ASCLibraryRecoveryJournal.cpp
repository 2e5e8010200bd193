/*
 * Writes and reads back the JSON records that tell how far a screenshot replacement or an image
 * upload got, and guards a replacement's journal with a lock file beside it. Both kinds of record
 * become JSON through encoded(), reach the disk through one atomic write, and come back through a
 * decode() that answers nothing rather than a partial record. The lock sits on a separate file, so
 * that rewriting the journal, which puts a new file in place of the old one, cannot detach it. The
 * folder has to exist before lock() can succeed, and save() creates it.
 */
#include "appstore/ASCLibraryRecoveryJournal.h"

#include "platform/FileLocations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimeZone>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

using Json = nlohmann::json;

// QSaveFile writes to a temporary file and puts it in the target's place in commit(), so a reader
// finds either the old content or the new. A short write skips commit() and the old file stays.
void journalWriteAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()).toStdString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()).toStdString());
}

// mkpath also succeeds when the folder is already there, so each save can call this.
void journalMakeFolder(const QString &folder)
{
    if (!QDir().mkpath(folder))
        throw std::runtime_error(QStringLiteral("Could not create the folder %1.").arg(folder).toStdString());
}

QByteArray journalPretty(const Json &json)
{
    // nlohmann's object keeps its members sorted by key.
    return QByteArray::fromStdString(json.dump(2)) + '\n';
}

// A string member of a record, or none.
std::optional<QString> journalText(const Json &json, const char *key)
{
    // A member of another type counts as absent, so callers have one test for both.
    const auto found = json.find(key);
    if (found == json.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

// A lock is a regular file; anything else in its place is not one of ours.
bool isRegularFile(int fd)
{
    struct stat info {
    };
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

// Takes out what ascRecoveryRecordSentence puts in, so the two have to change together. The 36
// characters are a UUID without braces: 32 hex digits and 4 dashes. The space in front is
// optional, so a sentence that opens the text goes too, and each occurrence is removed.
QString ascWithoutRecoveryRecord(const QString &text)
{
    const QRegularExpression sentence(
        QStringLiteral(" ?Recovery record: [0-9A-Fa-f-]{36}\\.json in Recovery Records\\."));
    QString kept = text;
    kept.remove(sentence);
    return kept;
}

QString ascRecoveryRecordSentence(const ASCLibraryRecoveryJournal &journal)
{
    // The name alone: the Recovery Records command opens the folder, and a failure's
    // sentence stays short enough to read.
    return QStringLiteral(" Recovery record: %1 in Recovery Records.").arg(QFileInfo(journal.fileURL()).fileName());
}

// The Z is literal text in the format, so the conversion to UTC has to come first. 10:15:30.750 at
// +02:00 becomes 08:15:30Z; the fraction is cut off.
QString ascRecoveryDate(const QDateTime &date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QString ASCLibraryRecoveryJournal::folder()
{
    return FileLocations::appFolder() + QStringLiteral("/Asset Library Recovery");
}

QString ASCLibraryRecoveryJournal::fileURL() const
{
    return folder() + QLatin1Char('/') + id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json");
}

// displayName and locale are left out when unset instead of being written as null, and decode()
// reads their absence as none.
QByteArray ASCLibraryRecoveryJournal::encoded() const
{
    Json originals = Json::array();
    for (const auto &placement : original)
        originals.push_back(placement.toJson());
    Json uploaded = Json::array();
    for (const QString &imageID : uploadedImageIDs)
        uploaded.push_back(imageID.toStdString());
    Json json { { "groupID", groupID.toStdString() },
        { "id", id.toString(QUuid::WithoutBraces).toUpper().toStdString() },
        { "localizationID", localizationID.toStdString() }, { "original", originals }, { "phase", phase.toStdString() },
        { "placementType", placementType.toStdString() }, { "startedAt", ascRecoveryDate(startedAt).toStdString() },
        { "uploadedImageIDs", uploaded } };
    if (displayName)
        json["displayName"] = displayName->toStdString();
    if (locale)
        json["locale"] = locale->toStdString();
    return journalPretty(json);
}

// Works in two stages: first the required members must be there with the right type, then the id,
// the date and the lists must be readable. The phase may be any text, so whoever uses it has to
// expect words it does not know.
std::optional<ASCLibraryRecoveryJournal> ASCLibraryRecoveryJournal::decode(const QByteArray &bytes)
{
    // With exceptions turned off, broken JSON gives a discarded value, which is not an object and
    // fails the next test.
    const Json json = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    const auto text = [&json](const char *key) { return journalText(json, key); };
    const auto groupID = text("groupID");
    const auto id = text("id");
    const auto localizationID = text("localizationID");
    const auto phase = text("phase");
    const auto placementType = text("placementType");
    const auto started = text("startedAt");
    const auto original = json.find("original");
    const auto uploaded = json.find("uploadedImageIDs");
    if (!groupID || !id || !localizationID || !phase || !placementType || !started || original == json.end()
        || !original->is_array() || uploaded == json.end() || !uploaded->is_array())
        return std::nullopt;
    ASCLibraryRecoveryJournal journal;
    journal.id = QUuid::fromString(*id);
    journal.startedAt = QDateTime::fromString(*started, Qt::ISODate);
    // fromString reports bad input by a null id or an invalid date, not by throwing.
    if (journal.id.isNull() || !journal.startedAt.isValid())
        return std::nullopt;
    journal.groupID = *groupID;
    journal.displayName = text("displayName");
    journal.locale = text("locale");
    journal.localizationID = *localizationID;
    journal.phase = *phase;
    journal.placementType = *placementType;
    // One unreadable placement refuses the entire journal: a shortened list of originals would
    // look complete to whoever restores from it.
    try {
        for (const Json &placement : *original)
            journal.original.push_back(ASCLibraryClient::Placement::fromJson(placement));
    } catch (...) {
        return std::nullopt;
    }
    for (const Json &imageID : *uploaded) {
        if (!imageID.is_string())
            return std::nullopt;
        journal.uploadedImageIDs.append(QString::fromStdString(imageID.get<std::string>()));
    }
    return journal;
}

void ASCLibraryRecoveryJournal::save() const
{
    // QSaveFile does not create folders, so this has to come first.
    journalMakeFolder(folder());
    journalWriteAtomically(fileURL(), encoded());
}

// The source is left with -1, so its destructor closes nothing and the lock keeps a single owner.
ASCLibraryRecoveryJournal::Lock::Lock(Lock &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{
}

ASCLibraryRecoveryJournal::Lock &ASCLibraryRecoveryJournal::Lock::operator=(Lock &&other) noexcept
{
    // Without this test a self-move would close the descriptor and then go on holding its number.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

// The file stays behind: removing it while another process may have it open would let two
// of them lock different files of the same name.
ASCLibraryRecoveryJournal::Lock::~Lock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString ASCLibraryRecoveryJournal::lockURL() const
{
    return folder() + QLatin1Char('/') + id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".lock");
}

// Takes an exclusive flock that lasts as long as the returned Lock. It belongs to this one opening
// of the file, so a second lock() in the same process is refused as well while the first is held.
ASCLibraryRecoveryJournal::Lock ASCLibraryRecoveryJournal::lock() const
{
    Lock held;
    const QByteArray path = QFile::encodeName(lockURL());
    // O_CREAT makes the file but not the folder. O_NOFOLLOW refuses a link as the last part of the
    // path, O_NONBLOCK keeps open from waiting on a pipe, and O_CLOEXEC keeps a started program
    // from inheriting the descriptor and with it the lock.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0)
        return held;
    // The type is tested on the open descriptor, so the file tested is the file that gets locked.
    if (!isRegularFile(fd) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return held;
    }
    held.m_fd = fd;
    return held;
}

bool ASCLibraryRecoveryJournal::isLocked() const
{
    const QByteArray path = QFile::encodeName(lockURL());
    // No lock file: no run ever held it, or it was written before locks existed.
    // Never waiting on a pipe or a device put in its place, which no run locks.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Probes with a shared lock, which is refused while someone holds the exclusive one; two
    // probes at once do not take each other for a run. errno is read right after flock, before
    // close could change it, and closing gives the probe's own lock back.
    const bool locked = isRegularFile(fd) && ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

void ASCLibraryRecoveryJournal::removeLockFile() const
{
    struct stat info {
    };
    // lstat reports a link as a link, so a folder that is one ends the call here.
    if (::lstat(QFile::encodeName(folder()).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    const QByteArray path = QFile::encodeName(lockURL());
    if (::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode))
        ::unlink(path.constData());
}

// The fingerprint becomes part of a file name in save() and retryRecord(), so this test also keeps
// slashes and dots out of it. Upper-case digits are refused, which leaves one spelling per
// fingerprint.
bool ASCLibraryImageRecoveryRecord::isValidFingerprint(const QString &fingerprint)
{
    if (fingerprint.size() != 64)
        return false;
    return std::all_of(fingerprint.begin(), fingerprint.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
    });
}

QByteArray ASCLibraryImageRecoveryRecord::encoded() const
{
    Json json { { "createdAt", ascRecoveryDate(createdAt).toStdString() }, { "imageID", imageID.toStdString() },
        { "libraryID", libraryID.toStdString() }, { "phase", phase.toStdString() } };
    if (fingerprint)
        json["fingerprint"] = fingerprint->toStdString();
    return journalPretty(json);
}

std::optional<ASCLibraryImageRecoveryRecord> ASCLibraryImageRecoveryRecord::decode(const QByteArray &bytes)
{
    const Json json = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    const auto text = [&json](const char *key) { return journalText(json, key); };
    const auto created = text("createdAt");
    const auto imageID = text("imageID");
    const auto libraryID = text("libraryID");
    const auto phase = text("phase");
    if (!created || !imageID || !libraryID || !phase)
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(*created, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    std::optional<QString> fingerprint;
    // An absent fingerprint is allowed, but one of another type refuses the record; journalText
    // alone could not tell the two apart.
    if (json.contains("fingerprint")) {
        fingerprint = text("fingerprint");
        if (!fingerprint)
            return std::nullopt;
    }
    return ASCLibraryImageRecoveryRecord { date, fingerprint, *imageID, *libraryID, *phase };
}

// Writes the same bytes under two names: by image id and, when the fingerprint is valid, by
// fingerprint for retryRecord() to find. A later image with the same fingerprint replaces the
// retry file. If the second write throws, the first file is already in place.
void ASCLibraryImageRecoveryRecord::save(const QString &folder) const
{
    // The id comes from App Store Connect and names a file: it must not leave the folder.
    if (imageID.contains(QLatin1Char('/')) || imageID.isEmpty() || imageID == QLatin1String(".")
        || imageID == QLatin1String(".."))
        throw std::runtime_error("The image identifier cannot name a recovery record.");
    journalMakeFolder(folder);
    const QByteArray bytes = encoded();
    journalWriteAtomically(folder + QStringLiteral("/image-") + imageID + QStringLiteral(".json"), bytes);
    if (fingerprint && isValidFingerprint(*fingerprint))
        journalWriteAtomically(folder + QStringLiteral("/retry-") + *fingerprint + QStringLiteral(".json"), bytes);
}

std::optional<ASCLibraryImageRecoveryRecord> ASCLibraryImageRecoveryRecord::retryRecord(
    const QString &fingerprint, const QString &folder)
{
    if (!isValidFingerprint(fingerprint))
        return std::nullopt;
    QFile file(folder + QStringLiteral("/retry-") + fingerprint + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto record = decode(file.readAll());
    // The file's name is not enough: the fingerprint inside has to match too. A record without one
    // compares unequal and is refused.
    if (!record || record->fingerprint != fingerprint)
        return std::nullopt;
    // Just these three phases let a record be used for a retry; another word, known or not, gives
    // nothing.
    if (record->phase != QLatin1String("transferred") && record->phase != QLatin1String("processed")
        && record->phase != QLatin1String("processing-timed-out"))
        return std::nullopt;
    return record;
}
