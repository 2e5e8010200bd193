/*
 * Checks toast requests as they travel through the default notification centre: their titles, the
 * exact keys of the payload, their identifiers and the way back to a typed request. A recorder
 * subscribes for as long as it lives, a post follows, and the test reads the result at once
 * without turning an event loop, so delivery has to be synchronous.
 */
#include "VM2Support.h"
#include "canvas/alerts/CanvasToasts.h"
#include "canvas/alerts/StudioToastRequest.h"
#include "platform/NotificationCenter.h"

namespace {
// The toast requests posted while it lives, as they travel.
class ToastRecorder
{
public:
    ToastRecorder()
        : m_token(NotificationCenter::defaultCenter().addObserver(
            StudioToastRequest::notificationName(), nullptr, [this](const Notification &n) {
                // Runs inside the callback, so a request posted with a sender fails whichever test
                // is recording.
                EXPECT_EQ(n.sender, nullptr);
                requests.push_back(n.userInfo);
            }))
    {
    }
    QList<QVariantMap> requests;

private:
    // Declared after requests so that it is destroyed first, which ends the subscription before
    // the list it fills goes away.
    Cancellable m_token;
};
} // namespace

TEST_F(VM2Test, DeletedArtboardsToastCountsWithTheRightNoun)
{
    auto vm = open({});
    const std::pair<int, const char *> cases[]
        = { { 1, "Deleted 1 Artboard" }, { 2, "Deleted 2 Artboards" }, { 0, "Deleted 0 Artboards" } };
    for (const auto &[count, title] : cases) {
        // A new recorder for each case keeps the count at one.
        ToastRecorder toasts;
        CanvasToasts::postDeletedArtboardsToast(count);
        ASSERT_EQ(toasts.requests.size(), 1);
        const QVariantMap &info = toasts.requests[0];
        EXPECT_EQ(info.value("title").toString(), title);
        EXPECT_EQ(info.value("showsUndoHint"), QVariant(true));
        // QVariantMap keeps its keys sorted, so this compares the whole key set in alphabetical
        // order; an extra symbol or message key would fail it.
        EXPECT_EQ(info.keys(), QStringList({ "id", "showsUndoHint", "title" }));
    }
}

TEST(VM2Toasts, UndoAndRedoTitlesTrimTheActionName)
{
    struct Case {
        QString actionName;
        QString undoTitle;
        QString redoTitle;
    };
    // Only the ends are trimmed: the space inside "Move Device" stays. A name of three blanks has
    // nothing left and becomes "Change".
    const Case cases[] = {
        { "Add Screenshot", "Undid Add Screenshot", "Redid Add Screenshot" },
        { "   ", "Undid Change", "Redid Change" },
        { "", "Undid Change", "Redid Change" },
        { "\n  Move Device \t", "Undid Move Device", "Redid Move Device" },
    };
    for (const Case &c : cases) {
        ToastRecorder toasts;
        CanvasToasts::postUndoToast(c.actionName);
        CanvasToasts::postRedoToast(c.actionName);
        ASSERT_EQ(toasts.requests.size(), 2);
        EXPECT_EQ(toasts.requests[0].value("title").toString(), c.undoTitle);
        EXPECT_EQ(toasts.requests[0].value("symbol").toString(), "arrow.uturn.backward.circle");
        EXPECT_EQ(toasts.requests[1].value("title").toString(), c.redoTitle);
        EXPECT_EQ(toasts.requests[1].value("symbol").toString(), "arrow.uturn.forward.circle");
        for (const auto &info : toasts.requests) {
            EXPECT_EQ(info.value("showsUndoHint"), QVariant(false));
            EXPECT_EQ(info.keys(), QStringList({ "id", "showsUndoHint", "symbol", "title" }));
        }
    }
}

TEST(VM2Toasts, EveryRequestCarriesItsOwnIdentifier)
{
    ToastRecorder toasts;
    CanvasToasts::postUndoToast("Rename");
    CanvasToasts::postUndoToast("Rename");
    ASSERT_EQ(toasts.requests.size(), 2);
    const QVariant first = toasts.requests[0].value("id");
    const QVariant second = toasts.requests[1].value("id");
    // The type is checked first because toUuid() would also convert text, and the identifier has
    // to travel as a QUuid.
    ASSERT_EQ(first.metaType(), QMetaType::fromType<QUuid>());
    EXPECT_FALSE(first.toUuid().isNull());
    EXPECT_NE(first.toUuid(), second.toUuid());
}

TEST(VM2Toasts, ObserversReceiveTheRequestAsPostedUnderItsName)
{
    EXPECT_EQ(StudioToastRequest::notificationName(), QStringLiteral("GMStudioToastRequested"));
    // Leaves everything but the title at its default and must come back equal, so the trip may not
    // fill in fields.
    StudioToastRequest bare;
    bare.title = QStringLiteral("Copied");
    StudioToastRequest full = bare;
    full.id = QUuid::createUuid();
    full.message = QStringLiteral("");
    full.symbol = QStringLiteral("doc.on.doc");
    full.showsUndoHint = true;
    full.completionSymbol = QStringLiteral("checkmark");

    QList<StudioToastRequest> received;
    {
        const Cancellable observer
            = StudioToastRequest::observe([&](const StudioToastRequest &request) { received.append(request); });
        bare.post();
        full.post();
    }
    // Posted after the observer's scope has ended; a third entry would break the comparison below.
    bare.post();
    EXPECT_EQ(received, (QList<StudioToastRequest> { bare, full })) << "an empty message is still a message";
}

TEST(VM2Toasts, OtherPostersAddMessageAndCompletionSymbolOnlyWhenGiven)
{
    ToastRecorder toasts;
    StudioToastRequest request;
    request.title = QStringLiteral("Can't Delete Localization Variant");
    request.message = QStringLiteral("Delete the language from the Languages panel instead.");
    request.symbol = QStringLiteral("exclamationmark.triangle");
    request.post();
    ASSERT_EQ(toasts.requests.size(), 1);
    EXPECT_EQ(toasts.requests[0].value("message").toString(), *request.message);
    // An unset optional leaves its key out. contains() can tell that from a key with an invalid
    // value, which value() cannot.
    EXPECT_FALSE(toasts.requests[0].contains("completionSymbol"));
}
