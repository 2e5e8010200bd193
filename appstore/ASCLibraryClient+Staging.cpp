/*
 * Takes a batch of images from local bytes to processed library images: each is reserved, sent in
 * the byte ranges the reservation lists, committed, and polled until its state is ready and its
 * specId is the expected one. prepareImages drives this through checkImages, stageImages and
 * waitForProcessing, in that order. Recovery records, saved as an image moves through its phases,
 * let a later call with the same fingerprint pick up an earlier upload. The reservation and the
 * commit are each paired with a read-back that can tell whether a request took effect although its
 * answer was lost. discardUncommitted later walks the shared reservations list to delete what
 * never got committed.
 */
#include "appstore/ASCAPIError.h"
#include "appstore/ASCJson.h"
#include "appstore/ASCLibraryClient.h"
#include "appstore/ASCLibraryFailure.h"
#include "platform/BoundedTaskGroup.h"
#include "platform/TaskOutcome.h"
#include "platform/gui/ASCOpaquePNG.h"

#include <QCryptographicHash>
#include <QSet>
#include <QUuid>
#include <algorithm>
#include <cmath>

namespace {

using Json = nlohmann::json;

// An absent key, a value that is not a string and a non-object all give nullopt. Callers compare
// the result directly with an expected QString, and a missing value then simply counts as unequal.
std::optional<QString> stagingString(const Json &object, const char *key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

// The pointer leads into `object`, so it is valid only while that JSON value lives unchanged.
// Callers therefore keep the whole answer in a local variable while they read from it.
const Json *stagingObject(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_object())
        return nullptr;
    return &*found;
}

// nlohmann's find gives end() on a non-object, so no separate check is needed here. A number
// written with a fraction, such as 12.0, is not an integer to is_number_integer and gives nullopt.
std::optional<qint64> stagingInteger(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer())
        return std::nullopt;
    return found->get<qint64>();
}

// An exception_ptr can only be inspected by rethrowing it. `error` must not be null, so the caller
// tests that first; an exception of another type, or another kind of ASCAPIError, gives false.
bool stagingIsHttpStatus(const std::exception_ptr &error, int status)
{
    try {
        std::rethrow_exception(error);
    } catch (const ASCAPIError &e) {
        return e.kind() == ASCAPIError::Kind::http && e.status() == status;
    } catch (...) {
    }
    return false;
}

// Whole seconds, cut rather than rounded, and never negative: 12.9 gives "12" and -3 gives "0".
QString stagingElapsed(double seconds)
{
    return QString::number(qint64(std::trunc(std::max(seconds, 0.0))));
}

// offset and length of one upload operation, checked against the byte count.
std::optional<std::pair<qint64, qint64>> stagingRange(const Json &operation, qint64 byteCount)
{
    const auto offset = stagingInteger(operation, "offset");
    const auto length = stagingInteger(operation, "length");
    // Comparing offset with byteCount - length avoids the overflow that offset + length could
    // cause. For 10 bytes, offset 6 with length 4 passes (6 > 6 is false) and offset 7 with length
    // 4 is refused (7 > 6). A length above byteCount makes the difference negative, so every
    // offset is refused.
    if (!offset || !length || *offset < 0 || *length <= 0 || *offset > byteCount - *length)
        return std::nullopt;
    return std::make_pair(*offset, *length);
}

// Whether a library image as App Store Connect describes it is the file `image`: same
// name and size, and the same MD5 digest where the answer carries one.
bool stagingDescribes(const Json &attributes, const ASCAPIClient::ASCImage &image)
{
    // Name and size must both be present here; a missing one counts as a different file.
    // stagingIsFile is the lenient counterpart, which accepts missing ones.
    if (stagingString(attributes, "fileName") != image.fileName
        || stagingInteger(attributes, "fileSize") != qint64(image.data.size()))
        return false;
    // A missing checksum does not speak against the image, since name and size have already
    // matched. The hex digits are compared without regard to case.
    const auto checksum = stagingString(attributes, "sourceFileChecksum");
    return !checksum
        || checksum->compare(QString::fromLatin1(QCryptographicHash::hash(image.data, QCryptographicHash::Md5).toHex()),
               Qt::CaseInsensitive)
        == 0;
}

// Whether a library image's name and size, where App Store Connect lists them, are the
// staged file's.
bool stagingIsFile(const Json &attributes, const ASCLibraryClient::StagedImage &image)
{
    // Only a contradiction counts: an attribute the answer leaves out is accepted, and a staged
    // size of 0 or less switches the size comparison off.
    const auto name = stagingString(attributes, "fileName");
    const auto size = stagingInteger(attributes, "fileSize");
    return (!name || *name == image.fileName) && (!size || image.fileSize <= 0 || *size == image.fileSize);
}

// Shared by the commit, its read-back and imageStates, so that a mismatch reads the same wherever
// it is found.
ASCLibraryFailure stagingOtherFile(const ASCLibraryClient::StagedImage &image)
{
    return ASCLibraryFailure(QStringLiteral("Transfer failed for %1: App Store Connect lists image %2 as another "
                                            "file. Existing placements were preserved.")
                                 .arg(image.fileName, image.id));
}

} // namespace

// A state in this list is not enough on its own: reusedUpload and ProcessingWait::read also want a
// specId, and treat an image without one as still being processed.
const QStringList &ascReadyImageStates()
{
    static const QStringList states { QStringLiteral("COMPLETE"), QStringLiteral("PREPARE_FOR_SUBMISSION"),
        QStringLiteral("READY_FOR_REVIEW"), QStringLiteral("APPROVED"), QStringLiteral("ACCEPTED") };
    return states;
}

// ProcessingWait::read ends the wait on these. reusedUpload spells out the same three states
// itself, next to AWAITING_UPLOAD, so a change here has to be weighed there too.
const QStringList &ascFailedImageStates()
{
    static const QStringList states { QStringLiteral("FAILED"), QStringLiteral("REJECTED"),
        QStringLiteral("ARCHIVED") };
    return states;
}

namespace {

// The upload operations of a reservation, which must cover the file's bytes exactly once.
const Json &stagingOperations(const Json &attributes, qint64 byteCount, const QString &imageID)
{
    // The reference returned at the end leads into `attributes`, so the caller must keep the
    // reservation's JSON alive while it uses the operations.
    const auto operationsEntry = attributes.find("uploadOperations");
    const bool usable = operationsEntry != attributes.end() && operationsEntry->is_array() && !operationsEntry->empty()
        && std::all_of(operationsEntry->begin(), operationsEntry->end(), [](const Json &o) { return o.is_object(); });
    // A missing, empty or malformed list is reported with the image's ID, because the reservation
    // already exists in the library. Ranges that do not add up, checked below, are reported as an
    // invalid response instead.
    if (!usable)
        throw ASCLibraryFailure(
            QStringLiteral("Image %1 was reserved, but its transfer instructions are unavailable. It "
                           "remains in Asset Library.")
                .arg(imageID));
    const Json &operations = *operationsEntry;
    std::vector<std::pair<qint64, qint64>> ranges;
    for (const Json &operation : operations) {
        const auto range = stagingRange(operation, byteCount);
        if (!range)
            throw ASCAPIError::invalidResponse();
        ranges.push_back(*range);
    }
    // Only this copy of the ranges is sorted, for the check below; the operations are returned,
    // and later sent, in the order they came in.
    std::stable_sort(ranges.begin(), ranges.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    // The end of the stretch covered so far, which each next range must start at. For 10 bytes,
    // (5,5) and (0,5) sort to (0,5), (5,5) and take it from 0 to 5 to 10. With (0,5) and (4,6) the
    // second offset 4 is not 5, an overlap, and the plan is refused; a gap fails the same way.
    qint64 covered = 0;
    for (const auto &[offset, length] : ranges) {
        if (offset != covered)
            throw ASCAPIError::invalidResponse();
        covered = offset + length;
    }
    // Catches a missing tail, which the loop cannot see: (0,5) alone for 10 bytes stops at 5.
    if (covered != byteCount)
        throw ASCAPIError::invalidResponse();
    return operations;
}

// One upload operation as the request it names; refused unless it is HTTPS with a method.
ASCHttpRequest stagingUploadRequest(const Json &operation, const QByteArray &data)
{
    const auto address = stagingString(operation, "url");
    const auto range = stagingRange(operation, data.size());
    const auto method = stagingString(operation, "method");
    const QUrl target(address.value_or(QString()), QUrl::StrictMode);
    // Everything is checked before a request is built, so the dereferences of range and method
    // below are sound. Strict parsing makes a malformed address invalid instead of having QUrl
    // repair it.
    if (!address || !target.isValid() || target.scheme() != QLatin1String("https") || !range || !method)
        throw ASCAPIError::invalidResponse();
    ASCHttpRequest request;
    request.method = method->toUtf8();
    request.url = target;
    // Two minutes for one operation, not for the whole file.
    request.timeoutMilliseconds = 120'000;
    const auto headers = operation.find("requestHeaders");
    if (headers != operation.end() && headers->is_array()) {
        // A header without a name or a value is left out; it does not make the operation unusable.
        for (const Json &header : *headers) {
            const auto name = stagingString(header, "name");
            const auto value = stagingString(header, "value");
            if (name && value)
                request.addHeader(name->toUtf8(), value->toUtf8());
        }
    }
    // Just this operation's slice of the file: offset 5 and length 5 of 10 bytes send bytes 5 to
    // 9.
    request.body = data.mid(range->first, range->second);
    return request;
}

} // namespace

// Looks for an earlier upload under the fingerprint and asks the server what became of it. Returns
// it when it can still be waited on, and nullopt when a fresh transfer is needed. It throws when
// the answer leaves the question open.
QCoro::Task<std::optional<ASCLibraryClient::StagedImage>> ASCLibraryClient::reusedUpload(
    ASCAPIClient::ASCImage image, QString libraryID, QString fingerprint, Log log, CancellationToken token)
{
    // A record made for another library is passed over and left as it is.
    auto record = ASCLibraryImageRecoveryRecord::retryRecord(fingerprint, recoveryDirectory);
    if (!record || record->libraryID != libraryID)
        co_return std::nullopt;
    const auto say = [&](const QString &line) {
        if (log)
            log(line);
    };
    Json answer;
    auto reading = captured([&] {
        return requestJSON("GET", url(QStringLiteral("/v1/appAssetLibraryImages/") + record->imageID), std::nullopt,
            std::nullopt, token);
    });
    const std::exception_ptr failure = (co_await reading).into(answer);
    // Only a 404 says that the earlier image is gone. Any other failure leaves its fate unknown,
    // so it goes to the caller instead of leading to a second upload.
    if (failure && !stagingIsHttpStatus(failure, 404))
        std::rethrow_exception(failure);
    if (failure) {
        record->phase = QStringLiteral("unavailable");
        record->save(recoveryDirectory);
        co_return std::nullopt;
    }
    const Json *data = stagingObject(answer, "data");
    const Json *attributes = data ? stagingObject(*data, "attributes") : nullptr;
    const auto state = attributes ? stagingString(*attributes, "state") : std::nullopt;
    // A state can only be present when `attributes` is not null, so this check also covers the
    // dereferences of `attributes` below.
    if (!data || stagingString(*data, "id") != record->imageID || !state)
        throw ASCAPIError::invalidResponse();
    const auto specId = stagingString(*attributes, "specId");
    const bool same = stagingDescribes(*attributes, image);
    // Still being processed: the bytes have arrived but no final state is known, or the state is
    // ready while the format is not yet assigned.
    const bool pending
        = *state == QLatin1String("UPLOAD_COMPLETE") || (ascReadyImageStates().contains(*state) && !specId);
    const double age = double(record->createdAt.secsTo(wallNow()));
    // Only a pending image can stall; a ready one with a specId is reused however old its record
    // is. A record marked by an earlier timeout stalls at once, any other when its age reaches
    // processingTimeout: were that 600, an age of 599 seconds would still be reused and 600 would
    // not.
    const bool stalled
        = pending && (record->phase == QLatin1String("processing-timed-out") || age >= processingTimeout);
    if (!same) {
        // Another file under the record's ID: the record can never be trusted again.
        record->phase = QStringLiteral("unusable");
        record->save(recoveryDirectory);
        say(QStringLiteral("Previous upload %1 is not %2. Starting a fresh transfer.")
                .arg(record->imageID, image.fileName));
    } else if (stalled) {
        // The record keeps its phase here, unlike in the branches before and after, because the
        // image is still the right file and may yet finish.
        say(QStringLiteral("Previous upload is still stalled: %1 (%2, image %3). Starting a fresh "
                           "transfer; the old library image is retained.")
                .arg(image.fileName, *state, record->imageID));
    } else if (*state == QLatin1String("FAILED") || *state == QLatin1String("REJECTED")
        || *state == QLatin1String("ARCHIVED") || *state == QLatin1String("AWAITING_UPLOAD")) {
        // A failed image, or one still without its bytes, will not become ready by waiting, so the
        // record is marked and a new reservation follows.
        record->phase = QStringLiteral("unusable");
        record->save(recoveryDirectory);
    } else {
        // From here on the image counts like a newly reserved one. The `true` marks it as reused,
        // which the progress lines and the totals in prepareImages rely on.
        reservedImageIDs.append(record->imageID);
        say(QStringLiteral("Reusing previous upload: %1 (%2).").arg(image.fileName, *state));
        co_return StagedImage { record->imageID, image.fileName, *record, true, qint64(image.data.size()) };
    }
    co_return std::nullopt;
}

// Creates the library image and gives back its "data" object, taken from the POST's answer or,
// failing that, from a lookup by name. The reference name must be unique, because it is the only
// key that lookup has.
QCoro::Task<nlohmann::json> ASCLibraryClient::reserve(ASCAPIClient::ASCImage image, QString libraryID,
    ASCLibraryCatalog::Target target, QString referenceName, CancellationToken token)
{
    const qint64 byteCount = image.data.size();
    const Json reservation { { "data",
        { { "type", "appAssetLibraryImages" },
            { "attributes",
                { { "fileName", image.fileName.toStdString() }, { "fileSize", byteCount },
                    { "category", target.category.toStdString() }, { "referenceName", referenceName.toStdString() } } },
            { "relationships",
                { { "assetLibrary",
                    { { "data", { { "type", "appAssetLibraries" }, { "id", libraryID.toStdString() } } } } } } } } } };
    // Noted before it is sent: a reservation whose answer never arrives can still be cleaned up.
    reservations.push_back({ referenceName, libraryID, image.fileName, byteCount });
    // Both lambdas capture this coroutine's locals by reference. That holds because retryingChange
    // is awaited before the coroutine ends.
    const auto send = [&]() -> QCoro::Task<Json> {
        auto sending
            = requestJSON("POST", url(QStringLiteral("/v1/appAssetLibraryImages")), reservation, std::nullopt, token);
        Json answer = co_await sending;
        if (!stagingObject(answer, "data"))
            throw ASCAPIError::invalidResponse();
        co_return std::move(answer["data"]);
    };
    // The reservation may exist although its answer was lost: find it by its name.
    const auto readBack = [&](std::exception_ptr) -> QCoro::Task<std::optional<Json>> {
        token.throwIfCancelled();
        auto lookup = get(QStringLiteral("/v1/appAssetLibraries/%1/images").arg(libraryID),
            { { QStringLiteral("filter[referenceName]"), referenceName } }, std::nullopt, token);
        std::vector<Json> found = co_await lookup;
        // No match means that no reservation is visible, and several would leave open which one is
        // meant; neither is taken as success.
        if (found.size() != 1)
            co_return std::nullopt;
        co_return std::move(found.front());
    };
    auto reserving = retryingChange<Json>(changePolicy(), changeWait(token), send, readBack, &mayBeUndone);
    co_return co_await reserving;
}

// Up to four stagings add to the list in turn, so the last entry need not be this one and the name
// decides. The search runs from the newest entry back, and an unknown name changes nothing. The
// flag is what makes discardUncommitted pass the entry over.
void ASCLibraryClient::markReservationCommitted(const QString &referenceName)
{
    for (auto entry = reservations.rbegin(); entry != reservations.rend(); ++entry) {
        if (entry->referenceName == referenceName) {
            entry->committed = true;
            return;
        }
    }
}

// Sends the ranges one after another and stops at the first refusal. The bytes and the operations
// are taken by value, so the coroutine owns them across its suspensions.
QCoro::Task<> ASCLibraryClient::transferBytes(
    QByteArray data, QString imageID, Json operations, CancellationToken token)
{
    for (const Json &operation : operations) {
        token.throwIfCancelled();
        ASCHttpRequest request = stagingUploadRequest(operation, data);
        // Compared in upper case, so that an operation saying "put" is passed on to perform just
        // like "PUT".
        const bool put = request.method.toUpper() == "PUT";
        auto sending = perform(std::move(request), put, std::nullopt, token);
        const Answer answer = co_await sending;
        // A status outside 200 to 299 must become a failure here; otherwise the loop would go on
        // and the image would be committed with bytes missing.
        if (answer.response.status < 200 || answer.response.status > 299) {
            // What the upload address answered, as the API's own refusals are told.
            QString cause = QStringLiteral("Server error (HTTP %1).").arg(answer.response.status);
            if (const auto summary = errorSummary(answer.body))
                cause = QStringLiteral("Server error (HTTP %1): %2").arg(answer.response.status).arg(*summary);
            throw ASCLibraryFailure(
                QStringLiteral("Transfer failed for reserved image %1: %2 Existing placements were preserved.")
                    .arg(imageID, cause));
        }
    }
}

// Tells the server that the bytes are complete, so it may only run once transferBytes has returned
// without throwing.
QCoro::Task<> ASCLibraryClient::commitTransfer(StagedImage staged, CancellationToken token)
{
    const QString &id = staged.id;
    const Json commit { { "data",
        { { "type", "appAssetLibraryImages" }, { "id", id.toStdString() },
            { "attributes", { { "uploaded", true } } } } } };
    // The bool merely gives retryingChange a value to hand back: it is always true, and a failure
    // leaves by exception.
    const auto send = [&]() -> QCoro::Task<bool> {
        auto sending
            = requestJSON("PATCH", url(QStringLiteral("/v1/appAssetLibraryImages/") + id), commit, std::nullopt, token);
        const Json committed = co_await sending;
        // An answer without "data" is accepted as a successful commit. Where there is one, it must
        // name this image and must not contradict its name or size.
        if (const Json *answered = stagingObject(committed, "data")) {
            if (stagingString(*answered, "id") != id)
                throw ASCLibraryFailure(
                    QStringLiteral("App Store Connect answered the commit of %1 with another image.")
                        .arg(staged.fileName));
            if (const Json *committedAttributes = stagingObject(*answered, "attributes");
                committedAttributes && !stagingIsFile(*committedAttributes, staged))
                throw stagingOtherFile(staged);
        }
        co_return true;
    };
    // A failed answer may still have taken effect: then the image's state says so.
    const auto readBack = [&](std::exception_ptr failure) -> QCoro::Task<std::optional<bool>> {
        // An ASCLibraryFailure comes from the checks in `send`, which saw an answer about the
        // wrong image or file. Reading the state afterwards could turn that refusal into a
        // success, so it is not tried.
        if (failureAs<ASCLibraryFailure>(failure))
            co_return std::nullopt;
        token.throwIfCancelled();
        auto reading = requestJSON(
            "GET", url(QStringLiteral("/v1/appAssetLibraryImages/") + id), std::nullopt, std::nullopt, token);
        const Json answer = co_await reading;
        const Json *answerData = stagingObject(answer, "data");
        const Json *answerAttributes = answerData ? stagingObject(*answerData, "attributes") : nullptr;
        const auto after = answerAttributes ? stagingString(*answerAttributes, "state") : std::nullopt;
        // Without a state, or with the image still awaiting its bytes, the commit has not shown
        // any effect. Any other state counts as committed, even FAILED: judging the processing is
        // left to waitForProcessing.
        if (!after || *after == QLatin1String("AWAITING_UPLOAD"))
            co_return std::nullopt;
        // Another file's state says nothing about this one's commit.
        if (!stagingIsFile(*answerAttributes, staged))
            throw stagingOtherFile(staged);
        co_return true;
    };
    auto committing = retryingChange<bool>(changePolicy(), changeWait(token), send, readBack, &mayBeUndone);
    (void)co_await committing;
}

// Gives back an image whose bytes the server has, either reused or newly sent. Without a
// fingerprint no earlier upload is looked for, though a record is still saved. stagingSteps is
// updated before each stage so that stagingJob can tell where a failure happened.
QCoro::Task<ASCLibraryClient::StagedImage> ASCLibraryClient::stageImage(ASCAPIClient::ASCImage image, QString libraryID,
    ASCLibraryCatalog::Target target, std::optional<QString> fingerprint, Log log, CancellationToken token)
{
    // 1. An earlier upload of the same content for the same destination.
    if (fingerprint) {
        auto reusing = reusedUpload(image, libraryID, *fingerprint, log, token);
        if (std::optional<StagedImage> reused = co_await reusing)
            co_return std::move(*reused);
    }

    // 2. A new reservation, 3. found by its name when its answer was lost.
    stagingSteps[image.fileName] = QStringLiteral("reserving");
    if (log)
        log(QStringLiteral("Transferring %1…").arg(image.fileName));
    // A fresh UUID makes the name unique to this attempt. It links the lookup after a lost answer,
    // the committed mark and the later clean-up.
    const QString referenceName
        = QStringLiteral("Glimmet-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const qint64 byteCount = image.data.size();
    auto reserving = reserve(image, libraryID, target, referenceName, token);
    const Json data = co_await reserving;
    const auto id = stagingString(data, "id");
    const Json *attributes = stagingObject(data, "attributes");
    if (!id || !attributes)
        throw ASCAPIError::invalidResponse();
    // An answer about another image must never be transferred to, placed or remembered.
    const auto answeredReference = stagingString(*attributes, "referenceName");
    // Name and size must be present and equal, while the reference name may be missing but must
    // not differ. This comes before the ID is stored anywhere.
    if (stagingString(*attributes, "fileName") != image.fileName || stagingInteger(*attributes, "fileSize") != byteCount
        || (answeredReference && *answeredReference != referenceName))
        throw ASCLibraryFailure(
            QStringLiteral("App Store Connect answered the reservation of %1 with another image (%2).")
                .arg(image.fileName, *id));

    // 4. The record of the reservation, then the transfer plan.
    reservedImageIDs.append(*id);
    // Saved before any byte is sent, so an interrupted transfer leaves a trace. A later
    // reusedUpload then finds the image in AWAITING_UPLOAD, marks the record unusable and starts
    // afresh.
    ASCLibraryImageRecoveryRecord record { wallNow(), fingerprint, *id, libraryID, QStringLiteral("reserved") };
    record.save(recoveryDirectory);
    // Only a state other than "AWAITING_UPLOAD" says the bytes are there; an absent one
    // is no proof of a finished transfer.
    const auto state = stagingString(*attributes, "state");
    if (!state || *state == QLatin1String("AWAITING_UPLOAD")) {
        // A reference into `data`, which stays in this coroutine until the end, so it remains
        // valid across the awaits.
        const Json &operations = stagingOperations(*attributes, byteCount, *id);
        // 5. The bytes.
        stagingSteps[image.fileName] = QStringLiteral("uploading");
        auto transferring = transferBytes(image.data, *id, operations, token);
        co_await transferring;
        // 6. The commit.
        stagingSteps[image.fileName] = QStringLiteral("committing");
        auto committing = commitTransfer(StagedImage { *id, image.fileName, record, false, byteCount }, token);
        co_await committing;
    }
    // Reached only after the commit, or when the state showed that none was needed. An exception
    // before this leaves the entry uncommitted, so discardUncommitted will look at it.
    markReservationCommitted(referenceName);
    record.phase = QStringLiteral("transferred");
    record.save(recoveryDirectory);
    co_return StagedImage { *id, image.fileName, record, false, byteCount };
}

// Asks for one image directly and for several through the library's filtered list. The list may
// hold fewer images than were asked for, so callers must match entries by ID and not by position.
QCoro::Task<std::vector<nlohmann::json>> ASCLibraryClient::fetchImageStates(
    QStringList ids, QString libraryID, std::optional<double> deadline, CancellationToken token)
{
    if (ids.size() == 1) {
        auto reading = requestJSON(
            "GET", url(QStringLiteral("/v1/appAssetLibraryImages/") + ids.front()), std::nullopt, deadline, token);
        const Json answer = co_await reading;
        const Json *data = stagingObject(answer, "data");
        if (answer.empty() || !data)
            throw ASCAPIError::invalidResponse();
        co_return std::vector<Json> { *data };
    }
    // The field list limits what comes back. An attribute that ProcessingWait::read or
    // stagingIsFile is to read must be named here too, or it will look absent whenever several
    // images are asked for at once.
    auto reading = get(QStringLiteral("/v1/appAssetLibraries/%1/images").arg(libraryID),
        { { QStringLiteral("filter[id]"), ids.join(QLatin1Char(',')) },
            { QStringLiteral("fields[appAssetLibraryImages]"),
                QStringLiteral("state,specId,stateDetails,fileName,fileSize") },
            { QStringLiteral("limit"), QStringLiteral("200") } },
        deadline, token);
    co_return co_await reading;
}

// The key under which an earlier upload is found again. The parts are hashed as a JSON array,
// whose quoting keeps them apart: "ab","c" and "a","bc" give different text. The index is one of
// the parts, so the same file at positions 0 and 1 has two fingerprints.
QString ASCLibraryClient::uploadFingerprint(const ASCAPIClient::ASCImage &image, int index,
    const ASCLibraryCatalog::Target &target, const QString &libraryID, const QString &reuseScope)
{
    // The literal prefix goes into the final hash. Changing it, or the order of the parts below,
    // changes every fingerprint, and earlier records are no longer found.
    const QString digest = QStringLiteral("SHA256 digest: ")
        + QString::fromLatin1(QCryptographicHash::hash(image.data, QCryptographicHash::Sha256).toHex());
    const Json parts = Json::array({ libraryID.toStdString(), reuseScope.toStdString(), std::to_string(index),
        target.assetSpec.specId.toStdString(), target.category.toStdString(), image.fileName.toStdString(),
        digest.toStdString() });
    const QByteArray text = QByteArray::fromStdString(parts.dump());
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

// Image i is checked against target i. prepareImages runs this before any request, so one
// unsuitable image stops the batch while nothing has been reserved yet.
void ASCLibraryClient::checkImages(
    const std::vector<ASCAPIClient::ASCImage> &images, const std::vector<ASCLibraryCatalog::Target> &targets)
{
    if (images.empty() || images.size() != targets.size())
        throw ASCAPIError::invalidResponse();
    for (std::size_t i = 0; i < images.size(); ++i) {
        const auto &image = images[i];
        // The tests for width and height come first because the rest of the condition dereferences
        // them.
        if (!image.width || !image.height
            || !targets[i].assetSpec.accepts(*image.width, *image.height, image.data.size()))
            throw ASCLibraryFailure(QStringLiteral("An image does not match the current App Store Connect format."));
        ASCOpaquePNG::validate(image.data, *image.width, *image.height);
    }
}

namespace {

// One staging as a job of the bounded group: the coroutine reports to `done` and is kept
// alive by the list that owns it.
QCoro::Task<> stagingJob(ASCLibraryClient *client, ASCAPIClient::ASCImage image, QString libraryID,
    ASCLibraryCatalog::Target target, std::optional<QString> fingerprint, ASCLibraryClient::Log log,
    CancellationToken token, BoundedTaskGroup<ASCLibraryClient::StagedImage>::Done done)
{
    std::exception_ptr failure;
    std::optional<ASCLibraryClient::StagedImage> staged;
    // Copied because `image` is moved away below, while the name is still needed to look up the
    // step that failed.
    const QString fileName = image.fileName;
    // Turns an exception into a value, so that `done` is called after a failure as well as after a
    // success. The lambda moves the parameters out and can therefore run only once.
    auto staging = captured([&] {
        return client->stageImage(
            std::move(image), std::move(libraryID), std::move(target), std::move(fingerprint), log, token);
    });
    failure = (co_await staging).into(staged);
    // Keeps the step of the first real failure. Once one job fails, the others are cancelled, and
    // their cancellations must not overwrite the cause.
    if (failure && !token.isCancelled() && !ascIsCancellation(failure) && client->failedStagingStep.isEmpty()) {
        // An image may fail before stageImage has noted a step, for instance while an earlier
        // upload is being looked up; "reserving" then stands in.
        const auto step = client->stagingSteps.find(fileName);
        client->failedStagingStep = step != client->stagingSteps.end() ? step->second : QStringLiteral("reserving");
    }
    done(failure, std::move(staged));
}

} // namespace

QCoro::Task<std::vector<ASCLibraryClient::StagedImage>> ASCLibraryClient::stageImages(
    std::vector<ASCAPIClient::ASCImage> images, std::vector<ASCLibraryCatalog::Target> targets,
    std::optional<QString> reuseScope, QString libraryID, Log log, OnStaged onStaged, double startedAt,
    CancellationToken token)
{
    // The start function below captures this pointer by copy and so shares the list of running
    // coroutines.
    const auto jobs = std::make_shared<std::vector<QCoro::Task<>>>();
    const int total = int(images.size());
    // One job for each image, at most four running at a time. `index` selects the image and its
    // target, so both vectors must have the same length, which checkImages has established.
    BoundedTaskGroup<StagedImage> group(
        std::size_t(total), 4,
        [&, jobs](std::size_t index, CancellationToken jobToken, BoundedTaskGroup<StagedImage>::Done done) {
            std::optional<QString> fingerprint;
            // Without a reuse scope there is no fingerprint, and stageImage then always makes a
            // new transfer.
            if (reuseScope)
                fingerprint = uploadFingerprint(images[index], int(index), targets[index], libraryID, *reuseScope);
            jobs->push_back(stagingJob(this, images[index], libraryID, targets[index], std::move(fingerprint), log,
                std::move(jobToken), std::move(done)));
        },
        token);
    int stored = 0;
    for (;;) {
        auto waiting = group.next();
        const auto completion = co_await std::move(waiting);
        if (!completion)
            break;
        // The first failure stops the batch: the remaining jobs are cancelled before the exception
        // leaves. If the caller has cancelled, that is what gets reported, since the job's failure
        // may be no more than its consequence.
        if (completion->failure || token.isCancelled()) {
            group.cancelAll();
            if (token.isCancelled())
                throw CancellationError();
            std::rethrow_exception(completion->failure);
        }
        // Counts finished images, not positions: three images finishing in the order 2, 0, 1 are
        // reported as 1/3, 2/3 and 3/3.
        ++stored;
        const StagedImage &staged = *group.result(completion->index);
        if (log)
            log(QStringLiteral("Prepared %1/%2: %3 (%4, %5s elapsed).")
                    .arg(stored)
                    .arg(total)
                    .arg(staged.fileName,
                        staged.reused ? QStringLiteral("reused previous upload") : QStringLiteral("new transfer"),
                        stagingElapsed(now() - startedAt)));
        if (onStaged) {
            auto reporting = onStaged(stored, total);
            co_await reporting;
        }
        // Asked for only after the finished image has been reported, so a slow onStaged holds back
        // the next transfer and a throwing one lets no further job start here.
        group.startNext();
    }
    // waitForProcessing pairs images with targets by position, so the order of the input matters
    // here, not the order in which the jobs finished.
    co_return group.orderedResults();
}

namespace {

// What a processing wait knows of its images between readings.
struct ProcessingWait {
    using StagedImage = ASCLibraryClient::StagedImage;
    using UploadedImage = ASCLibraryClient::UploadedImage;

    // Runs parallel to `targets`: targets[i] holds the format expected for staged[i]. Neither may
    // be reordered or shortened alone.
    std::vector<StagedImage> staged;
    std::vector<ASCLibraryCatalog::Target> targets;
    QString recoveryDirectory;
    ASCLibraryClient::Log log;
    ASCLibraryClient::OnProcessed onProcessed;
    double t0 = 0;
    // Added to the end of failure and stall messages. It brings its own leading space, so an empty
    // one leaves no gap.
    QString suffix;
    // Keyed by image ID. An entry means that both the ready state and the expected format are
    // confirmed, and the wait is over when there are as many entries as staged images.
    std::map<QString, UploadedImage> ready;
    // The status last logged for each image ID, so that repeated readings log only changes.
    std::map<QString, QString> lastStatus;
    // When an image last changed its status or became ready, on the same clock as t0. The early
    // stall check measures from here.
    double lastProgress = 0;

    int count() const { return int(staged.size()); }
    void say(const QString &line) const
    {
        if (log)
            log(line);
    }
    // Shrinks from one reading to the next: an image once ready is not asked about again.
    QStringList pendingIDs() const
    {
        QStringList ids;
        for (const StagedImage &image : staged) {
            if (!ready.count(image.id))
                ids.append(image.id);
        }
        return ids;
    }
    QStringList waitingEntries() const
    {
        QStringList entries;
        for (const StagedImage &image : staged) {
            if (ready.count(image.id))
                continue;
            const auto status = lastStatus.find(image.id);
            entries.append(
                QStringLiteral("%1 (%2, image %3)")
                    .arg(image.fileName,
                        status != lastStatus.end() ? status->second : QStringLiteral("awaiting status"), image.id));
        }
        return entries;
    }
    // Marks the images not yet ready as timed out, so that a retry checks them first.
    ASCLibraryProcessingStall giveUp(double now) const
    {
        // Builds the stall and returns it, leaving the throw to the caller. The records are
        // changed as copies, which lets the method be const.
        for (const StagedImage &image : staged) {
            if (ready.count(image.id))
                continue;
            ASCLibraryImageRecoveryRecord record = image.recovery;
            record.phase = QStringLiteral("processing-timed-out");
            // A record that cannot be saved must not hide the stall, so each failure is dropped
            // and the next image still gets its turn.
            try {
                record.save(recoveryDirectory);
            } catch (...) {
            }
        }
        const QStringList entries = waitingEntries();
        const qint64 elapsed = qint64(std::trunc(std::max(now - t0, 0.0)));
        // With 3 of 5 images ready after 300.7 seconds this reads "after 300s: 5/5 transferred,
        // 3/5 ready"; %2 is used twice. The names and the suffix go into one arg call, so a
        // percent sign with a digit in a file name is not taken for a placeholder.
        return ASCLibraryProcessingStall(
            QStringLiteral("Processing is still unconfirmed after %1s: %2/%2 transferred, %3/%2 ready. Waiting: %4.%5 "
                           "Retry rechecks each image, keeps those now ready, and starts fresh transfers for images "
                           "still stalled.")
                .arg(elapsed)
                .arg(count())
                .arg(qsizetype(ready.size()))
                .arg(entries.join(QStringLiteral(", ")), suffix),
            qint64(ready.size()), qint64(entries.size()), elapsed);
    }
    // One image's state as the store states it, with the format still to be confirmed
    // and the store's detail codes.
    static QString statusText(const QString &state, const Json &attributes, const std::optional<QString> &specId)
    {
        // COMPLETE without a specId becomes "COMPLETE; confirming format", and codes follow after
        // another semicolon, joined by commas. Since read compares this whole text, a new code
        // alone also counts as a change.
        QStringList codes;
        if (const auto details = attributes.find("stateDetails"); details != attributes.end() && details->is_array()) {
            for (const Json &detail : *details) {
                if (const auto code = stagingString(detail, "code"))
                    codes.append(*code);
            }
        }
        QString status = state;
        if (state == QLatin1String("COMPLETE") && !specId)
            status += QStringLiteral("; confirming format");
        if (!codes.isEmpty())
            status += QStringLiteral("; ") + codes.join(QStringLiteral(", "));
        return status;
    }
    // Takes one reading of the pending images; throws when one failed or is another file.
    void read(const std::vector<Json> &answer, const QStringList &pending, double now)
    {
        // Problems are collected over the whole reading and thrown together at the end. One
        // message then names every bad image, and those that became ready in the same reading are
        // still recorded.
        QStringList problems;
        QSet<QString> seen;
        for (const Json &object : answer) {
            const auto id = stagingString(object, "id");
            const Json *attributes = stagingObject(object, "attributes");
            const auto state = attributes ? stagingString(*attributes, "state") : std::nullopt;
            // An entry that was not asked for, comes twice or lacks an ID or state makes the whole
            // reading invalid. An image merely missing from the answer is no error and stays
            // pending.
            if (!id || !pending.contains(*id) || seen.contains(*id) || !state)
                throw ASCAPIError::invalidResponse();
            seen.insert(*id);
            // Always finds an image, because the ID was just seen in `pending`, which is built
            // from `staged`. Its distance from the beginning later serves as the index into
            // `targets`.
            const auto position
                = std::find_if(staged.begin(), staged.end(), [&](const StagedImage &image) { return image.id == *id; });
            const StagedImage &image = *position;
            // The state belongs to some other file, so it must count neither as ready nor as
            // progress.
            if (!stagingIsFile(*attributes, image)) {
                problems.append(QStringLiteral("App Store Connect lists image %1 as another file than %2")
                                    .arg(image.id, image.fileName));
                continue;
            }
            const auto specId = stagingString(*attributes, "specId");
            const QString status = statusText(*state, *attributes, specId);
            const auto last = lastStatus.find(*id);
            if (last == lastStatus.end() || last->second != status) {
                say(QStringLiteral("%1: %2 (%3s processing).").arg(image.fileName, status, stagingElapsed(now - t0)));
                lastStatus[*id] = status;
                lastProgress = now;
            }
            // A failed state is a problem, and a ready one counts only when it comes with a
            // specId. Everything else, including ready without a specId, is left pending for the
            // next reading.
            if (ascFailedImageStates().contains(*state)) {
                problems.append(QStringLiteral("Apple reported %1 for %2").arg(status, image.fileName));
            } else if (ascReadyImageStates().contains(*state) && specId) {
                const QString expected = targets[std::size_t(position - staged.begin())].assetSpec.specId;
                if (*specId != expected)
                    problems.append(QStringLiteral("Apple matched %1 to format %2, expected %3")
                                        .arg(image.fileName, *specId, expected));
                else
                    markReady(image, *specId, *state, now);
            }
        }
        if (!problems.isEmpty())
            throw ASCLibraryFailure(QStringLiteral("%1. %2 transferred; %3 confirmed ready.%4")
                                        .arg(problems.join(QStringLiteral("; ")))
                                        .arg(count())
                                        .arg(qsizetype(ready.size()))
                                        .arg(suffix));
    }
    void markReady(const StagedImage &image, const QString &specId, const QString &state, double now)
    {
        // Entered first, so that the count given to onProcessed and to the log line already
        // includes this image.
        ready[image.id] = UploadedImage { image.id, specId, state };
        lastProgress = now;
        if (onProcessed)
            onProcessed(int(ready.size()), count());
        ASCLibraryImageRecoveryRecord record = image.recovery;
        record.phase = QStringLiteral("processed");
        record.save(recoveryDirectory);
        say(QStringLiteral("Ready %1/%2: %3.").arg(qsizetype(ready.size())).arg(count()).arg(image.fileName));
    }
    // To be called only when every image is ready: operator[] would insert an empty entry for a
    // missing one. The result follows the order of `staged`, not the order of completion.
    std::vector<UploadedImage> inOrder()
    {
        std::vector<UploadedImage> ordered;
        for (const StagedImage &image : staged)
            ordered.push_back(ready[image.id]);
        return ordered;
    }
};

} // namespace

// Reads the states about every two seconds until all images are ready. It ends otherwise by an
// exception: cancellation, a failure that read or a request reports, or a stall when the time runs
// out.
QCoro::Task<std::vector<ASCLibraryClient::UploadedImage>> ASCLibraryClient::waitForProcessing(
    std::vector<StagedImage> staged, QString libraryID, std::vector<ASCLibraryCatalog::Target> targets, Log log,
    OnProcessed onProcessed, double stallAfter, bool waitForAll, bool replacementStarted, CancellationToken token)
{
    QSet<QString> distinct;
    for (const StagedImage &image : staged)
        distinct.insert(image.id);
    // `ready` is keyed by ID, so a repeated ID would keep the wait from ever completing: three
    // images with two distinct IDs would stop at 2 of 3.
    if (distinct.size() != qsizetype(staged.size()))
        throw ASCAPIError::invalidResponse();
    const double t0 = now();
    // Designated initializers must follow the order in which ProcessingWait declares its members.
    ProcessingWait wait { .staged = std::move(staged),
        .targets = std::move(targets),
        .recoveryDirectory = recoveryDirectory,
        .log = std::move(log),
        .onProcessed = std::move(onProcessed),
        .t0 = t0,
        .suffix = replacementStarted ? QString() : QStringLiteral(" No replacement was started."),
        .ready = {},
        .lastStatus = {},
        .lastProgress = t0 };
    const double deadline = t0 + processingTimeout;
    double nextReport = t0 + 15;
    // A failed reading or pause is the store's failure before the deadline and a stall after it.
    const auto failedWait = [&](const std::exception_ptr &failure) {
        // Cancellation is tested first because it may itself have caused the failure. Every path
        // throws, so the code after a call to this lambda can rely on success.
        if (token.isCancelled())
            throw CancellationError();
        if (now() < deadline)
            std::rethrow_exception(failure);
        throw wait.giveUp(now());
    };
    // With a processingTimeout of zero or less, the wait gives up without a single request.
    if (deadline <= now())
        throw wait.giveUp(now());
    for (;;) {
        token.throwIfCancelled();
        const QStringList pendingIDs = wait.pendingIDs();
        std::vector<Json> answer;
        auto fetching = captured([&] { return fetchImageStates(pendingIDs, libraryID, deadline, token); });
        if (const std::exception_ptr fetchFailure = (co_await fetching).into(answer))
            failedWait(fetchFailure);
        wait.read(answer, pendingIDs, now());
        // Tested before the stall and the deadline, so images that become ready in the last
        // reading still count as success.
        if (int(wait.ready.size()) == wait.count())
            co_return wait.inOrder();
        // Giving up early takes three things: at least one image ready, a caller that does not
        // insist on all, and no change for stallAfter seconds. With stallAfter 60 and the last
        // change at second 100, that is the first reading from second 160 on.
        if (!wait.ready.empty() && !waitForAll && now() - wait.lastProgress >= stallAfter)
            throw wait.giveUp(now());
        if (now() >= nextReport) {
            wait.say(QStringLiteral("Apple is still processing after %1s. %2/%3 ready. Waiting: %4.")
                         .arg(stagingElapsed(now() - t0))
                         .arg(qsizetype(wait.ready.size()))
                         .arg(wait.count())
                         .arg(wait.waitingEntries().join(QStringLiteral(", "))));
            // Counted from this report and not from the planned time, so a slow request does not
            // cause several reports in a row.
            nextReport = now() + 15;
        }
        auto pausing = captured([&] { return pause(2, deadline, token); });
        if (const std::exception_ptr pauseFailure = (co_await pausing).failure)
            failedWait(pauseFailure);
        // Checked after the pause, so that no further reading begins once the deadline has passed.
        if (now() >= deadline)
            throw wait.giveUp(now());
    }
}

QCoro::Task<std::vector<ASCLibraryClient::UploadedImage>> ASCLibraryClient::prepareImages(
    std::vector<ASCAPIClient::ASCImage> images, QString libraryID, std::vector<ASCLibraryCatalog::Target> targets,
    std::optional<QString> reuseScope, Log log, OnStaged onStaged, OnProcessed onProcessed, CancellationToken token)
{
    checkImages(images, targets);
    const double t0 = now();
    const int count = int(images.size());
    if (log)
        log(QStringLiteral("Preparing %1 image(s), up to 4 transfers at once…").arg(count));
    auto staging = stageImages(images, targets, reuseScope, libraryID, log, onStaged, t0, token);
    const std::vector<StagedImage> staged = co_await staging;
    // Reports 0 ready before the wait begins, so the caller learns the total before the first
    // image is done.
    if (onProcessed)
        onProcessed(0, int(staged.size()));
    const auto reused = std::count_if(staged.begin(), staged.end(), [](const StagedImage &s) { return s.reused; });
    if (log)
        log(QStringLiteral("Prepared %1/%2 (%3 newly transferred; %4 reused). Waiting for Apple to process the images…")
                .arg(qsizetype(staged.size()))
                .arg(count)
                .arg(qsizetype(staged.size()) - reused)
                .arg(reused));
    // `true` demands all images, which leaves the stallAfter of 0 without effect: only
    // processingTimeout limits the wait. `false` makes messages say that no replacement was
    // started.
    auto waiting = waitForProcessing(staged, libraryID, targets, log, onProcessed, 0, true, false, token);
    co_return co_await waiting;
}

// A batch of one without progress callbacks. front() is sound because waitForProcessing returns
// one entry for each staged image or throws.
QCoro::Task<ASCLibraryClient::UploadedImage> ASCLibraryClient::prepareImage(ASCAPIClient::ASCImage image,
    QString libraryID, ASCLibraryCatalog::Target target, std::optional<QString> reuseScope, Log log,
    CancellationToken token)
{
    auto preparing = prepareImages({ std::move(image) }, std::move(libraryID), { std::move(target) },
        std::move(reuseScope), std::move(log), {}, {}, token);
    const std::vector<UploadedImage> ready = co_await preparing;
    co_return ready.front();
}

// One reading without waiting. Entries without an ID or state are skipped here, where
// ProcessingWait::read would throw, so the caller must expect that some staged images are missing
// from the map.
QCoro::Task<std::map<QString, QString>> ASCLibraryClient::imageStates(
    std::vector<StagedImage> staged, QString libraryID, CancellationToken token)
{
    std::map<QString, QString> states;
    // Nothing staged means no request at all, and so no query with an empty ID filter.
    if (staged.empty())
        co_return states;
    QStringList ids;
    for (const StagedImage &image : staged)
        ids.append(image.id);
    auto fetching = fetchImageStates(ids, libraryID, std::nullopt, token);
    const std::vector<Json> answer = co_await fetching;
    for (const Json &object : answer) {
        const auto id = stagingString(object, "id");
        const Json *attributes = stagingObject(object, "attributes");
        const auto state = attributes ? stagingString(*attributes, "state") : std::nullopt;
        if (!id || !state)
            continue;
        // An answer that named another library image must not be placed in this file's stead.
        for (const StagedImage &image : staged) {
            if (image.id == *id && !stagingIsFile(*attributes, image))
                throw stagingOtherFile(image);
        }
        states[*id] = *state;
    }
    co_return states;
}

// Deletes library images that were reserved but never committed and returns the IDs it deleted.
// Entries before index `from` are left alone, which lets a caller limit the clean-up to its later
// reservations.
QCoro::Task<QStringList> ASCLibraryClient::discardUncommitted(std::size_t from, CancellationToken token)
{
    // Returned empty when the rate limit still holds for more than 60 seconds: 61 seconds left
    // skip the clean-up, 60 do not.
    QStringList removed;
    // A clean-up is no reason to keep the user waiting for a long hold.
    if (rateLimitUntil - now() > 60)
        co_return removed;
    for (std::size_t i = from; i < reservations.size(); ++i) {
        // A copy, because the awaits below suspend this coroutine; if the list grew meanwhile, a
        // reference into it could be left dangling.
        const Reservation reservation = reservations[i];
        if (reservation.committed)
            continue;
        // Each reservation has its own try, so a failure in one ends neither the loop nor the
        // method. An image that could not be deleted is simply not in the result.
        try {
            // The reference name is this reservation's alone; only an image that still
            // awaits its bytes, as the file reserved, goes.
            auto finding = get(QStringLiteral("/v1/appAssetLibraries/%1/images").arg(reservation.libraryID),
                { { QStringLiteral("filter[referenceName]"), reservation.referenceName } }, std::nullopt, token);
            const std::vector<Json> found = co_await finding;
            for (const Json &object : found) {
                const auto id = stagingString(object, "id");
                const Json *attributes = stagingObject(object, "attributes");
                const auto reference = attributes ? stagingString(*attributes, "referenceName") : std::nullopt;
                // State, name and size must all be present and match before anything is deleted; a
                // missing attribute spares the image. Only the reference name may be absent, as
                // the query has already filtered by it.
                if (!id || !attributes || stagingString(*attributes, "state") != QStringLiteral("AWAITING_UPLOAD")
                    || stagingString(*attributes, "fileName") != reservation.fileName
                    || stagingInteger(*attributes, "fileSize") != reservation.fileSize
                    || (reference && *reference != reservation.referenceName))
                    continue;
                auto deleting = requestJSON("DELETE", url(QStringLiteral("/v1/appAssetLibraryImages/") + *id),
                    std::nullopt, std::nullopt, token);
                co_await deleting;
                // Added only after the DELETE has returned without throwing, so the list holds no
                // ID whose deletion failed.
                removed.append(*id);
            }
        } catch (...) {
        }
    }
    co_return removed;
}
