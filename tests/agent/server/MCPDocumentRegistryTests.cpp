/*
 * Checks how the registry tracks open documents: how it names and orders them, opens or creates
 * them, and when it refuses to save. A document becomes known in two steps, registration and then
 * association with a window the controller lists; if that window has a file, the identifier
 * changes from an untitled name to the file's URL. The fake controller's open list gives the
 * windows, front first, and its onOpen callback decides what an open or create request yields.
 * Waits run on a manual scheduler that tests advance themselves, while saving is tested against a
 * real package in a temporary folder.
 */
#include "agent/MCPDocumentRegistry.h"
#include "platform/ManualScheduler.h"
#include "tests/agent/server/AgentServerSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

class MCPDocumentRegistryTest : public testing::Test
{
protected:
    std::shared_ptr<FakeBackingDocument> addWindow(std::optional<QString> path = std::nullopt)
    {
        auto backing = std::make_shared<FakeBackingDocument>();
        backing->path = std::move(path);
        // The registry finds a window's backing document through this list, so showDocument needs
        // a backing that is already in it; otherwise the association would not take effect.
        controller->open.push_back(backing);
        return backing;
    }
    // A document whose window registers and associates it, as a shown window does.
    std::shared_ptr<GlimmetDocument> showDocument(const std::shared_ptr<FakeBackingDocument> &backing)
    {
        auto document = GlimmetDocument::makeNew();
        registry.registerDocument(document);
        registry.associate(document, backing->window());
        return document;
    }

    FakeEngines engines;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeDocumentController> controller = std::make_shared<FakeDocumentController>();
    // Shares the scheduler with the fixture, so a test that advances it moves the registry's
    // waits. It must stay declared after the scheduler, since members are initialized in that
    // order.
    MCPDocumentRegistry registry { scheduler };
    QTemporaryDir folder;

    void SetUp() override { registry.setDocumentController(controller); }
};

TEST_F(MCPDocumentRegistryTest, registersOnceAndForgetsOnUnregister)
{
    auto document = GlimmetDocument::makeNew();
    registry.registerDocument(document);
    registry.registerDocument(document);
    EXPECT_EQ(registry.entries().size(), 1u);

    const auto stranger = GlimmetDocument::makeNew();
    registry.unregisterDocument(*stranger);
    EXPECT_EQ(registry.entries().size(), 1u);

    const QString id = registry.openDocuments().at(0).identifier;
    EXPECT_EQ(registry.document(id), document);
    registry.unregisterDocument(*document);
    EXPECT_TRUE(registry.entries().empty());
    EXPECT_FALSE(registry.document(id));
}

TEST_F(MCPDocumentRegistryTest, identifierMovesFromUntitledToTheFileURLOnAssociation)
{
    const QString path = folder.filePath("My Shots.glimmet");
    // Built without addWindow, so the controller's open list doesn't hold it yet.
    auto backing = std::make_shared<FakeBackingDocument>();
    backing->path = path;
    auto document = GlimmetDocument::makeNew();
    registry.registerDocument(document);

    // The controller does not show the window yet: the association waits.
    registry.associate(document, backing->window());
    EXPECT_FALSE(registry.backingDocument(*document));
    // Still untitled although the backing has a path, since the path is reached only through the
    // association.
    const QString untitled = registry.openDocuments().at(0).identifier;
    EXPECT_TRUE(untitled.startsWith("untitled-"));
    EXPECT_EQ(registry.document(untitled), document);

    controller->open.push_back(backing);
    registry.associate(document, backing->window());
    EXPECT_EQ(registry.backingDocument(*document), backing);
    // Encoding turns the space in the name into %20. A lookup needs the identifier in just this
    // form: the old untitled name and an upper-case copy both find nothing.
    const QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    EXPECT_TRUE(url.startsWith("file:///") && url.contains("My%20Shots.glimmet"));
    EXPECT_EQ(registry.document(url), document);
    EXPECT_FALSE(registry.document(untitled));
    EXPECT_FALSE(registry.document(url.toUpper()));
    EXPECT_EQ(registry.openDocuments().at(0).filePath, path);
}

TEST_F(MCPDocumentRegistryTest, listsDocumentsFrontmostFirst)
{
    const auto back = addWindow(folder.filePath("a.glimmet"));
    const auto front = addWindow(folder.filePath("b.glimmet"));
    const auto first = showDocument(back);
    const auto second = showDocument(front);
    // The windows were added and registered back first. Only this list puts the front one first,
    // so the result must follow it and not the order of registration.
    controller->open = { front, back };
    const auto listed = registry.openDocuments();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].document, second);
    EXPECT_EQ(listed[1].document, first);
}

TEST_F(MCPDocumentRegistryTest, openingAnOpenPathReturnsItsDocumentWithoutTheController)
{
    const QString path = folder.filePath("a.glimmet");
    const auto document = showDocument(addWindow(path));
    auto task = registry.openDocument(path);
    const auto opened = finishedValue(task);
    EXPECT_FALSE(opened.error);
    EXPECT_EQ(opened.document, document);
    EXPECT_EQ(opened.identifier, QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    EXPECT_TRUE(controller->openedPaths.isEmpty());
}

TEST_F(MCPDocumentRegistryTest, openingPassesTheControllersErrorOn)
{
    controller->onOpen = [] { return MCPDocumentController::Opened { nullptr, "No such file: /x" }; };
    auto task = registry.openDocument("/x");
    const auto opened = finishedValue(task);
    ASSERT_TRUE(opened.error);
    EXPECT_EQ(opened.error->description(), "No such file: /x");
    EXPECT_FALSE(opened.document);
}

TEST_F(MCPDocumentRegistryTest, creatingWaitsForTheWindowToRegister)
{
    std::shared_ptr<GlimmetDocument> created;
    std::shared_ptr<FakeBackingDocument> backing;
    // Must have run by the time createUntitledDocument returns, because backing is used right
    // after that. The window has no document yet, so the task has to wait.
    controller->onOpen = [&] {
        backing = addWindow();
        return MCPDocumentController::Opened { backing, {} };
    };
    auto task = registry.createUntitledDocument();
    EXPECT_FALSE(task.isReady());
    EXPECT_EQ(backing->shown, 1);
    // Five pauses of 100 ms pass without a registration. Once the document is registered, one more
    // pause is enough to find it.
    scheduler->advance(std::chrono::milliseconds(500));
    EXPECT_FALSE(task.isReady());
    created = showDocument(backing);
    scheduler->advance(std::chrono::milliseconds(100));
    const auto opened = finishedValue(task);
    EXPECT_FALSE(opened.error);
    EXPECT_EQ(opened.document, created);
    EXPECT_TRUE(opened.identifier.startsWith("untitled-"));
}

TEST_F(MCPDocumentRegistryTest, aWindowThatNeverRegistersFailsAfterNineteenPauses)
{
    controller->onOpen = [&] { return MCPDocumentController::Opened { addWindow(), {} }; };
    auto task = registry.createUntitledDocument();
    // Nineteen pauses of 100 ms make 1900 ms. After 1800 ms one is still to come, so the task is
    // pending; the next 100 ms end it with an error instead of waiting forever.
    scheduler->advance(std::chrono::milliseconds(1800));
    EXPECT_FALSE(task.isReady());
    scheduler->advance(std::chrono::milliseconds(100));
    const auto opened = finishedValue(task);
    ASSERT_TRUE(opened.error);
    EXPECT_EQ(opened.error->description(), "Document opened but not yet registered with MCP. It may still be loading.");
}

TEST_F(MCPDocumentRegistryTest, savingRefusesWhatWouldLoseWork)
{
    const QString path = folder.filePath("a.glimmet");
    QDir().mkpath(path + "/Assets");
    // A failed ASSERT leaves only the function it stands in, here the lambda, which must return
    // void for that.
    const auto writeFile = [](const QString &file, const QByteArray &bytes) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    };
    writeFile(path + "/Document.json", R"({"schemaVersion":1,"artboards":[]})");
    writeFile(path + "/Assets/shot.png", "png");
    const auto saved = GlimmetPackage::diskState(path);
    ASSERT_TRUE(saved);
    // The program's own Quick Look files leave the package as it was saved.
    QDir().mkpath(path + "/QuickLook");
    writeFile(path + "/QuickLook/Thumbnail.png", "thumbnail");
    ASSERT_EQ(GlimmetPackage::diskState(path), saved);

    // The disk stays as it is and the remembered state is altered instead, which gives the same
    // mismatch. Adding 1 to a size acts as an edited image, and dropping the only asset from the
    // remembered state makes shot.png look newly added.
    GlimmetPackage::DiskState otherText = *saved;
    otherText.documentDigest = "another program's text";
    GlimmetPackage::DiskState otherImage = *saved;
    otherImage.assets.begin()->second.size += 1;
    GlimmetPackage::DiskState imageAdded = *saved;
    imageAdded.assets.erase(imageAdded.assets.begin());
    struct Case {
        const char *name;
        std::optional<QString> path;
        // Without a remembered state there is nothing to compare with, and the save goes ahead.
        std::optional<GlimmetPackage::DiskState> known;
        std::optional<QString> saveError;
        QString expected; // empty: saved
        // Kept apart from the error: a save that fails with "Disk full" was still attempted, while
        // a refusal must come before any attempt.
        bool saves;
    };
    const QString missing = folder.filePath("gone.glimmet");
    const QString changed = "The file at " + path
        + " was changed by another app since Glimmet last saved it. Nothing was overwritten. Ask the user to "
          "save it from Glimmet to choose which version to keep.";
    const Case cases[] {
        { "untitled", std::nullopt, std::nullopt, std::nullopt,
            "This document has never been saved, so it has no location on disk. Ask the user to save it once in "
            "Glimmet (File > Save), then call document_save again.",
            false },
        { "missing", missing, std::nullopt, std::nullopt,
            "The document's file is no longer at " + missing
                + ". It may have been moved, renamed, or deleted. Ask the user to save it from Glimmet.",
            false },
        { "otherText", path, otherText, std::nullopt, changed, false },
        { "otherImage", path, otherImage, std::nullopt, changed, false },
        { "imageAdded", path, imageAdded, std::nullopt, changed, false },
        { "asSaved", path, saved, std::nullopt, "", true },
        { "noKnownState", path, std::nullopt, std::nullopt, "", true },
        { "saveFails", path, saved, QStringLiteral("Disk full"), "Disk full", true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeBackingDocument backing;
        backing.path = c.path;
        backing.packageState = c.known;
        backing.saveError = c.saveError;
        const auto error = registry.saveSafely(backing);
        // No error becomes a null QString, which Qt compares equal to the empty expected text.
        EXPECT_EQ(error ? error->description() : QString(), c.expected);
        EXPECT_EQ(backing.saves, c.saves ? 1 : 0);
    }

    // A package whose text another program removed is not overwritten either.
    QFile::remove(path + "/Document.json");
    FakeBackingDocument backing;
    backing.path = path;
    backing.packageState = saved;
    // The package folder is still there, so this counts as changed by another app and not as a
    // missing file. It comes after the loop because rows such as "asSaved" need Document.json in
    // place.
    const auto error = registry.saveSafely(backing);
    EXPECT_EQ(error ? error->description() : QString(), changed);
    EXPECT_EQ(backing.saves, 0);
}

} // namespace
