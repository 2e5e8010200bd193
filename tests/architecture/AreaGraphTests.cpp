// The checker itself, on made-up include lines: if these pass, a clean run over the
// real tree means something.
#include "AreaGraph.h"
#include "IncludeDirective.h"
#include "QtWidgetsHeaders.h"

#include <gtest/gtest.h>

namespace {

// Both paths count from the source root and are handed to the graph as plain strings, included
// being the text between the quotes.
struct Edge {
    const char *from;
    const char *included;
    bool allowed;
};

// Many rows come in opposing pairs, so a rule that is too loose fails as surely as one that is too
// strict: canvas may include render, while render may not include canvas. The folder decides, not
// the file name: inspector/text/ui/Row.cpp may include appstore/ui/MetadataEditor.h,
// inspector/text/Row.cpp may not. In the last group a bare "Bar.h" passes because it names no
// folder, while a path starting with ".." or "tests/" is refused.
const Edge edges[] = {
    // The headless chain, upwards and downwards.
    { "canvas/VXCanvasViewModel.cpp", "render/RenderEngineAPI.h", true },
    { "canvas/Foo.cpp", "platform/scene3d/Mesh3D.h", true },
    { "model/devices/VXDuoRuntime.h", "platform/scene3d/Float4x4.h", true },
    { "render/Foo.cpp", "canvas/VXCanvasViewModel.h", false },
    { "model/core/Foo.cpp", "render/RenderEngine.h", false },
    { "platform/Clock.cpp", "model/core/VXArtboard.h", false },
    // Platform's sub-libraries.
    { "platform/Clock.cpp", "platform/png/PngWriter.h", false },
    { "platform/Clock.cpp", "platform/mcp/MCPServer.h", false },
    { "platform/mcp/MCPServer.cpp", "platform/CancellationToken.h", true },
    { "platform/mcp/MCPServer.cpp", "platform/png/PngWriter.h", false },
    { "platform/scene3d/Renderer.cpp", "platform/png/PngWriter.h", true },
    { "platform/png/PngWriter.cpp", "platform/scene3d/Mesh3D.h", false },
    // The PNG codec stands on the core alone; the desktop layers write with it.
    { "platform/png/PngWriter.cpp", "platform/gui/Keychain.h", false },
    { "platform/gui/ASCOpaquePNG.cpp", "platform/png/PngWriter.h", true },
    // The six areas over canvas, and inspector over them.
    { "templates/Foo.cpp", "canvas/GlimmetDocument.h", true },
    { "templates/Foo.cpp", "appstore/Bar.h", false },
    { "agent/tools/Foo.cpp", "translation/Bar.h", false },
    { "inspector/text/Foo.cpp", "appstore/Bar.h", true },
    { "canvas/Foo.cpp", "inspector/text/Bar.h", false },
    { "app/AppServices.cpp", "inspector/text/Bar.h", true },
    { "inspector/Foo.cpp", "app/AppServices.h", false },
    // Views: above their area, the shared widgets and the views below; never under a headless library.
    { "canvas/ui/CanvasView.cpp", "canvas/VXCanvasViewModel.h", true },
    { "canvas/ui/CanvasView.cpp", "ui/Palette.h", true },
    { "canvas/ui/CanvasView.cpp", "model/core/VXArtboard.h", true },
    { "canvas/ui/CanvasView.cpp", "templates/ui/Chooser.h", false },
    { "canvas/VXCanvasViewModel.cpp", "canvas/ui/CanvasView.h", false },
    { "canvas/VXCanvasViewModel.cpp", "ui/Palette.h", false },
    { "templates/ui/Chooser.cpp", "canvas/ui/CanvasView.h", true },
    { "templates/ui/Chooser.cpp", "appstore/ui/PublishSheet.h", false },
    { "templates/ui/Chooser.cpp", "backgrounds/Picker.h", false },
    { "inspector/text/ui/Row.cpp", "appstore/ui/MetadataEditor.h", true },
    { "inspector/text/Row.cpp", "appstore/ui/MetadataEditor.h", false },
    { "app/StudioWindow.cpp", "canvas/ui/CanvasView.h", true },
    { "ui/Gauge.cpp", "platform/gui/Icons.h", true },
    { "ui/Gauge.cpp", "model/core/VXArtboard.h", false },
    { "ui/Gauge.cpp", "canvas/ui/CanvasView.h", false },
    // Areas without views have no ui library.
    { "render/ui/Foo.cpp", "render/RenderEngine.h", false },
    // The command-line programs: QtCore-only platform chunks only.
    { "bridge/AppConnection.cpp", "platform/mcp/MCPClient.h", true },
    { "bridge/AppConnection.cpp", "platform/FileLocations.h", true },
    { "bridge/AppConnection.cpp", "platform/png/PngWriter.h", false },
    { "bridge/AppConnection.cpp", "model/core/VXArtboard.h", false },
    { "quicklook/Thumbnail.cpp", "platform/scene3d/Mesh3D.h", false },
    { "quicklook/Thumbnail.cpp", "ui/Palette.h", false },
    // Paths that escape the graph.
    { "render/Foo.cpp", "../canvas/Bar.h", false },
    { "render/Foo.cpp", "tests/support/TestSupport.h", false },
    { "render/Foo.cpp", "Bar.h", true },
};

} // namespace

TEST(AreaGraph, AllowsExactlyTheEdgesOfTheGraph)
{
    const auto graph = AreaGraph::product();
    for (const auto &edge : edges) {
        // Holds the reason when the edge is forbidden and nothing when it is allowed, hence the
        // negation in the comparison below.
        const auto why = graph.forbiddenInclude(edge.from, edge.included);
        // EXPECT lets the loop go on, so one run reports every row that disagrees. The reason is
        // appended only if there is one, since dereferencing an empty optional is undefined.
        EXPECT_EQ(!why.has_value(), edge.allowed)
            << edge.from << " includes " << edge.included << (why ? ": " + *why : std::string());
    }
}

// The product check prints this text for each violation, so it has to be enough to act on by
// itself.
TEST(AreaGraph, NamesTheForbiddenEdgeAndWhatIsAllowed)
{
    const auto why = AreaGraph::product().forbiddenInclude("render/Foo.cpp", "canvas/Bar.h");
    // Stops here if the edge is allowed, because the next lines dereference the result.
    ASSERT_TRUE(why);
    EXPECT_NE(why->find("render -> canvas"), std::string::npos) << *why;
    // Neither path contains "model", so the word can only come from the part that says what render
    // may include.
    EXPECT_NE(why->find("model"), std::string::npos) << *why;
}

// allowsWidgets takes the name of a unit, as unitOf returns it for a file, and not a file path.
TEST(AreaGraph, OnlyWidgetLibrariesMayUseQtWidgets)
{
    const auto graph = AreaGraph::product();
    for (const char *unit : { "ui", "canvas/ui", "inspector/ui", "app" })
        EXPECT_TRUE(graph.allowsWidgets(unit)) << unit;
    // canvas is refused although canvas/ui is granted above, so the permission belongs to the ui
    // library and not to its area. platform/gui is refused in spite of its name.
    for (const char *unit :
        { "platform", "platform/png", "platform/gui", "model", "render", "canvas", "agent", "bridge", "quicklook" })
        EXPECT_FALSE(graph.allowsWidgets(unit)) << unit;
}

TEST(IncludeDirective, ReadsQuotedAndAngledIncludesOnly)
{
    struct Case {
        const char *line;
        const char *header; // nullptr: no directive
        bool angled;
    };
    // The second row has spaces at each place where parse skips them, and its trailing comment is
    // dropped because the header ends at the first closing mark. "#include_next" gets past the
    // keyword but then meets "_" instead of a quote or bracket. "#define include" already fails at
    // the keyword, which must follow the "#".
    const Case cases[] = {
        { "#include \"render/RenderEngine.h\"", "render/RenderEngine.h", false },
        { "  #  include <QtWidgets/QLabel>  // why", "QtWidgets/QLabel", true },
        { "#include<QWidget>", "QWidget", true },
        { "// #include \"canvas/Foo.h\"", nullptr, false },
        { "#include_next <QWidget>", nullptr, false },
        { "#define include \"canvas/Foo.h\"", nullptr, false },
    };
    for (const auto &c : cases) {
        const auto directive = IncludeDirective::parse(c.line);
        // Ending the test on a mismatch also protects the comparison below: a directive found
        // where header is nullptr never gets as far as comparing a string with a null pointer.
        ASSERT_EQ(directive.has_value(), c.header != nullptr) << c.line;
        if (directive) {
            EXPECT_EQ(directive->header, c.header) << c.line;
            EXPECT_EQ(directive->angled, c.angled) << c.line;
        }
    }
}

TEST(QtWidgetsHeaders, KnowsTheModuleButNotQtGui)
{
    // The folder comes from the build and is read from disk, so this test needs the installed Qt
    // headers.
    const QtWidgetsHeaders widgets(GLIMMET_QTWIDGETS_INCLUDE_DIR);
    // The last two names match by the module prefix alone and would pass even with an empty
    // folder. The others prove that the folder was really read.
    for (const char *header : { "QWidget", "QApplication", "QDialog", "QMainWindow", "QLabel", "qwidget.h", "QtWidgets",
             "QtWidgets/QPushButton" })
        EXPECT_TRUE(widgets.contains(header)) << header;
    // QAction and qaction.h have forwarding headers among the Qt Widgets ones; they are refused
    // because the constructor removes each name that QtGui has too.
    for (const char *header : { "QImage", "QGuiApplication", "QAction", "qaction.h", "QString", "gtest/gtest.h" })
        EXPECT_FALSE(widgets.contains(header)) << header;
}
