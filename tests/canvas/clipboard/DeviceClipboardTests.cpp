/*
 * Copies single devices through DeviceClipboard and pastes them into artboards, covering the full
 * round trip, copies that must fail as a whole and data that must be refused. A device travels in
 * the same payload structure as an artboard copy, as one artboard record with one device, but
 * under a pasteboard type of its own. The tests therefore decode it with
 * ArtboardClipboard::Payload and build bad input by editing its JSON. Image files are part of each
 * check, since a pasted device must own copies of them.
 */
#include "ClipboardTestSupport.h"
#include "canvas/clipboard/ArtboardClipboard.h"
#include "canvas/undo/DeviceClipboard.h"
#include "canvas/undo/DeviceOperations.h"
#include "canvas/writes/CalloutImageFiles.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace {

class DeviceClipboardTest : public ClipboardTest
{
public:
    std::shared_ptr<VXModelInstance> device(int artboard) { return at(artboard)->models().front(); }
    // The foldable of the detail artboard with both screens and a callout on each.
    std::shared_ptr<VXModelInstance> dressFoldable()
    {
        const auto d = device(3);
        d->setScreenImageURL(screenURL);
        d->setCoverScreenImageURL(writeImage(QStringLiteral("cover.png"), Qt::yellow));
        VXCallout primary;
        primary.sourceRect = QRectF(0.1, 0.1, 0.5, 0.25);
        primary.imageURL = CalloutImageFiles::writeCalloutImage(screenURL, primary.sourceRect);
        primary.borderStyle = VXCalloutBorderStyle::solid;
        VXCallout cover;
        // The role and the picture belong together: this callout shows a part of the cover screen,
        // so its image is made from that file.
        cover.screenRole = VXScreenRole::cover;
        cover.sourceRect = QRectF(0.2, 0.2, 0.5, 0.5);
        cover.imageURL = CalloutImageFiles::writeCalloutImage(d->coverScreenImageURL(), cover.sourceRect);
        cover.positionOffset = { 0.01f, -0.02f };
        d->setCallouts({ primary, cover });
        d->setHingeAngleDeg(120);
        d->setDeviceStyle(VXDeviceStyle::clay);
        d->setClayColor(Color::rgba(0.1, 0.5, 0.25, 1));
        d->setRotationEuler({ 0.1f, 0.2f, 0.3f });
        return d;
    }
    QByteArray payloadBytes(const nlohmann::json &json)
    {
        const std::string text = json.dump();
        return QByteArray(text.data(), qsizetype(text.size()));
    }
};

// A copied device comes back as a new device: every value but its identity, its label
// and its image files equal, each image a readable file of its own, one undoable step.
TEST_F(DeviceClipboardTest, CopyAndPasteRoundTrips)
{
    struct Case {
        const char *name;
        // The device is prepared inside the loop and not while the table is built, so the second
        // device is dressed only after the first case has finished.
        std::function<std::shared_ptr<VXModelInstance>()> prepare;
        size_t attachments;
    };
    const Case cases[] = {
        { "bare device", [this] { return device(2); }, 0 },
        { "foldable with screens and callouts", [this] { return dressFoldable(); }, 4 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto source = c.prepare();
        QMimeData pasteboard;
        ASSERT_TRUE(DeviceClipboard(*coordinator).copyDevice(*source, pasteboard));
        // The device type is the only format offered; in particular the data is not also offered
        // as an artboard copy.
        EXPECT_EQ(pasteboard.formats(), QStringList { DeviceOperations::devicePasteboardType() });
        const auto payload
            = ArtboardClipboard::Payload::decode(pasteboard.data(DeviceOperations::devicePasteboardType()));
        EXPECT_EQ(size_t(payload.attachments.size()), c.attachments);

        const DocumentState before = DocumentState::of(*viewModel);
        // Counted anew for each case, because the redo at the end of the loop leaves the pasted
        // device in the artboard.
        const size_t count = at(2)->models().size();
        EXPECT_EQ(DeviceClipboard(*coordinator).pasteDevice(pasteboard, at(2)->id()), std::nullopt);
        turn();
        ASSERT_EQ(at(2)->models().size(), count + 1);
        // A pasted device is appended, so it is the last one.
        const auto pasted = at(2)->models().back();
        EXPECT_NE(pasted->id(), source->id());
        // The device is its own source. Keeping the copied sourceModelID would tie it to the
        // original as a variant's device is tied to its base.
        EXPECT_EQ(pasted->sourceModelID(), pasted->id());
        EXPECT_EQ(pasted->assetName(), source->assetName());
        EXPECT_EQ(pasted->deviceStyle(), source->deviceStyle());
        EXPECT_EQ(pasted->clayColor(), source->clayColor());
        EXPECT_EQ(pasted->rotationEuler(), source->rotationEuler());
        EXPECT_EQ(pasted->hingeAngleDeg(), source->hingeAngleDeg());
        // The overlay in effect travels and becomes the device's own.
        ASSERT_TRUE(pasted->dynamicOverlayConfig());
        const auto overlay = *pasted->dynamicOverlayConfig();
        const auto expected = source->effectiveOverlayConfig();
        // The overlay is compared field by field through references. A field missing from both
        // lists is not checked, so a new one has to be added to each.
        EXPECT_EQ(std::tie(overlay.size, overlay.positionOffset, overlay.normalAxis, overlay.zOffset,
                      overlay.cornerRadiusFactor, overlay.overscanFactor, overlay.placeholderImageAssetName,
                      overlay.flipHorizontal, overlay.flipVertical, overlay.bezelSize),
            std::tie(expected.size, expected.positionOffset, expected.normalAxis, expected.zOffset,
                expected.cornerRadiusFactor, expected.overscanFactor, expected.placeholderImageAssetName,
                expected.flipHorizontal, expected.flipVertical, expected.bezelSize));
        EXPECT_EQ(pasted->screenImageURL().has_value(), source->screenImageURL().has_value());
        if (source->screenImageURL()) {
            EXPECT_NE(pasted->screenImageURL(), source->screenImageURL());
            EXPECT_EQ(bytes(*pasted->screenImageURL()), bytes(*source->screenImageURL()));
        }
        const auto copied = source->callouts();
        const auto callouts = pasted->callouts();
        ASSERT_EQ(callouts.size(), copied.size());
        for (size_t i = 0; i < callouts.size(); ++i) {
            VXCallout expected = copied[i];
            // The image address is the one field that has to differ. Taking it over first lets the
            // comparison cover the rest of the callout; the lines after it require a new file that
            // opens as an image.
            expected.imageURL = callouts[i].imageURL;
            EXPECT_EQ(callouts[i], expected) << i;
            EXPECT_NE(callouts[i].imageURL, copied[i].imageURL);
            EXPECT_TRUE(readable(callouts[i].imageURL));
        }

        EXPECT_EQ(manager->undoActionName(), "Paste Device");
        const DocumentState after = DocumentState::of(*viewModel);
        manager->undo();
        EXPECT_DOCUMENT(*viewModel, before);
        manager->redo();
        EXPECT_DOCUMENT(*viewModel, after);
    }
}

// A copy that cannot be whole writes nothing: the clipboard keeps what it held.
TEST_F(DeviceClipboardTest, AnIncompleteCopyWritesNothing)
{
    struct Case {
        const char *name;
        // The pointer is passed by reference so that a case can put another device in its place,
        // as the last one does.
        std::function<void(std::shared_ptr<VXModelInstance> &)> spoil;
    };
    const Case cases[] = {
        { "cover image deleted",
            [](std::shared_ptr<VXModelInstance> &d) { QFile::remove(d->coverScreenImageURL()->toLocalFile()); } },
        { "callout image deleted",
            [](std::shared_ptr<VXModelInstance> &d) { QFile::remove(d->callouts().front().imageURL->toLocalFile()); } },
        { "a value JSON cannot hold",
            [](std::shared_ptr<VXModelInstance> &d) {
                // The setters refuse one; only a device built whole still carries it.
                VXModelInstance::Properties p;
                // The identity, files and callouts are carried over, so the number set below is
                // what makes this copy fail.
                p.id = d->id();
                p.assetName = d->assetName();
                p.instanceLabel = d->instanceLabel();
                p.screenImageURL = d->screenImageURL();
                p.coverScreenImageURL = d->coverScreenImageURL();
                p.hingeAngleDeg = d->hingeAngleDeg();
                p.callouts = d->callouts();
                // JSON has no notation for NaN, and the library would write null in its place. The
                // copy has to notice this itself, or the payload would hold a damaged value.
                p.callouts.front().magnification = std::nanf("");
                d = std::make_shared<VXModelInstance>(std::move(p));
            } },
    };
    for (const Case &c : cases) {
        // Dressing again for each case restores the image files that the case before it deleted.
        auto d = dressFoldable();
        c.spoil(d);
        QMimeData pasteboard;
        pasteboard.setText(QStringLiteral("kept"));
        EXPECT_FALSE(DeviceClipboard(*coordinator).copyDevice(*d, pasteboard)) << c.name;
        EXPECT_EQ(pasteboard.formats(), QStringList { QStringLiteral("text/plain") }) << c.name;
    }
}

// Clipboard data from elsewhere: anything but one whole device copy is refused with a
// reason, and the document and the undo stack stay as they were.
TEST_F(DeviceClipboardTest, ForeignDataPastesNothing)
{
    QMimeData good;
    // The dressed device is used because the attachment cases below need a payload that contains
    // attachments.
    ASSERT_TRUE(DeviceClipboard(*coordinator).copyDevice(*dressFoldable(), good));
    const nlohmann::json copy
        = nlohmann::json::parse(good.data(DeviceOperations::devicePasteboardType()).toStdString());
    // Each edit works on its own copy of the intact payload, so a case differs from a valid one in
    // exactly one respect.
    const auto edited = [&](const std::function<void(nlohmann::json &)> &edit) {
        nlohmann::json json = copy;
        edit(json);
        return payloadBytes(json);
    };
    struct Case {
        const char *name;
        QByteArray data;
    };
    // The damage goes from the outside inwards: text that does not parse, the wrong top level, a
    // wrong number of records, attachments, then single fields. Two devices are refused outright,
    // not cut down to the first.
    const Case cases[] = {
        { "not JSON", "{\"schemaVersion\": 2, " },
        { "not a payload", "[1, 2, 3]" },
        { "schema 3", edited([](auto &j) { j["schemaVersion"] = 3; }) },
        { "two artboards", edited([](auto &j) { j["artboards"].push_back(j["artboards"][0]); }) },
        { "two devices",
            edited([](auto &j) { j["artboards"][0]["models"].push_back(j["artboards"][0]["models"][0]); }) },
        { "missing attachment", edited([](auto &j) { j["attachments"] = nlohmann::json::object(); }) },
        { "attachment not Base64", edited([](auto &j) {
             for (auto &value : j["attachments"])
                 value = "%%%";
         }) },
        { "wrong type", edited([](auto &j) { j["artboards"][0]["models"][0]["scale"] = "large"; }) },
        { "identifier not a UUID", edited([](auto &j) { j["artboards"][0]["models"][0]["originalID"] = "../x"; }) },
    };
    // Taken after the device was dressed, as that already changed the document. It did not leave
    // an undo step, which is why canUndo can be required to stay false.
    const DocumentState before = DocumentState::of(*viewModel);
    for (const Case &c : cases) {
        QMimeData pasteboard;
        pasteboard.setData(DeviceOperations::devicePasteboardType(), c.data);
        // Any value means refusal; the wording of the reason is left open.
        EXPECT_NE(DeviceClipboard(*coordinator).pasteDevice(pasteboard, at(2)->id()), std::nullopt) << c.name;
        turn();
        EXPECT_DOCUMENT(*viewModel, before);
        EXPECT_FALSE(manager->canUndo()) << c.name;
    }
    // The artboard copy is another format, and a variant takes no device.
    QMimeData artboards;
    // The bytes are a valid device copy and only the format name is wrong, so the paste must go by
    // the format.
    artboards.setData(ArtboardClipboard::pasteboardType(), good.data(DeviceOperations::devicePasteboardType()));
    EXPECT_NE(DeviceClipboard(*coordinator).pasteDevice(artboards, at(2)->id()), std::nullopt);
    // The same data is accepted by a base artboard, so the refusal here comes from the target.
    EXPECT_NE(DeviceClipboard(*coordinator).pasteDevice(good, at(1)->id()), std::nullopt);
    EXPECT_DOCUMENT(*viewModel, before);
}

// The Edit menu's way in: the coordinator copies the active device by identifier.
TEST_F(DeviceClipboardTest, TheCoordinatorCopiesAndPastesByIdentifier)
{
    QMimeData pasteboard;
    // An identifier that belongs to no device makes the copy return false.
    EXPECT_FALSE(coordinator->copyDevice(QUuid::createUuid(), at(2)->id(), pasteboard));
    ASSERT_TRUE(coordinator->copyDevice(device(2)->id(), at(2)->id(), pasteboard));
    // The same data is pasted twice. With the device the artboard already had, that makes three,
    // and the two new identifiers must differ, so they cannot simply be read from the payload.
    coordinator->pasteDevice(pasteboard, at(0)->id());
    coordinator->pasteDevice(pasteboard, at(0)->id());
    ASSERT_EQ(at(0)->models().size(), 3u);
    EXPECT_NE(at(0)->models()[1]->id(), at(0)->models()[2]->id());
}

} // namespace
