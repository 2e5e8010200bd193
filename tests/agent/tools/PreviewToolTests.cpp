/*
 * Runs the design_export_preview handler against a document with one artboard and a scripted
 * render engine, and checks that the reply holds a decodable PNG. SetUp replaces the engine
 * factory before it builds the document, the registry and the artboard, and previewCall turns
 * their ids into tool arguments. The handler returns a task, so the test spins until it is ready
 * before reading the result.
 */
#include "agent/MCPDesignTools+Export.h"
#include "agent/MCPDocumentRegistry.h"
#include "agent/MCPToolCall.h"
#include "canvas/GlimmetDocument.h"
#include "platform/ManualScheduler.h"
#include "render/RenderServices.h"
#include "tests/render_export_run/ExportRunSupport.h"
#include "tests/support/ScopedServices.h"

#include <QFile>
#include <QImage>

namespace {

// design_export_preview over a real engine front end whose GPU is scripted.
class PreviewToolTest : public ExportRunTest
{
protected:
    void SetUp() override
    {
        ExportRunTest::SetUp();
        services.emplace([this](RenderServices &render) {
            // The factory hands out the base fixture's engine, so the test and the tool work with
            // the same object.
            render.makeEngine = [this](bool) -> std::shared_ptr<RenderEngineAPI> { return engine; };
        });
        document = GlimmetDocument::makeNew({ viewScheduler, nullptr });
        registry = std::make_unique<MCPDocumentRegistry>(viewScheduler);
        registry->registerDocument(document);
        VXArtboard::Init init;
        init.name = QStringLiteral("Home");
        init.size = { 0.5f, 1.0f };
        init.sequenceIndex = 0;
        artboard = VXArtboard::make(std::move(init));
        document->viewModel()->appendArtboards({ artboard });
    }
    void TearDown() override
    {
        // Released in reverse order of creation: the replaced render services outlive the registry
        // and the document.
        registry.reset();
        document.reset();
        services.reset();
        ExportRunTest::TearDown();
    }

    MCPToolCall previewCall() const
    {
        const nlohmann::json arguments
            = { { "documentId", MCPDocumentRegistry::documentID(*document, nullptr).toStdString() },
                  { "artboardId", artboard->id().toString(QUuid::WithoutBraces).toStdString() } };
        // The call carries a plain pointer to the registry, so the fixture must keep the registry
        // until the task has finished.
        return MCPToolCall { "design_export_preview", arguments, {}, registry.get() };
    }

    std::shared_ptr<ManualScheduler> viewScheduler = std::make_shared<ManualScheduler>();
    std::optional<ScopedServices<RenderServices>> services;
    std::shared_ptr<GlimmetDocument> document;
    std::unique_ptr<MCPDocumentRegistry> registry;
    std::shared_ptr<VXArtboard> artboard;
};

// The picture is encoded in memory: it never lies in the shared temporary folder, which
// here cannot even hold a folder.
TEST_F(PreviewToolTest, ThePreviewNeverPassesThroughTheTemporaryFolder)
{
    // A plain file stands where the temporary folder should be, so creating anything beneath that
    // path fails.
    QFile blocker(folder.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(blocker.fileName()));
    auto task = MCPDesignTools::designExportPreview(previewCall());
    const bool done = spinUntil([&] { return task.isReady(); });
    // Restored before the assertion, because a failing ASSERT_TRUE returns at once and would leave
    // the changed variable to later tests.
    qputenv("TMPDIR", savedTemp);
    ASSERT_TRUE(done);
    const MCPToolResult result = QCoro::waitFor(std::move(task));

    ASSERT_FALSE(result.isError.value_or(false)) << result.content.dump();
    ASSERT_EQ(result.content.size(), 1u);
    EXPECT_EQ(result.content[0]["type"], "image");
    EXPECT_EQ(result.content[0]["mimeType"], "image/png");
    const QImage picture = QImage::fromData(
        QByteArray::fromBase64(QByteArray::fromStdString(result.content[0]["data"].get<std::string>())), "PNG");
    EXPECT_FALSE(picture.isNull());
}

} // namespace
