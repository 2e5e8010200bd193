#include "LibraryFixture.h"
#include "appstore/ASCLibraryPublisher.h"
#include "platform/UserDefaults.h"
#include "platform/gui/ASCOpaquePNG.h"

#include <QImage>
#include <QTimer>

namespace {

using Fake = FakeAppStoreConnect;
using Json = nlohmann::json;
using Publisher = ASCLibraryPublisher;

enum class Fault { status500, status409, status429, drop, stall, malformed, lostAnswer, wrongResource };

const char *faultName(Fault fault)
{
    switch (fault) {
    case Fault::status500:
        return "500";
    case Fault::status409:
        return "409";
    case Fault::status429:
        return "429";
    case Fault::drop:
        return "drop";
    case Fault::stall:
        return "stall";
    case Fault::malformed:
        return "malformed";
    case Fault::lostAnswer:
        return "lost answer";
    case Fault::wrongResource:
        return "wrong resource";
    }
    return "";
}

// The answer about another resource: another ID, file name or placed image.
std::optional<Fake::Reply> foreignAnswer(const Fake::Reply &answer)
{
    Json body = Json::parse(answer.body.constBegin(), answer.body.constEnd(), nullptr, false);
    if (!body.is_object() || !body.contains("data"))
        return std::nullopt;
    Json &data = body["data"];
    if (data.is_object()) {
        data["id"] = "foreign";
        if (data.contains("attributes") && data["attributes"].contains("fileName"))
            data["attributes"]["fileName"] = "foreign.png";
        if (data.contains("relationships") && data["relationships"].contains("image"))
            data["relationships"]["image"]["data"]["id"] = "foreign";
    } else if (data.is_array() && !data.empty() && data[0].contains("relationships")) {
        data[0]["relationships"]["image"]["data"]["id"] = "foreign";
    } else {
        return std::nullopt;
    }
    Fake::Reply changed = answer;
    changed.body = QByteArray::fromStdString(body.dump());
    return changed;
}

// Every step of a replacement against every fault, through the real client and
// publisher: the group ends with its earlier screenshots or the complete new set, never
// lost, doubled or half-replaced, and success is reported exactly when the new set is there.
class FaultTableTest : public LibraryTest
{
protected:
    void reset()
    {
        fake.clearFaults();
        fake.intercept = {};
        fake.replaceAnswer = {};
        fake.server().clearLog();
        placeTwoEarlierScreenshots();
        library.rateLimitUntil = 0;
        library.reservedImageIDs.clear();
        QDir(ASCLibraryRecoveryJournal::folder()).removeRecursively();
        UserDefaults::standard().remove("ASCPlaceWhileProcessing");
    }
    Publisher::Request request(const QString &tag)
    {
        std::vector<ASCAPIClient::ASCImage> images;
        for (int i = 0; i < 2; ++i) {
            QImage image(40, 30, QImage::Format_ARGB32);
            image.fill(qRgb(i * 40, tag.size() * 7 % 255, 90));
            images.push_back({ QString("new-%1-%2.png").arg(tag).arg(i), ASCOpaquePNG::prepare(image), 40, 30,
                QString("screenshot"), std::nullopt });
        }
        return { images, std::vector(images.size(), target), "lib", "loc" };
    }
    [[nodiscard]] QStringList placedFiles() const
    {
        QStringList files;
        for (const auto &placement : fake.placementsOf("loc")) {
            const auto *image = placement.imageID ? const_cast<Fake &>(fake).libraryImage(*placement.imageID) : nullptr;
            files.append(image ? image->fileName : QString("-"));
        }
        return files;
    }
};

TEST_F(FaultTableTest, EveryStepAgainstEveryFaultKeepsEveryScreenshot)
{
    struct Step {
        const char *name;
        QByteArray method;
        QString path;
        bool prefix;
        // Only once the confirmation has begun.
        bool confirming = false;
    };
    const Step steps[] = {
        { "list", "GET", "/v1/appStoreVersionLocalizations/loc/placements", false },
        { "reserve", "POST", "/v1/appAssetLibraryImages", false },
        { "upload", "PUT", "/library-upload/", true },
        { "commit", "PATCH", "/v1/appAssetLibraryImages/", true },
        { "delete", "DELETE", "/v1/appAssetLibraryPlacements/", true },
        { "create", "POST", "/v1/appAssetLibraryPlacements", false },
        { "reorder", "POST", "/v1/appAssetLibraryPlacementOrderingRequests", false },
        { "confirm", "GET", "/v1/appStoreVersionLocalizations/loc/placements", false, true },
    };
    const Fault faults[] = { Fault::status500, Fault::status409, Fault::status429, Fault::drop, Fault::stall,
        Fault::malformed, Fault::lostAnswer, Fault::wrongResource };
    int row = 0;
    for (const Step &step : steps) {
        for (const Fault fault : faults) {
            reset();
            const QString tag = QString("%1-%2").arg(step.name).arg(++row);
            const std::string name = std::string(step.name) + " x " + faultName(fault);
            CancellationToken runToken;
            bool armed = !step.confirming;
            bool struck = false;
            const auto matches = [&](const Fake::Request &r) {
                return armed && !struck && r.method == step.method
                    && (step.prefix ? r.path.startsWith(step.path) : r.path == step.path);
            };
            const bool afterEffect = fault == Fault::lostAnswer || fault == Fault::wrongResource;
            fake.intercept = [&](const Fake::Request &r) -> std::optional<Fake::Reply> {
                if (afterEffect || !matches(r))
                    return std::nullopt;
                struck = true;
                switch (fault) {
                case Fault::status500:
                    return Fake::error(500, "INTERNAL", "Broken");
                case Fault::status409:
                    return Fake::error(409, "CONFLICT", "Refused");
                case Fault::status429:
                    return Fake::error(429, "RATE_LIMIT", "Too many", {}, { { "Retry-After", "30" } });
                case Fault::drop: {
                    Fake::Reply dropped;
                    dropped.drop = true;
                    return dropped;
                }
                case Fault::stall: {
                    // Nothing comes back; the user gives up and presses Cancel.
                    QTimer::singleShot(0, [runToken] { runToken.cancel(); });
                    Fake::Reply hung;
                    hung.hang = true;
                    return hung;
                }
                case Fault::malformed:
                    return TestSupport::LoopbackHttpServer::text(200, "{\"data\": [", "application/json");
                case Fault::lostAnswer:
                case Fault::wrongResource:
                    break;
                }
                return std::nullopt;
            };
            fake.replaceAnswer = [&](const Fake::Request &r, const Fake::Reply &answer) -> std::optional<Fake::Reply> {
                if (!afterEffect || !matches(r))
                    return std::nullopt;
                struck = true;
                if (fault == Fault::lostAnswer)
                    return Fake::error(500, "INTERNAL", "The answer was lost.");
                return foreignAnswer(answer);
            };
            Publisher::Request r = request(tag);
            r.onEvent = [&](const Publisher::Event &event) {
                if (event.kind == Publisher::Event::Kind::verifyingPlacements)
                    armed = true;
            };
            bool succeeded = false;
            QString text;
            try {
                Publisher publisher(shared);
                (void)finished(publisher.publish(std::move(r), runToken), 60'000);
                succeeded = true;
            } catch (const std::exception &e) {
                text = QString::fromUtf8(e.what());
            }
            fake.intercept = {};
            fake.replaceAnswer = {};
            const QStringList placed = placedFiles();
            const QStringList complete { "new-" + tag + "-0.png", "new-" + tag + "-1.png" };
            const QStringList earlier { "old-a.png", "old-b.png" };
            EXPECT_TRUE(placed == earlier || placed == complete)
                << name << ": " << placed.join(", ").toStdString() << " / " << text.toStdString();
            EXPECT_EQ(succeeded, placed == complete) << name << ": " << text.toStdString();
            EXPECT_TRUE(struck) << name << ": the fault never struck";
        }
    }
}

} // namespace
