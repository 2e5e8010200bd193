/*
 * Answers the screenshot-set requests whose results change from one read to the next, and turns
 * chosen successful POSTs into errors after they took effect. watchSetRoute() clears handled when
 * the caller should go on; for a list of sets it only settles due deletions and leaves the listing
 * to the caller. watchLostAnswer() sees the reply once the effect stands. Both work on the
 * object's shared lists and on counters set beforehand.
 */
#include "tests/support/FakeAppStoreConnect.h"

#include <QCryptographicHash>
#include <algorithm>

namespace {

using Json = nlohmann::json;
using Reply = FakeAppStoreConnect::Reply;

std::string fakeWatchText(const QString &text)
{
    return text.toStdString();
}

// The pixel size a PNG's header states, or none for other bytes.
std::optional<std::pair<qint64, qint64>> fakeWatchPNGSize(const QByteArray &bytes)
{
    // Layout: 8 signature bytes, a 4-byte chunk length, the tag IHDR at 12, width at 16 and height
    // at 20, so 24 bytes are the least that can be read.
    if (bytes.size() < 24 || !bytes.startsWith("\x89PNG\r\n\x1a\n") || bytes.mid(12, 4) != "IHDR")
        return std::nullopt;
    // Big-endian: bytes 00 00 05 00 give 5 * 256 = 1280. The uchar cast keeps bytes from 0x80 up
    // from turning negative.
    const auto word = [&](int at) {
        return (qint64(uchar(bytes[at])) << 24) | (qint64(uchar(bytes[at + 1])) << 16)
            | (qint64(uchar(bytes[at + 2])) << 8) | qint64(uchar(bytes[at + 3]));
    };
    return std::make_pair(word(16), word(20));
}

} // namespace

// Screenshot lists with processing over reads, set deletion that shows over reads, and
// the screenshot order of a set; everything else falls through to the main routes.
FakeAppStoreConnect::Reply FakeAppStoreConnect::watchSetRoute(
    const Request &request, const QStringList &parts, bool *handled)
{
    *handled = true;
    const QByteArray method = request.method;
    const auto at = [&](int i) { return parts.value(i); };
    const auto notFound = [] { return error(404, "NOT_FOUND", "The specified resource does not exist."); };
    const auto setExists = [&](const QString &id) {
        return std::any_of(
            screenshotSets.begin(), screenshotSets.end(), [&](const ScreenshotSet &s) { return s.id == id; });
    };
    // A set takes its screenshots with it, else they would stay in the shared list with no set to
    // read them by.
    const auto eraseSet = [&](const QString &id) {
        screenshotSets.erase(std::remove_if(screenshotSets.begin(), screenshotSets.end(),
                                 [&](const ScreenshotSet &s) { return s.id == id; }),
            screenshotSets.end());
        screenshots.erase(
            std::remove_if(screenshots.begin(), screenshots.end(), [&](const Screenshot &s) { return s.setID == id; }),
            screenshots.end());
    };

    if (at(0) == "v1" && method == "GET" && at(1) == "appStoreVersionLocalizations" && parts.size() == 4
        && at(3) == "appScreenshotSets") {
        // A deleted set shows for its remaining reads, then is gone; the main route lists.
        for (auto pending = pendingSetDeletions.begin(); pending != pendingSetDeletions.end();) {
            const auto set = std::find_if(screenshotSets.begin(), screenshotSets.end(),
                [&](const ScreenshotSet &s) { return s.id == pending->first; });
            // The set went another way, so the pending entry has nothing left to count down.
            if (set == screenshotSets.end()) {
                pending = pendingSetDeletions.erase(pending);
                continue;
            }
            // Only reads of the set's own localization count towards its deletion.
            if (set->localizationID != at(2)) {
                ++pending;
                continue;
            }
            // With setDeletionReads at 2, two reads still list the set (2 to 1, 1 to 0) and the
            // third removes it before the listing.
            if (pending->second <= 0) {
                eraseSet(pending->first);
                pending = pendingSetDeletions.erase(pending);
                continue;
            }
            --pending->second;
            ++pending;
        }
        *handled = false;
        return {};
    }
    if (at(0) == "v1" && method == "DELETE" && at(1) == "appScreenshotSets" && parts.size() == 3) {
        // A set waiting to vanish is still listed but cannot be deleted again: the second DELETE
        // gets 404.
        if (!setExists(at(2)) || pendingSetDeletions.count(at(2)))
            return notFound();
        if (setDeletionReads > 0)
            pendingSetDeletions[at(2)] = setDeletionReads;
        else
            eraseSet(at(2));
        return TestSupport::LoopbackHttpServer::text(204, "");
    }
    if (at(0) == "v1" && method == "GET" && at(1) == "appScreenshotSets" && parts.size() == 4
        && at(3) == "appScreenshots") {
        if (!setExists(at(2)))
            return notFound();
        std::vector<Json> elements;
        for (Screenshot &shot : screenshots) {
            if (shot.setID != at(2))
                continue;
            Json attributes { { "fileName", fakeWatchText(shot.fileName) }, { "fileSize", shot.fileSize } };
            QString state = QStringLiteral("AWAITING_UPLOAD");
            if (shot.committed) {
                // The count is taken at the first read after the commit, so changing
                // screenshotProcessingReads later does not affect this screenshot. With 2, two
                // reads say UPLOAD_COMPLETE and the third gives the final state.
                if (!shot.processingReads)
                    shot.processingReads = screenshotProcessingReads;
                const bool failing = shot.failsProcessing
                    || std::any_of(failingScreenshotNames.begin(), failingScreenshotNames.end(),
                        [&](const QString &name) { return shot.fileName.endsWith(name); });
                if (*shot.processingReads > 0) {
                    --*shot.processingReads;
                    state = QStringLiteral("UPLOAD_COMPLETE");
                } else {
                    state = failing ? QStringLiteral("FAILED") : QStringLiteral("COMPLETE");
                }
                attributes["sourceFileChecksum"]
                    = QCryptographicHash::hash(shot.received, QCryptographicHash::Md5).toHex().toStdString();
                if (state == "COMPLETE") {
                    if (const auto size = fakeWatchPNGSize(shot.received))
                        attributes["imageAsset"] = { { "width", size->first }, { "height", size->second } };
                }
            } else {
                Json operations = Json::array();
                // A size of 2500 with parts of 1000 gives offsets 0, 1000 and 2000 and lengths
                // 1000, 1000 and 500. uploadPartSize must be above zero or the loop would not end.
                for (qint64 offset = 0, part = 0; offset < shot.fileSize; offset += uploadPartSize, ++part) {
                    QUrl url = baseURL();
                    url.setPath(QStringLiteral("/upload/%1/%2").arg(shot.id).arg(part));
                    operations.push_back({ { "method", "PUT" }, { "url", fakeWatchText(url.toString()) },
                        { "length", std::min(uploadPartSize, shot.fileSize - offset) }, { "offset", offset } });
                }
                attributes["uploadOperations"] = operations;
            }
            attributes["assetDeliveryState"] = { { "state", fakeWatchText(state) } };
            elements.push_back(
                { { "type", "appScreenshots" }, { "id", fakeWatchText(shot.id) }, { "attributes", attributes } });
        }
        // Paging comes after the loop, so screenshots outside the asked page have moved on a step
        // too.
        return page(request, elements);
    }
    if (at(0) == "v1" && method == "PATCH" && at(1) == "appScreenshotSets" && parts.size() == 5
        && at(3) == "relationships" && at(4) == "appScreenshots") {
        if (!setExists(at(2)))
            return notFound();
        const Json body = request.json();
        QStringList ordered;
        if (body.is_object() && body.contains("data") && body["data"].is_array()) {
            for (const Json &entry : body["data"]) {
                if (entry.is_object() && entry.value("type", "") == "appScreenshots" && entry.contains("id")
                    && entry["id"].is_string())
                    ordered.append(QString::fromStdString(entry["id"].get<std::string>()));
            }
        }
        std::vector<std::size_t> positions;
        QStringList current;
        for (std::size_t i = 0; i < screenshots.size(); ++i) {
            if (screenshots[i].setID == at(2)) {
                positions.push_back(i);
                current.append(screenshots[i].id);
            }
        }
        // Sorted copies compare as multisets: a missing, foreign or repeated id gives 409, while
        // ordered keeps the asked sequence.
        QStringList sortedOrdered = ordered;
        QStringList sortedCurrent = current;
        sortedOrdered.sort();
        sortedCurrent.sort();
        if (sortedOrdered != sortedCurrent)
            return error(409, "ENTITY_ERROR.RELATIONSHIP.INVALID", "The order must name every screenshot of the set.");
        // Copies are gathered first, since writing straight into the slots could overwrite a
        // screenshot still to be moved. The check above guarantees that each id is found.
        std::vector<Screenshot> shots;
        for (const QString &id : ordered)
            shots.push_back(
                *std::find_if(screenshots.begin(), screenshots.end(), [&](const Screenshot &s) { return s.id == id; }));
        // Only the set's own slots are refilled: with a1, b1, a2 stored and a2, a1 asked, the list
        // becomes a2, b1, a1.
        for (std::size_t i = 0; i < positions.size(); ++i)
            screenshots[positions[i]] = shots[i];
        return TestSupport::LoopbackHttpServer::text(204, "");
    }
    *handled = false;
    return {};
}

// Gives a 500 in place of a successful POST whose path has a lost-answer count left, or nothing to
// keep the reply. The created object stays, so a client that simply repeats the POST creates a
// second one.
std::optional<FakeAppStoreConnect::Reply> FakeAppStoreConnect::watchLostAnswer(
    const Request &request, const Reply &reply)
{
    if (request.method != "POST" || reply.status < 200 || reply.status > 299)
        return std::nullopt;
    int *lost = nullptr;
    if (request.path == QLatin1String("/v1/appScreenshotSets"))
        lost = &lostScreenshotSetAnswers;
    else if (request.path == QLatin1String("/v1/appScreenshots"))
        lost = &lostScreenshotAnswers;
    else if (request.path == QLatin1String("/v1/appStoreVersionLocalizations"))
        lost = &lostVersionLocalizationAnswers;
    if (!lost || *lost <= 0)
        return std::nullopt;
    --*lost;
    return error(500, "INTERNAL_ERROR", "An unexpected error occurred.");
}
