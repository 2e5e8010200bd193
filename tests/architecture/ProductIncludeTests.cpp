// The product code keeps to the area graph of ARCHITECTURE.md, its headless libraries
// stay free of Qt Widgets, and canvas/ keeps its undo steps between verbs and writes.
#include "AreaGraph.h"
#include "ProductSources.h"
#include "QtWidgetsHeaders.h"

#include <gtest/gtest.h>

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

// Inside canvas/ the folder order is the call order: the verb families (canvas/operations/)
// record their edits through undo/, the undo steps re-apply them through writes/, and no
// include runs back up. The clipboard's records (canvas/clipboard/) sit below the undo steps
// that copy and paste them.
TEST_F(ProductIncludes, CanvasUndoStepsSitBetweenTheVerbsAndTheWrites)
{
    std::string violations;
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
        const bool clipboardRecords = include.file.starts_with("canvas/clipboard/");
        if (clipboardRecords && (header.starts_with("canvas/undo/") || header.starts_with("canvas/operations/")))
            violations += location(include) + "#include \"" + header
                + "\": the clipboard records sit below the undo steps that copy and paste them\n";
    }
    EXPECT_TRUE(violations.empty()) << violations;
}
