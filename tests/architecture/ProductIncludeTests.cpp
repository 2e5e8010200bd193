// The product code keeps to the area graph of ARCHITECTURE.md, its headless libraries
// stay free of Qt Widgets, canvas/ keeps its undo steps between verbs and writes, the view
// model's header reaches no further outside canvas/, and render/'s folders are its layers.
#include "AreaGraph.h"
#include "ProductSources.h"
#include "QtWidgetsHeaders.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Defined per test program by the build.
extern const char *const glimmetSourceDir;

namespace {

class ProductIncludes : public testing::Test
{
protected:
    static void SetUpTestSuite() { sources = new ProductSources(glimmetSourceDir, graph.areas()); }
    static void TearDownTestSuite()
    {
        delete sources;
        sources = nullptr;
    }

    static inline const AreaGraph graph = AreaGraph::product();
    static inline const ProductSources *sources = nullptr;
};

std::string location(const ProductSources::Include &include)
{
    return include.file + ':' + std::to_string(include.line) + ": ";
}

constexpr std::string_view canvasFolder = "canvas/";
constexpr std::string_view writesFolder = "canvas/writes/";

// A header directly in canvas/, outside its folders.
bool atCanvasTop(const std::string &path)
{
    return path.starts_with(canvasFolder) && path.find('/', canvasFolder.size()) == std::string::npos;
}

// What the writes may include from canvas/'s top: plain types only, so a write depends on
// no verb, step or view of the view model's surface.
const std::set<std::string> plainTypesAtCanvasTop { "canvas/VXSelection.h" };
// And, until they move, what is no plain type: the writes are written against the view
// model's state, which VXCanvasViewModel.h declares (20 files of writes/ include it), and
// ScreenshotCreationWrites counts created screenshots through the services the areas
// above install (CanvasServices.h, 1 file).
const std::set<std::string> notYetPlainAtCanvasTop { "canvas/VXCanvasViewModel.h", "canvas/CanvasServices.h" };

// The files outside canvas/ that include canvas/writes/ today, and which of its headers:
// 7 includes in 1 file, the capture widget's, whose capture is no undo step and so writes
// below the undo layer directly; what it only reads comes from canvas/reads/. Take an
// entry out when its file stops including the header; add none.
const std::map<std::string, std::set<std::string>> writesIncludedOutsideCanvas {
    { "capture/ModifiedCaptureWidgetContentView.cpp",
        { "ArtboardWrites.h", "DeviceWrites.h", "LanguageLayerWrites.h", "SelectionWrites.h", "SizePresetWrites.h",
            "TemplateWrites.h", "VariantWrites.h" } },
};

// How many files of each area outside canvas/ include the view model's header today. An
// area that reads or writes only a narrow part of the document takes a port of
// canvas/ports/ instead: the App Store area reads it through AppStoreDocumentReading, the
// alert presenters take its alert slot as CriticalAlertHolding, the capture panel's target
// list its artboards by language as LocalizedArtboardsReading. A figure only falls: lower
// it when a file stops including the header; add no area.
const std::map<std::string, std::size_t> viewModelIncludesOutsideCanvas { { "agent", 7 }, { "app", 8 },
    { "backgrounds", 6 }, { "capture", 7 }, { "inspector", 29 }, { "templates", 3 }, { "translation", 7 } };
constexpr std::string_view viewModelHeader = "canvas/VXCanvasViewModel.h";

constexpr std::string_view renderFolder = "render/";

// render/'s layers, lowest first; "" is render/'s top (logging, background decode, the
// installed services, shared image filters). A folder includes its own layer and those
// below, never one above.
const std::vector<std::set<std::string>> renderLayers {
    { "" },
    // What a board is drawn from: device scenes, lighting rigs, overlay pictures.
    { "devices", "lighting", "overlay" },
    // Board records, their scenes and compositing, and the texture shelf.
    { "board" },
    // The engine core, its loop and per-board pass, and the parts that share its state.
    { "core" },
    { "export" },
    // The engine's front and the pool, over the core and the export pipeline.
    { "engine" },
};

// The layer of a path in render/: none outside render/ or in a folder of no layer.
std::optional<std::size_t> renderLayer(const std::string &path)
{
    if (!path.starts_with(renderFolder))
        return std::nullopt;
    const auto slash = path.find('/', renderFolder.size());
    const std::string folder
        = slash == std::string::npos ? std::string() : path.substr(renderFolder.size(), slash - renderFolder.size());
    for (std::size_t layer = 0; layer < renderLayers.size(); ++layer) {
        if (renderLayers[layer].count(folder))
            return layer;
    }
    return std::nullopt;
}

} // namespace

TEST_F(ProductIncludes, ReadsTheProductCode)
{
    // A wrong root or a broken scan would otherwise pass every check below.
    std::set<std::string> seen;
    for (const auto &file : sources->files())
        seen.insert(graph.unitOf(file).value_or(file));
    for (const char *unit : { "platform", "platform/scene3d", "model", "render", "canvas", "app" })
        EXPECT_TRUE(seen.count(unit)) << "no file of " << unit << " below " << glimmetSourceDir;
    EXPECT_GT(sources->includes().size(), sources->files().size());
}

TEST_F(ProductIncludes, FollowTheAreaGraph)
{
    std::string violations;
    for (const auto &file : sources->files()) {
        if (!graph.unitOf(file))
            violations += file + ": lies in no unit of the area graph\n";
    }
    for (const auto &include : sources->includes()) {
        if (include.directive.angled)
            continue;
        if (const auto why = graph.forbiddenInclude(include.file, include.directive.header))
            violations += location(include) + "#include \"" + include.directive.header + "\": " + *why + '\n';
    }
    EXPECT_TRUE(violations.empty()) << violations;
}

TEST_F(ProductIncludes, HeadlessLibrariesUseNoQtWidgets)
{
    const QtWidgetsHeaders widgets(GLIMMET_QTWIDGETS_INCLUDE_DIR);
    ASSERT_TRUE(widgets.contains("QWidget")) << "no Qt Widgets headers in " << GLIMMET_QTWIDGETS_INCLUDE_DIR;
    std::string violations;
    for (const auto &include : sources->includes()) {
        const auto unit = graph.unitOf(include.file).value_or(include.file);
        if (include.directive.angled && widgets.contains(include.directive.header) && !graph.allowsWidgets(unit))
            violations += location(include) + '<' + include.directive.header + "> in " + unit
                + ", which must stay free of Qt Widgets (views go in a ui/ library)\n";
    }
    EXPECT_TRUE(violations.empty()) << violations;
}

TEST_F(ProductIncludes, EveryFolderOfCodeIsAnArea)
{
    std::string folders;
    for (const auto &folder : sources->foldersOutsideAreas())
        folders += folder + ' ';
    EXPECT_TRUE(folders.empty()) << "folders with sources outside the area graph: " << folders;
}

// Inside canvas/ the folder order is the call order: the canvas's own verbs (canvas/operations/)
// record their edits through undo/, the undo steps re-apply them through writes/, and no
// include runs back up. Outside canvas/ there is one door for edits, undo/: its typed steps
// and the verb families that record them, so the agent and the inspectors push the same
// steps. The clipboard's records (canvas/clipboard/) sit below the undo steps that copy and
// paste them. The writes take only plain types from canvas/'s top, and no area but canvas/
// includes them.
TEST_F(ProductIncludes, CanvasUndoStepsSitBetweenTheVerbsAndTheWrites)
{
    std::string violations;
    std::map<std::string, std::set<std::string>> stillIncluded;
    for (const auto &include : sources->includes()) {
        const auto &header = include.directive.header;
        if (include.directive.angled)
            continue;
        const bool belowTheVerbs
            = include.file.starts_with("canvas/undo/") || include.file.starts_with("canvas/writes/");
        if (belowTheVerbs && header.starts_with("canvas/operations/"))
            violations += location(include) + "#include \"" + header
                + "\": the undo steps and the writes call the writes in canvas/writes/, not a verb family\n";
        if (include.file.starts_with("canvas/writes/") && header.starts_with("canvas/undo/"))
            violations += location(include) + "#include \"" + header + "\": the writes sit below the undo steps\n";
        if (!include.file.starts_with(canvasFolder) && header.starts_with("canvas/operations/"))
            violations += location(include) + "#include \"" + header
                + "\": outside canvas/, edits go through canvas/undo/; canvas/operations/ is the canvas's own\n";
        const bool clipboardRecords = include.file.starts_with("canvas/clipboard/");
        if (clipboardRecords && (header.starts_with("canvas/undo/") || header.starts_with("canvas/operations/")))
            violations += location(include) + "#include \"" + header
                + "\": the clipboard records sit below the undo steps that copy and paste them\n";
        if (include.file.starts_with(writesFolder) && atCanvasTop(header) && !plainTypesAtCanvasTop.count(header)
            && !notYetPlainAtCanvasTop.count(header))
            violations += location(include) + "#include \"" + header
                + "\": the writes include only plain types from canvas/'s top\n";
        if (!include.file.starts_with(canvasFolder) && header.starts_with(writesFolder)) {
            const auto allowed = writesIncludedOutsideCanvas.find(include.file);
            const std::string written = header.substr(writesFolder.size());
            if (allowed == writesIncludedOutsideCanvas.end() || !allowed->second.count(written))
                violations += location(include) + "#include \"" + header
                    + "\": only canvas/ calls its writes; outside it, call a verb or read the view model\n";
            else
                stillIncluded[include.file].insert(written);
        }
    }
    // The list only shrinks: an entry whose include is gone must leave it.
    for (const auto &[file, headers] : writesIncludedOutsideCanvas) {
        for (const auto &header : headers) {
            if (!stillIncluded[file].count(header))
                violations += file + " no longer includes canvas/writes/" + header + ": take it off the list\n";
        }
    }
    EXPECT_TRUE(violations.empty()) << violations;
}

// The view model is the hub of a document; outside canvas/ an area that needs only a part of
// it reaches it through a narrow interface, and the areas that still take the whole view
// model do so from no more files than today.
TEST_F(ProductIncludes, TheViewModelIsIncludedOutsideCanvasOnlyWhereItWas)
{
    std::map<std::string, std::set<std::string>> including;
    for (const auto &include : sources->includes()) {
        if (include.directive.angled || include.directive.header != viewModelHeader
            || include.file.starts_with(canvasFolder))
            continue;
        including[include.file.substr(0, include.file.find('/'))].insert(include.file);
    }
    std::string violations;
    for (const auto &[area, files] : including) {
        const std::size_t count = files.size();
        const auto allowed = viewModelIncludesOutsideCanvas.find(area);
        const std::size_t figure = allowed == viewModelIncludesOutsideCanvas.end() ? 0 : allowed->second;
        if (count > figure)
            violations += area + "/: " + std::to_string(count) + " files include " + std::string(viewModelHeader)
                + ", at most " + std::to_string(figure) + "; take the part of the view model you need through a"
                + " port of canvas/ports/\n";
    }
    for (const auto &[area, figure] : viewModelIncludesOutsideCanvas) {
        const std::size_t count = including.count(area) ? including.at(area).size() : 0;
        if (count < figure)
            violations += area + "/: " + std::to_string(count) + " files include " + std::string(viewModelHeader)
                + ": lower its figure from " + std::to_string(figure) + '\n';
    }
    EXPECT_TRUE(violations.empty()) << violations;
}

// render/'s folders are layers: what a board is drawn from, the boards, the engine core,
// export, and the engine's front at the top. A lower folder that needs something higher
// takes it as a value or a narrow interface it declares itself (LiveExportFrontEnd).
TEST_F(ProductIncludes, RenderFoldersIncludeOnlyTheirLayerAndBelow)
{
    std::string violations;
    std::set<std::size_t> layersSeen;
    for (const auto &file : sources->files()) {
        const auto layer = renderLayer(file);
        if (file.starts_with(renderFolder) && !layer)
            violations += file + ": lies in no layer of render/\n";
        if (layer)
            layersSeen.insert(*layer);
    }
    EXPECT_EQ(layersSeen.size(), renderLayers.size()) << "a layer of render/ holds no file";
    for (const auto &include : sources->includes()) {
        if (include.directive.angled)
            continue;
        const auto from = renderLayer(include.file);
        const auto to = renderLayer(include.directive.header);
        if (from && to && *to > *from)
            violations += location(include) + "#include \"" + include.directive.header
                + "\": a lower layer of render/ includes a higher one\n";
    }
    EXPECT_TRUE(violations.empty()) << violations;
}
