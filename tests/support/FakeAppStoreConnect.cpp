/*
 * Plays part of the App Store Connect API over HTTPS on the loopback interface, keeping its
 * objects in memory where tests can fill and inspect them. A request enters through answer(),
 * which may serve a queued fault, then checks the bearer token on /v1/ paths, and passes on to
 * route(). That tries the upload path, watchSetRoute() and libraryRoute() before its own
 * endpoints. Effects are stored before the reply goes back through the hooks, so a reply can be
 * replaced or lost while the change stands. Some GETs change state as well, because processing and
 * delays are counted in reads.
 */
#include "tests/support/FakeAppStoreConnect.h"

#include "platform/Clock.h"
#include "platform/FileLocations.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSslKey>
#include <algorithm>

namespace {

using Json = nlohmann::json;
using Reply = FakeAppStoreConnect::Reply;

// A version in one of these states blocks a second one for the same app and platform in the POST
// below.
const QStringList fakeEditableStates { "PREPARE_FOR_SUBMISSION", "DEVELOPER_REJECTED", "METADATA_REJECTED", "REJECTED",
    "DEVELOPER_REMOVED_FROM_SALE" };

std::string fakeText(const QString &text)
{
    return text.toStdString();
}

Json fakeOptional(const std::optional<QString> &text)
{
    return text ? Json(text->toStdString()) : Json(nullptr);
}

Reply fakeJson(const Json &value, int status = 200)
{
    return TestSupport::LoopbackHttpServer::json(value, status);
}

QByteArray fakeBase64URL(const QByteArray &segment, bool *ok)
{
    // Token segments are base64url without padding: e30 decodes to {}. The abort flag makes a
    // stray character a failure instead of being skipped, which is what ok reports.
    const auto decoded = QByteArray::fromBase64Encoding(segment,
        QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals | QByteArray::AbortOnBase64DecodingErrors);
    *ok = bool(decoded);
    return decoded.decoded;
}

}

QString FakeAppStoreConnect::queryValue(const QUrlQuery &query, const QString &key)
{
    // Decoded names let a key such as filter[platform] match although its brackets came
    // percent-encoded. The first match wins; a missing key and an empty value both come back as an
    // empty string.
    for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (name == key)
            return value;
    }
    return {};
}

namespace {

QString fakeQueryValue(const QUrlQuery &query, const QString &key)
{
    return FakeAppStoreConnect::queryValue(query, key);
}

} // namespace

FakeAppStoreConnect::FakeAppStoreConnect(std::shared_ptr<Clock> clock)
    : FakeAppStoreConnect(std::move(clock), Start {})
{
}

// Builds the TLS server around one identity, taken from start when it carries one and generated
// otherwise. A passed identity lets several instances present certificates from the same
// authority.
FakeAppStoreConnect::FakeAppStoreConnect(std::shared_ptr<Clock> clock, Start start)
    : m_clock(std::move(clock))
    , m_identity(start.identity ? *start.identity : FakeAscCrypto::generateServerIdentity())
    , m_folder(FileLocations::privateWorkingFolder() + QStringLiteral("/fake-asc-XXXXXX"))
{
    // The CA certificate lies in the working folder as a PEM file, next to the in-memory copy that
    // authorities() parses.
    m_authorityFile = m_folder.filePath(QStringLiteral("authority.pem"));
    QFile file(m_authorityFile);
    if (file.open(QIODevice::WriteOnly))
        file.write(m_identity.caCertificatePem);
    file.close();

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(m_identity.serverCertificatePem, QSsl::Pem));
    tls.setPrivateKey(QSslKey(m_identity.serverKeyPem, QSsl::Ec, QSsl::Pem));
    // As the server side, this only means that no client certificate is asked for; what clients
    // check of the server is set on their side.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server = std::make_unique<TestSupport::LoopbackHttpServer>(tls, start.port);
    // The handler captures this, so the object must keep its address for as long as the server
    // runs.
    m_server->fallback([this](const Request &request) { return answer(request); });
}

FakeAppStoreConnect::~FakeAppStoreConnect() = default;

// The static identity is generated on the first call and shared by later ones, so a client that
// trusts its authority once can go on trusting instances started later in the process.
FakeAppStoreConnect::Start FakeAppStoreConnect::forTheProcessSession()
{
    static const FakeAscCrypto::ServerIdentity identity = FakeAscCrypto::generateServerIdentity();
    return Start { identity };
}

QUrl FakeAppStoreConnect::baseURL() const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(m_server->port()));
}

QList<QSslCertificate> FakeAppStoreConnect::authorities() const
{
    return QSslCertificate::fromData(m_identity.caCertificatePem, QSsl::Pem);
}

// Path and method must match exactly and the query plays no part. The results are copies in the
// order of log().
std::vector<FakeAppStoreConnect::Request> FakeAppStoreConnect::requests(
    const QByteArray &method, const QString &path) const
{
    std::vector<Request> found;
    for (const Request &request : log()) {
        if (request.method == method && request.path == path)
            found.push_back(request);
    }
    return found;
}

FakeAppStoreConnect::Account &FakeAppStoreConnect::addAccount(const QString &issuerID, const QString &keyID)
{
    return addAccount(issuerID, keyID, FakeAscCrypto::generateKey());
}

// checkToken() looks an account up by key ID and takes the first match, so two accounts should not
// share a keyID; the issuer and public key of that entry are then what the token must fit.
FakeAppStoreConnect::Account &FakeAppStoreConnect::addAccount(
    const QString &issuerID, const QString &keyID, FakeAscCrypto::KeyPair key)
{
    accounts.push_back({ issuerID, keyID, std::move(key) });
    return accounts.back();
}

// Appends to the queue of this method and path, so repeated calls add up. Each matching request
// uses up one reply: after two queued 503s the third request is answered normally. A fault is
// served before the token check and has no effect on the stored objects.
void FakeAppStoreConnect::fault(const QByteArray &method, const QString &path, std::vector<Reply> replies)
{
    auto &queue = m_faults[{ method, path }];
    queue.insert(queue.end(), replies.begin(), replies.end());
}

Reply FakeAppStoreConnect::error(int status, const QString &code, const QString &title, const QString &detail,
    QList<std::pair<QByteArray, QByteArray>> headers)
{
    Json entry { { "status", std::to_string(status) }, { "code", fakeText(code) }, { "title", fakeText(title) } };
    if (!detail.isEmpty())
        entry["detail"] = fakeText(detail);
    Reply reply = fakeJson(Json { { "errors", Json::array({ entry }) } }, status);
    reply.headers = std::move(headers);
    return reply;
}

// Looks the PNG's width and height up in formatIDsBySize. The match is exact and ordered, so 1290
// by 2796 and 2796 by 1290 need an entry each; anything else gives none and leaves the choice to
// the caller.
std::optional<QString> FakeAppStoreConnect::specForPixels(const QByteArray &png) const
{
    // The IHDR chunk follows the 8-byte signature: length, "IHDR", width, height (big-endian).
    if (formatIDsBySize.empty() || png.size() < 24 || png.mid(12, 4) != "IHDR")
        return std::nullopt;
    const auto word = [&](int at) {
        return (quint32(quint8(png[at])) << 24) | (quint32(quint8(png[at + 1])) << 16)
            | (quint32(quint8(png[at + 2])) << 8) | quint32(quint8(png[at + 3]));
    };
    const auto found = formatIDsBySize.find({ int(word(16)), int(word(20)) });
    if (found == formatIDsBySize.end())
        return std::nullopt;
    return found->second;
}

// One counter serves all prefixes, so numbers are not reused between types: ver-7 may be followed
// by loc-8.
QString FakeAppStoreConnect::nextID(const QString &prefix)
{
    return prefix + QLatin1Char('-') + QString::number(m_nextID++);
}

// Gives a pointer into localizations, or null for an unknown id. Use it before anything is added
// to that list, since growth can move the entries.
FakeAppStoreConnect::Localization *FakeAppStoreConnect::localization(const QString &id)
{
    for (Localization &entry : localizations) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

// The order decides what a test can simulate: faults and intercept come before any effect of
// route(), while afterEffect, replaceAnswer, droppedAnswers and watchLostAnswer() run once route()
// has changed the stored objects. The first step that yields a reply ends the chain.
Reply FakeAppStoreConnect::answer(const Request &request)
{
    // A used-up queue stays in the map as an empty vector, hence the second test.
    if (auto found = m_faults.find({ request.method, request.path });
        found != m_faults.end() && !found->second.empty()) {
        Reply reply = found->second.front();
        found->second.erase(found->second.begin());
        return reply;
    }
    if (intercept) {
        if (auto instead = intercept(request))
            return *instead;
    }
    if (request.path.startsWith(QLatin1String("/v1/"))) {
        if (auto refused = checkToken(request))
            return *refused;
    }
    Reply reply = route(request);
    if (afterEffect)
        afterEffect(request);
    // A reply given here returns at once, so the drop and lost-answer counts below are not used
    // up.
    if (replaceAnswer) {
        if (auto instead = replaceAnswer(request, reply))
            return *instead;
    }
    // The count falls by one per routed request, so a value of 2 loses two answers and lets the
    // third through.
    if (auto dropped = droppedAnswers.find({ request.method, request.path });
        dropped != droppedAnswers.end() && dropped->second > 0) {
        --dropped->second;
        Reply lost;
        lost.drop = true;
        return lost;
    }
    if (auto lost = watchLostAnswer(request, reply))
        return *lost;
    return reply;
}

// Returns nothing for an acceptable token, else the 401 to send. The checks run from form to
// content to signature, and the detail text names the first that failed.
std::optional<Reply> FakeAppStoreConnect::checkToken(const Request &request) const
{
    const auto refuse = [](const QString &detail) {
        return error(401, "NOT_AUTHORIZED", "Authentication credentials are missing or invalid.", detail);
    };
    const QByteArray authorization = request.header("authorization");
    if (!authorization.startsWith("Bearer "))
        return refuse("Provide a properly configured and signed bearer token.");
    const QList<QByteArray> segments = authorization.mid(7).split('.');
    if (segments.size() != 3)
        return refuse("The token is not a JSON Web Token.");
    bool ok1 = false, ok2 = false, ok3 = false;
    // With exceptions off, broken JSON parses to a discarded value, which the is_object() test
    // below turns into a refusal.
    const Json header = Json::parse(fakeBase64URL(segments[0], &ok1).toStdString(), nullptr, false);
    const Json claims = Json::parse(fakeBase64URL(segments[1], &ok2).toStdString(), nullptr, false);
    const QByteArray signature = fakeBase64URL(segments[2], &ok3);
    if (!ok1 || !ok2 || !ok3 || !header.is_object() || !claims.is_object())
        return refuse("The token is not a JSON Web Token.");
    if (header.value("alg", "") != "ES256" || header.value("typ", "") != "JWT")
        return refuse("The token must be signed with ES256.");
    const auto account = std::find_if(accounts.begin(), accounts.end(),
        [&](const Account &a) { return header.value("kid", "") == fakeText(a.keyID); });
    if (account == accounts.end())
        return refuse("Unknown key ID.");
    if (claims.value("iss", "") != fakeText(account->issuerID))
        return refuse("Unknown issuer.");
    if (claims.value("aud", "") != "appstoreconnect-v1")
        return refuse("Wrong audience.");
    // A timestamp written as a fraction, such as 1000.0, is not an integer to the JSON library and
    // is refused.
    if (!claims.contains("iat") || !claims.contains("exp") || !claims["iat"].is_number_integer()
        || !claims["exp"].is_number_integer())
        return refuse("The token needs iat and exp.");
    const qint64 iat = claims["iat"].get<qint64>();
    const qint64 exp = claims["exp"].get<qint64>();
    // Exactly 1200 seconds pass this test: iat 1000 with exp 2200 is accepted, exp 2201 is not.
    if (exp - iat > 1200)
        return refuse("The token lives longer than 20 minutes.");
    // A token is already expired in the second that exp names. The time comes from m_clock, so
    // moving that clock is enough to expire a token.
    if (exp <= m_clock->wallNow().toSecsSinceEpoch())
        return refuse("The token expired.");
    // The signature covers the two segments in their encoded form with the dot between them;
    // encoding the parsed JSON again could give other bytes.
    if (!FakeAscCrypto::verifyES256(account->key.publicPem, segments[0] + '.' + segments[1], signature))
        return refuse("The signature does not verify.");
    return std::nullopt;
}

// Cuts one page out of elements, with the cursor being the plain index of its first entry. For 120
// elements at a limit of 50 the next links carry cursor 50 and then 100, and the last page holds
// 20 and has no next link.
Reply FakeAppStoreConnect::page(const Request &request, const std::vector<Json> &elements) const
{
    // Without "limit" the API hands out pages of 50.
    const QString asked = fakeQueryValue(request.query, "limit");
    // Text that is not a number reads as 0 and becomes 1; values above maxPageSize are cut down to
    // it. The clamp needs maxPageSize to be at least 1.
    const int limit = std::clamp(asked.isEmpty() ? 50 : asked.toInt(), 1, maxPageSize);
    // Missing, negative or unreadable cursors start at 0; one past the end gives an empty page.
    const int cursor = std::max(0, fakeQueryValue(request.query, "cursor").toInt());
    Json data = Json::array();
    for (int i = cursor; i < int(elements.size()) && i < cursor + limit; ++i)
        data.push_back(elements[std::size_t(i)]);
    Json body { { "data", data } };
    Json links { { "self", fakeText(baseURL().toString() + request.path) } };
    if (cursor + limit < int(elements.size())) {
        QUrl next = baseURL();
        next.setPath(request.path);
        // Filters and limit carry over into the link, and the old cursor is removed first so that
        // a single one remains.
        QUrlQuery query = request.query;
        query.removeAllQueryItems("cursor");
        query.addQueryItem("cursor", QString::number(cursor + limit));
        next.setQuery(query);
        links["next"] = fakeText(next.toString(QUrl::FullyEncoded));
    }
    body["links"] = links;
    body["meta"] = { { "paging", { { "total", elements.size() }, { "limit", limit } } } };
    return fakeJson(body);
}

// Dispatches on the path segments and the method; the first block that matches answers.
// watchSetRoute() must come before the screenshot-set listing further down, because it removes
// sets whose deletion is due. Anything unmatched ends in a 404.
Reply FakeAppStoreConnect::route(const Request &request)
{
    // Empty segments vanish, so a trailing slash does not change the route.
    const QStringList parts = request.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QByteArray method = request.method;
    const Json body = request.json();
    const auto notFound = [] { return error(404, "NOT_FOUND", "The specified resource does not exist."); };
    // Past the end this gives an empty string, so a test on at(3) simply fails for a short path.
    const auto at = [&](int i) { return parts.value(i); };

    const auto versionJson = [](const Version &version) {
        return Json { { "type", "appStoreVersions" }, { "id", fakeText(version.id) },
            { "attributes",
                { { "versionString", fakeText(version.versionString) }, { "platform", fakeText(version.platform) },
                    { "appStoreState", fakeOptional(version.appStoreState) },
                    { "appVersionState", fakeOptional(version.appVersionState) } } } };
    };
    const auto localizationJson = [](const Localization &entry) {
        return Json { { "type", "appStoreVersionLocalizations" }, { "id", fakeText(entry.id) },
            { "attributes",
                { { "locale", fakeText(entry.locale) }, { "description", fakeOptional(entry.description) },
                    { "promotionalText", fakeOptional(entry.promotionalText) },
                    { "whatsNew", fakeOptional(entry.whatsNew) } } } };
    };

    // /upload/<screenshot>/<part>: the upload operations of a reservation, no token.
    if (at(0) == "upload" && parts.size() == 3) {
        auto shot
            = std::find_if(screenshots.begin(), screenshots.end(), [&](const Screenshot &s) { return s.id == at(1); });
        if (shot == screenshots.end())
            return TestSupport::LoopbackHttpServer::text(404, "no such reservation");
        // The part number is the index handed out in the reservation: part 2 of 1000-byte parts
        // starts at 2000.
        const qint64 offset = qint64(at(2).toLongLong()) * uploadPartSize;
        // The buffer is filled to full size with zeros on the first part, so parts may arrive in
        // any order. A part that does not arrive stays zero and shows in the checksum compared at
        // the commit.
        if (shot->received.size() < shot->fileSize)
            shot->received.resize(shot->fileSize, '\0');
        // A part may end exactly at fileSize but not pass it, so the replace below cannot grow the
        // buffer.
        if (offset + request.body.size() > shot->fileSize)
            return TestSupport::LoopbackHttpServer::text(400, "part out of range");
        shot->received.replace(offset, request.body.size(), request.body);
        return TestSupport::LoopbackHttpServer::text(200, "");
    }
    // Both helpers set handled themselves; their reply counts only while it is true.
    bool handled = false;
    Reply watchSets = watchSetRoute(request, parts, &handled);
    if (handled)
        return watchSets;
    Reply library = libraryRoute(request, parts, &handled);
    if (handled)
        return library;
    if (at(0) != "v1")
        return notFound();

    if (method == "GET" && parts == QStringList { "v1", "apps" }) {
        std::vector<Json> elements;
        for (const App &app : apps)
            elements.push_back({ { "type", "apps" }, { "id", fakeText(app.id) },
                { "attributes", { { "bundleId", fakeText(app.bundleId) }, { "name", fakeText(app.name) } } } });
        return page(request, elements);
    }
    if (method == "GET" && at(1) == "apps" && parts.size() == 4 && at(3) == "appStoreVersions") {
        const QString platform = fakeQueryValue(request.query, "filter[platform]");
        std::vector<Json> elements;
        for (const Version &version : versions) {
            if (version.appID == at(2) && (platform.isEmpty() || version.platform == platform))
                elements.push_back(versionJson(version));
        }
        return page(request, elements);
    }
    if (method == "POST" && parts == QStringList { "v1", "appStoreVersions" }) {
        const Json data = body.value("data", Json::object());
        const QString platform = QString::fromStdString(data["attributes"].value("platform", ""));
        const QString appID = QString::fromStdString(data["relationships"]["app"]["data"].value("id", ""));
        const QString versionString = QString::fromStdString(data["attributes"].value("versionString", ""));
        // Versions without an appStoreState do not block, since the empty string is not in the
        // list.
        for (const Version &version : versions) {
            if (version.appID == appID && version.platform == platform
                && fakeEditableStates.contains(version.appStoreState.value_or(QString())))
                return error(409, "ENTITY_ERROR.RELATIONSHIP.INVALID",
                    "The provided entity includes a relationship "
                    "with an invalid value",
                    "You cannot create a new version of the App in the current state.");
        }
        versions.push_back({ nextID("ver"), appID, versionString, platform, QStringLiteral("PREPARE_FOR_SUBMISSION"),
            QStringLiteral("PREPARE_FOR_SUBMISSION") });
        Json created = versionJson(versions.back());
        // The reply to a creation has no appVersionState, though the stored version does and the
        // listing shows it.
        created["attributes"].erase("appVersionState");
        return fakeJson({ { "data", created } }, 201);
    }
    if (method == "GET" && parts == QStringList { "v1", "builds" }) {
        const QString appID = fakeQueryValue(request.query, "filter[app]");
        const QString platform = fakeQueryValue(request.query, "filter[preReleaseVersion.platform]");
        std::vector<const Build *> found;
        for (const Build &build : builds) {
            if (build.appID == appID && (platform.isEmpty() || build.platform == platform))
                found.push_back(&build);
        }
        // Newest first; builds with equal dates keep their stored order. Only the pointers move,
        // so builds itself stays as it was.
        std::stable_sort(found.begin(), found.end(),
            [](const Build *a, const Build *b) { return a->uploadedDate > b->uploadedDate; });
        // A missing limit reads as 0 and becomes 1, so such a request gets only the newest build.
        const int limit = std::max(1, fakeQueryValue(request.query, "limit").toInt());
        if (int(found.size()) > limit)
            found.resize(std::size_t(limit));
        Json data = Json::array();
        // Collected for the builds left after the cut, and sent only if include is exactly
        // buildBundles.
        Json included = Json::array();
        for (const Build *build : found) {
            Json attributes = Json::object();
            if (build->iconTemplate)
                attributes["iconAssetToken"] = { { "templateUrl", fakeText(*build->iconTemplate) } };
            data.push_back({ { "type", "builds" }, { "id", fakeText(build->id) }, { "attributes", attributes } });
            // The bundle ids derive from position, such as build-1-b0 and build-1-b1 for two
            // types.
            for (int i = 0; i < build->bundleTypes.size(); ++i)
                included.push_back(
                    { { "type", "buildBundles" }, { "id", fakeText(build->id + "-b" + QString::number(i)) },
                        { "attributes", { { "bundleType", fakeText(build->bundleTypes[i]) } } } });
        }
        Json answer { { "data", data } };
        if (fakeQueryValue(request.query, "include") == "buildBundles")
            answer["included"] = included;
        return fakeJson(answer);
    }
    if (method == "GET" && at(1) == "appStoreVersions" && parts.size() == 4
        && at(3) == "appStoreVersionLocalizations") {
        std::vector<Json> elements;
        // An entry can be kept out of the first listings: with hiddenForReads at 2 it is missing
        // twice and appears in the third. Fetching it by id ignores the count.
        for (Localization &entry : localizations) {
            if (entry.versionID != at(2))
                continue;
            if (entry.hiddenForReads > 0) {
                --entry.hiddenForReads;
                continue;
            }
            elements.push_back(localizationJson(entry));
        }
        return page(request, elements);
    }
    if (method == "GET" && at(1) == "appStoreVersions" && parts.size() == 5 && at(3) == "relationships"
        && at(4) == "app") {
        for (const Version &version : versions) {
            if (version.id == at(2))
                return fakeJson({ { "data", { { "type", "apps" }, { "id", fakeText(version.appID) } } },
                    { "links", { { "self", "x" } } } });
        }
        return notFound();
    }
    if (method == "POST" && parts == QStringList { "v1", "appStoreVersionLocalizations" }) {
        const Json data = body.value("data", Json::object());
        const QString locale = QString::fromStdString(data["attributes"].value("locale", ""));
        const QString versionID
            = QString::fromStdString(data["relationships"]["appStoreVersion"]["data"].value("id", ""));
        const auto version
            = std::find_if(versions.begin(), versions.end(), [&](const Version &v) { return v.id == versionID; });
        if (version == versions.end())
            return notFound();
        if (enforceAppInfoLocales) {
            const auto info = std::find_if(
                appInfos.begin(), appInfos.end(), [&](const AppInfo &i) { return i.appID == version->appID; });
            // An app without an AppInfo counts as having no listed locale. Case is ignored, so
            // en-us fits a listed en-US.
            const bool listed = info != appInfos.end()
                && std::any_of(info->locales.begin(), info->locales.end(),
                    [&](const QString &l) { return l.compare(locale, Qt::CaseInsensitive) == 0; });
            if (!listed)
                return error(409, "ENTITY_ERROR.ATTRIBUTE.INVALID", "An attribute value is invalid.",
                    "The language " + locale + " is not listed for localization in App Information.");
        }
        // All three texts start unset and are read as null until a PATCH fills them.
        localizations.push_back({ nextID("loc"), versionID, locale, std::nullopt, std::nullopt, std::nullopt, 0 });
        return fakeJson({ { "data", localizationJson(localizations.back()) } }, 201);
    }
    if (method == "GET" && at(1) == "appStoreVersionLocalizations" && parts.size() == 3) {
        const Localization *entry = localization(at(2));
        if (!entry)
            return notFound();
        return fakeJson({ { "data", localizationJson(*entry) } });
    }
    if (method == "PATCH" && at(1) == "appStoreVersionLocalizations" && parts.size() == 3) {
        Localization *entry = localization(at(2));
        if (!entry)
            return notFound();
        const Json attributes = body.value("data", Json::object()).value("attributes", Json::object());
        // Only string values are taken over. A key that is absent or null leaves the field alone,
        // while an empty string replaces it.
        const auto take = [&](const char *key, std::optional<QString> &field) {
            if (attributes.contains(key) && attributes[key].is_string())
                field = QString::fromStdString(attributes[key].get<std::string>());
        };
        take("description", entry->description);
        take("promotionalText", entry->promotionalText);
        take("whatsNew", entry->whatsNew);
        return fakeJson({ { "data", localizationJson(*entry) } });
    }
    if (method == "GET" && at(1) == "apps" && parts.size() == 4 && at(3) == "appInfos") {
        Json data = Json::array();
        for (const AppInfo &info : appInfos) {
            if (info.appID == at(2))
                data.push_back({ { "type", "appInfos" }, { "id", fakeText(info.id) } });
        }
        return fakeJson({ { "data", data } });
    }
    if (method == "GET" && at(1) == "appInfos" && parts.size() == 4 && at(3) == "appInfoLocalizations") {
        // The localizations are not stored objects: each id is built from the AppInfo id and the
        // locale.
        for (const AppInfo &info : appInfos) {
            if (info.id != at(2))
                continue;
            std::vector<Json> elements;
            for (const QString &locale : info.locales)
                elements.push_back({ { "type", "appInfoLocalizations" }, { "id", fakeText(info.id + "-" + locale) },
                    { "attributes", { { "locale", fakeText(locale) } } } });
            return page(request, elements);
        }
        return notFound();
    }
    if (method == "POST" && parts == QStringList { "v1", "appInfoLocalizations" }) {
        const Json data = body.value("data", Json::object());
        const QString locale = QString::fromStdString(data["attributes"].value("locale", ""));
        const QString infoID = QString::fromStdString(data["relationships"]["appInfo"]["data"].value("id", ""));
        for (AppInfo &info : appInfos) {
            if (info.id == infoID) {
                // This comparison respects case, unlike the one made when a version localization
                // is created.
                if (info.locales.contains(locale))
                    return error(409, "ENTITY_ERROR.DUPLICATE", "The locale already exists.");
                info.locales.append(locale);
                return fakeJson({ { "data",
                                    { { "type", "appInfoLocalizations" }, { "id", fakeText(infoID + "-" + locale) },
                                        { "attributes", { { "locale", fakeText(locale) } } } } } },
                    201);
            }
        }
        return notFound();
    }
    if (method == "GET" && at(1) == "appStoreVersionLocalizations" && parts.size() == 4
        && at(3) == "appScreenshotSets") {
        if (!localization(at(2)))
            return notFound();
        // Several types may be given, separated by commas; without the filter all sets of the
        // localization match.
        const QStringList types = fakeQueryValue(request.query, "filter[screenshotDisplayType]")
                                      .split(QLatin1Char(','), Qt::SkipEmptyParts);
        std::vector<Json> elements;
        for (const ScreenshotSet &set : screenshotSets) {
            if (set.localizationID == at(2) && (types.isEmpty() || types.contains(set.displayType)))
                elements.push_back({ { "type", "appScreenshotSets" }, { "id", fakeText(set.id) },
                    { "attributes", { { "screenshotDisplayType", fakeText(set.displayType) } } } });
        }
        return page(request, elements);
    }
    if (method == "POST" && parts == QStringList { "v1", "appScreenshotSets" }) {
        const Json data = body.value("data", Json::object());
        screenshotSets.push_back({ nextID("set"),
            QString::fromStdString(data["relationships"]["appStoreVersionLocalization"]["data"].value("id", "")),
            QString::fromStdString(data["attributes"].value("screenshotDisplayType", "")) });
        return fakeJson(
            { { "data", { { "type", "appScreenshotSets" }, { "id", fakeText(screenshotSets.back().id) } } } }, 201);
    }
    if (method == "POST" && parts == QStringList { "v1", "appScreenshots" }) {
        const Json data = body.value("data", Json::object());
        // The reservation holds the declared size and no bytes; fileSize falls back to 0, which
        // yields no upload operations.
        Screenshot shot { nextID("shot"),
            QString::fromStdString(data["relationships"]["appScreenshotSet"]["data"].value("id", "")),
            QString::fromStdString(data["attributes"].value("fileName", "")),
            data["attributes"].value("fileSize", qint64(0)), QByteArray(), false };
        Json operations = Json::array();
        // The index in the path must use the same uploadPartSize as the upload route, which
        // multiplies it back into an offset. Changing the size between reservation and upload
        // would put parts in the wrong place.
        for (qint64 offset = 0, part = 0; offset < shot.fileSize; offset += uploadPartSize, ++part) {
            QUrl url = baseURL();
            url.setPath(QStringLiteral("/upload/%1/%2").arg(shot.id).arg(part));
            operations.push_back({ { "method", "PUT" }, { "url", fakeText(url.toString()) },
                { "length", std::min(uploadPartSize, shot.fileSize - offset) }, { "offset", offset },
                { "requestHeaders", Json::array({ { { "name", "Content-Type" }, { "value", "image/png" } } }) } });
        }
        screenshots.push_back(shot);
        return fakeJson({ { "data",
                            { { "type", "appScreenshots" }, { "id", fakeText(shot.id) },
                                { "attributes",
                                    { { "fileName", fakeText(shot.fileName) }, { "fileSize", shot.fileSize },
                                        { "uploadOperations", operations } } } } } },
            201);
    }
    if (method == "PATCH" && at(1) == "appScreenshots" && parts.size() == 3) {
        auto shot
            = std::find_if(screenshots.begin(), screenshots.end(), [&](const Screenshot &s) { return s.id == at(2); });
        if (shot == screenshots.end())
            return notFound();
        const Json attributes = body.value("data", Json::object()).value("attributes", Json::object());
        const QString checksum = QString::fromStdString(attributes.value("sourceFileChecksum", ""));
        const QString actual
            = QString::fromLatin1(QCryptographicHash::hash(shot->received, QCryptographicHash::Md5).toHex());
        // Three things must hold: the client says uploaded, the buffer has the declared size and
        // the client's MD5 equals that of the stored bytes. The hex text is compared as is, so the
        // checksum must be lower case.
        if (attributes.value("uploaded", false) != true || shot->received.size() != shot->fileSize
            || checksum != actual)
            return error(409, "ENTITY_ERROR", "The checksum of the uploaded file does not match.");
        // From here on reads of the set count down its processing instead of offering upload
        // operations.
        shot->committed = true;
        return fakeJson({ { "data", { { "type", "appScreenshots" }, { "id", fakeText(shot->id) } } } });
    }
    return notFound();
}

// Null for an unknown id. The pointer leads into libraryImages and should be used only until that
// list changes.
FakeAppStoreConnect::LibraryImage *FakeAppStoreConnect::libraryImage(const QString &id)
{
    for (LibraryImage &image : libraryImages) {
        if (image.id == id)
            return &image;
    }
    return nullptr;
}

// Returns copies in stored order. Unlike the placements GET it does not count as a read, so
// looking does not bring a pending order nearer.
std::vector<FakeAppStoreConnect::LibraryPlacement> FakeAppStoreConnect::placementsOf(
    const QString &localizationID) const
{
    std::vector<LibraryPlacement> found;
    for (const LibraryPlacement &placement : libraryPlacements) {
        if (placement.localizationID == localizationID)
            found.push_back(placement);
    }
    return found;
}

// Carries out the orders waiting for one localization. read tells whether a listing is under way,
// which uses up one of the order's reads; the ordering POST passes false and so applies only
// orders with no reads left. With orderLagReads at 2, two listings show the old order and the
// third the new one.
void FakeAppStoreConnect::applyOrders(const QString &localizationID, bool read)
{
    for (auto order = m_pendingOrders.begin(); order != m_pendingOrders.end();) {
        if (order->localizationID != localizationID) {
            ++order;
            continue;
        }
        if (read && order->readsLeft > 0) {
            --order->readsLeft;
            ++order;
            continue;
        }
        if (order->readsLeft > 0) {
            ++order;
            continue;
        }
        // Move the group's placements into the asked order, keeping the others in place.
        std::vector<std::size_t> positions;
        // These are the group's slots in the shared list; only they are rewritten, so with a, x, b
        // stored and b, a asked the result is b, x, a.
        for (std::size_t i = 0; i < libraryPlacements.size(); ++i) {
            if (libraryPlacements[i].localizationID == order->localizationID
                && libraryPlacements[i].group == order->group)
                positions.push_back(i);
        }
        std::vector<LibraryPlacement> sorted;
        for (const QString &id : order->ids) {
            for (std::size_t position : positions) {
                if (libraryPlacements[position].id == id)
                    sorted.push_back(libraryPlacements[position]);
            }
        }
        // A placement added to the group since the order was accepted has no place in ids, so the
        // counts differ and the order is dropped without effect. One deleted since is merely
        // missing on both sides.
        if (sorted.size() == positions.size()) {
            for (std::size_t i = 0; i < positions.size(); ++i)
                libraryPlacements[positions[i]] = sorted[i];
        }
        // erase() hands back the next order, which keeps the loop valid; due orders for the same
        // group are applied in the sequence they came.
        order = m_pendingOrders.erase(order);
    }
}

// Serves the asset library: images, their upload, placements and placement order. It clears
// handled only for requests it does not know, so an unknown object on a known path gets its own
// 404 and does not reach route()'s endpoints.
FakeAppStoreConnect::Reply FakeAppStoreConnect::libraryRoute(
    const Request &request, const QStringList &parts, bool *handled)
{
    *handled = true;
    const QByteArray method = request.method;
    const Json body = request.json();
    const auto at = [&](int i) { return parts.value(i); };
    const auto notFound = [] { return error(404, "NOT_FOUND", "The specified resource does not exist."); };
    const auto uploadOperations = [this](const LibraryImage &image) {
        Json operations = Json::array();
        for (qint64 offset = 0, part = 0; offset < image.fileSize; offset += uploadPartSize, ++part) {
            QUrl url = baseURL();
            url.setPath(QStringLiteral("/library-upload/%1/%2").arg(image.id).arg(part));
            operations.push_back({ { "method", "PUT" }, { "url", fakeText(url.toString()) },
                { "length", std::min(uploadPartSize, image.fileSize - offset) }, { "offset", offset },
                { "requestHeaders", Json::array({ { { "name", "Content-Type" }, { "value", "image/png" } } }) } });
        }
        return operations;
    };
    // An image still awaiting its bytes carries its upload operations, as the API's do.
    const auto imageJson = [uploadOperations](const LibraryImage &image) {
        Json attributes { { "fileName", fakeText(image.fileName) }, { "fileSize", image.fileSize },
            { "state", fakeText(image.state) } };
        // The checksum is computed once all bytes are held; an image stored without bytes can
        // state one through receivedChecksum instead.
        if (image.state == "AWAITING_UPLOAD")
            attributes["uploadOperations"] = uploadOperations(image);
        else if (image.fileSize > 0 && image.received.size() == image.fileSize)
            attributes["sourceFileChecksum"]
                = QCryptographicHash::hash(image.received, QCryptographicHash::Md5).toHex().toStdString();
        else if (image.receivedChecksum)
            attributes["sourceFileChecksum"] = fakeText(*image.receivedChecksum);
        if (image.specId)
            attributes["specId"] = fakeText(*image.specId);
        if (!image.stateDetailCodes.isEmpty()) {
            Json details = Json::array();
            for (const QString &code : image.stateDetailCodes)
                details.push_back({ { "code", fakeText(code) } });
            attributes["stateDetails"] = details;
        }
        return Json { { "type", "appAssetLibraryImages" }, { "id", fakeText(image.id) }, { "attributes", attributes } };
    };
    const auto placementJson = [](const LibraryPlacement &placement) {
        Json json { { "type", "appAssetLibraryPlacements" }, { "id", fakeText(placement.id) },
            { "attributes",
                { { "placementType", fakeText(placement.type) }, { "placementGroup", fakeText(placement.group) },
                    { "state", fakeText(placement.state) } } } };
        // A placement without an image has no relationships key at all.
        if (placement.imageID)
            json["relationships"] = { { "image",
                { { "data", { { "type", "appAssetLibraryImages" }, { "id", fakeText(*placement.imageID) } } } } } };
        return json;
    };
    // A read moves a committed image one step through its processing.
    const auto process = [&](LibraryImage &image) {
        if (image.state != "UPLOAD_COMPLETE")
            return;
        // With processingReads at 1 the first read still shows UPLOAD_COMPLETE and the second
        // COMPLETE.
        if (image.processingReads > 0) {
            --image.processingReads;
            return;
        }
        image.state = QStringLiteral("COMPLETE");
        // A spec set on the image wins, then the one its pixel size gives, then the default.
        image.specId = image.processedSpecId.value_or(specForPixels(image.received).value_or(defaultProcessedSpecId));
    };

    // /library-upload/<image>/<part>: the upload operations of a reservation, no token.
    if (at(0) == "library-upload" && parts.size() == 3) {
        LibraryImage *image = libraryImage(at(1));
        if (!image)
            return TestSupport::LoopbackHttpServer::text(404, "no such reservation");
        // Same scheme as the screenshot upload in route(): zero-filled to full size, then each
        // part written at its index times uploadPartSize.
        const qint64 offset = qint64(at(2).toLongLong()) * uploadPartSize;
        if (image->received.size() < image->fileSize)
            image->received.resize(image->fileSize, '\0');
        if (offset + request.body.size() > image->fileSize)
            return TestSupport::LoopbackHttpServer::text(400, "part out of range");
        image->received.replace(offset, request.body.size(), request.body);
        return TestSupport::LoopbackHttpServer::text(200, "");
    }
    if (at(0) != "v1") {
        *handled = false;
        return {};
    }
    if (method == "GET" && at(1) == "appStoreVersions" && parts.size() == 3) {
        for (const Version &version : versions) {
            if (version.id != at(2))
                continue;
            // appStoreState is sent as null when unset, but appVersionState is left out
            // altogether.
            Json attributes { { "versionString", fakeText(version.versionString) },
                { "platform", fakeText(version.platform) }, { "appStoreState", fakeOptional(version.appStoreState) } };
            if (version.appVersionState)
                attributes["appVersionState"] = fakeText(*version.appVersionState);
            return fakeJson({ { "data",
                { { "type", "appStoreVersions" }, { "id", fakeText(version.id) }, { "attributes", attributes },
                    { "relationships",
                        { { "app",
                            { { "data", { { "type", "apps" }, { "id", fakeText(version.appID) } } } } } } } } } });
        }
        return notFound();
    }
    if (method == "GET" && parts == QStringList { "v1", "appAssetLibraryRefData" })
        return page(request, refData);
    if (method == "GET" && at(1) == "apps" && parts.size() == 4 && at(3) == "assetLibrary") {
        // Maps an app id to its library id; an app without an entry has no library and gets 404.
        const auto found = assetLibraries.find(at(2));
        if (found == assetLibraries.end())
            return notFound();
        return fakeJson({ { "data", { { "type", "appAssetLibraries" }, { "id", fakeText(found->second) } } } });
    }
    if (method == "GET" && at(1) == "appStoreVersionLocalizations" && parts.size() == 4 && at(3) == "placements") {
        // Must come before the listing so that an order now due is already visible in this reply.
        // Each page fetched is a GET of its own and counts as a read.
        applyOrders(at(2), true);
        const QString type = fakeQueryValue(request.query, "filter[placementType]");
        const QString group = fakeQueryValue(request.query, "filter[placementGroup]");
        std::vector<Json> elements;
        for (const LibraryPlacement &placement : libraryPlacements) {
            if (placement.localizationID == at(2) && (type.isEmpty() || placement.type == type)
                && (group.isEmpty() || placement.group == group))
                elements.push_back(placementJson(placement));
        }
        return page(request, elements);
    }
    if (method == "POST" && parts == QStringList { "v1", "appAssetLibraryPlacements" }) {
        const Json data = body.value("data", Json::object());
        const QString imageID = QString::fromStdString(data["relationships"]["image"]["data"].value("id", ""));
        // Checked before anything is stored, so a refused request leaves no placement.
        if (!libraryImage(imageID))
            return error(422, "ENTITY_ERROR.RELATIONSHIP.INVALID", "The image does not exist.");
        // Images named in failingPlacementImages give a placement that starts as FAILED; others
        // start in newPlacementState.
        LibraryPlacement placement { nextID("placement"),
            QString::fromStdString(data["relationships"]["appStoreVersionLocalization"]["data"].value("id", "")),
            imageID, QString::fromStdString(data["attributes"].value("placementType", "")),
            QString::fromStdString(data["attributes"].value("placementGroup", "")),
            failingPlacementImages.contains(imageID) ? QStringLiteral("FAILED") : newPlacementState };
        libraryPlacements.push_back(placement);
        // The placement is already stored, so the client sees an error for a change that happened.
        // Testing above zero first keeps the count from going negative, and the old value returned
        // by the decrement is then nonzero.
        if (lostPlacementAnswers > 0 && lostPlacementAnswers--)
            return error(500, "INTERNAL", "The answer was lost.");
        return fakeJson({ { "data", placementJson(placement) } }, 201);
    }
    if (method == "DELETE" && at(1) == "appAssetLibraryPlacements" && parts.size() == 3) {
        const auto found = std::find_if(libraryPlacements.begin(), libraryPlacements.end(),
            [&](const LibraryPlacement &p) { return p.id == at(2); });
        if (found == libraryPlacements.end())
            return notFound();
        // A waiting order that names this id can still apply to the rest of the group.
        libraryPlacements.erase(found);
        return TestSupport::LoopbackHttpServer::text(204, "");
    }
    if (method == "POST" && parts == QStringList { "v1", "appAssetLibraryPlacementOrderingRequests" }) {
        const Json data = body.value("data", Json::object());
        // orderLagReads is copied into the order, so changing it later affects only new orders.
        PendingOrder order { QString::fromStdString(
                                 data["relationships"]["appStoreVersionLocalization"]["data"].value("id", "")),
            QString::fromStdString(data["attributes"].value("placementGroup", "")), {}, orderLagReads };
        for (const Json &entry : data["relationships"]["orderedPlacements"].value("data", Json::array()))
            order.ids.append(QString::fromStdString(entry.value("id", "")));
        // The request must name each placement of the group exactly once. The lists are compared
        // sorted, while order.ids keeps the asked sequence.
        QStringList present;
        for (const LibraryPlacement &placement : libraryPlacements) {
            if (placement.localizationID == order.localizationID && placement.group == order.group)
                present.append(placement.id);
        }
        QStringList asked = order.ids;
        present.sort();
        asked.sort();
        if (present != asked)
            return error(409, "ENTITY_ERROR", "The ordered placements do not match the group.");
        m_pendingOrders.push_back(order);
        // Passing false means the POST is not a read: with no lag the order takes effect now,
        // otherwise it waits for listings.
        applyOrders(order.localizationID, false);
        return fakeJson(
            { { "data",
                { { "type", "appAssetLibraryPlacementOrderingRequests" }, { "id", fakeText(nextID("order")) } } } },
            201);
    }
    if (method == "POST" && parts == QStringList { "v1", "appAssetLibraryImages" }) {
        const Json data = body.value("data", Json::object());
        const Json attributes = data.value("attributes", Json::object());
        LibraryImage image { nextID("image"),
            QString::fromStdString(data["relationships"]["assetLibrary"]["data"].value("id", "")),
            QString::fromStdString(attributes.value("fileName", "")), attributes.value("fileSize", qint64(0)),
            QString::fromStdString(attributes.value("category", "")),
            QString::fromStdString(attributes.value("referenceName", "")) };
        // Stored before the answer can be lost, so a client can find the reservation again through
        // the images listing and its referenceName filter.
        libraryImages.push_back(image);
        if (lostReservationAnswers > 0 && lostReservationAnswers--)
            return error(500, "INTERNAL", "The answer was lost.");
        return fakeJson({ { "data", imageJson(image) } }, 201);
    }
    if (method == "GET" && at(1) == "appAssetLibraryImages" && parts.size() == 3) {
        LibraryImage *image = libraryImage(at(2));
        if (!image)
            return notFound();
        process(*image);
        return fakeJson({ { "data", imageJson(*image) } });
    }
    if (method == "DELETE" && at(1) == "appAssetLibraryImages" && parts.size() == 3) {
        const auto found = std::find_if(
            libraryImages.begin(), libraryImages.end(), [&](const LibraryImage &i) { return i.id == at(2); });
        if (found == libraryImages.end())
            return notFound();
        // Placements refer to images by id, so an image can go only after its last placement;
        // otherwise they would point at nothing.
        if (std::any_of(libraryPlacements.begin(), libraryPlacements.end(),
                [&](const LibraryPlacement &p) { return p.imageID == at(2); }))
            return error(409, "ENTITY_ERROR", "The image is placed.");
        libraryImages.erase(found);
        return TestSupport::LoopbackHttpServer::text(204, "");
    }
    if (method == "PATCH" && at(1) == "appAssetLibraryImages" && parts.size() == 3) {
        LibraryImage *image = libraryImage(at(2));
        if (!image)
            return notFound();
        const Json attributes = body.value("data", Json::object()).value("attributes", Json::object());
        if (attributes.value("uploaded", false) != true || image->received.size() != image->fileSize)
            return error(409, "ENTITY_ERROR", "The upload is incomplete.");
        // A second PATCH keeps the state, so repeating the commit after a lost answer succeeds
        // without restarting the processing.
        if (image->state == "AWAITING_UPLOAD")
            image->state = QStringLiteral("UPLOAD_COMPLETE");
        if (lostCommitAnswers > 0 && lostCommitAnswers--)
            return error(500, "INTERNAL", "The answer was lost.");
        return fakeJson({ { "data", imageJson(*image) } });
    }
    if (method == "GET" && at(1) == "appAssetLibraries" && parts.size() == 4 && at(3) == "images") {
        const QString reference = fakeQueryValue(request.query, "filter[referenceName]");
        // The ids come as one comma-separated value. An empty filter lets all images of the
        // library through, and both filters must fit when both are given.
        const QStringList ids = fakeQueryValue(request.query, "filter[id]").split(QLatin1Char(','), Qt::SkipEmptyParts);
        std::vector<Json> elements;
        for (LibraryImage &image : libraryImages) {
            if (image.libraryID != at(2))
                continue;
            if (!reference.isEmpty() && image.referenceName != reference)
                continue;
            if (!ids.isEmpty() && !ids.contains(image.id))
                continue;
            // Only images that pass the filters take a processing step, but they do so even when
            // they fall outside the page that is sent.
            process(image);
            elements.push_back(imageJson(image));
        }
        return page(request, elements);
    }
    *handled = false;
    return {};
}
