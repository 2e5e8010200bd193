/*
 * Checks the texts the setup section builds from the helper path, and that its buttons put those
 * same texts on the clipboard. Widgets are looked up by object name, and the "Copied" state runs
 * on a manual scheduler, so no test waits for real time. A helper path in a temporary location
 * replaces the setup controls with a warning.
 */
#include "agent/ui/MCPSetupSection.h"
#include "platform/ManualScheduler.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

const QString helper = "/opt/Glimmet/bin/glimmet-mcp";

TEST(MCPSetupSection, PromptAndSnippetNameTheShownPath)
{
    const QString prompt = MCPSetupSection::setupPrompt(helper);
    const QStringList lines = prompt.split('\n');
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], "Please add Glimmet as an MCP server for me.");
    EXPECT_EQ(lines[4], "- Command: " + helper);
    EXPECT_TRUE(lines[9].startsWith("Docs: https://"));
    EXPECT_FALSE(lines[9].contains('?'));
    EXPECT_FALSE(prompt.endsWith('\n'));

    EXPECT_EQ(MCPSetupSection::hostConfigSnippet(helper),
        "{\n  \"mcpServers\": {\n    \"glimmet\": {\n      \"command\": \"/opt/Glimmet/bin/glimmet-mcp\"\n    }\n  "
        "}\n}");
    // A path that needs escaping still gives valid JSON naming the same path.
    const QString odd = "/tmp/a \"b\"\\c\td/glimmet-mcp";
    // The quotes, the backslash and the tab all need escapes inside a JSON string. Parsing undoes
    // them, so the result is compared with the raw path.
    const auto parsed = nlohmann::json::parse(MCPSetupSection::hostConfigSnippet(odd).toStdString());
    EXPECT_EQ(parsed["mcpServers"]["glimmet"]["command"], odd.toStdString());
}

TEST(MCPSetupSection, CopiedShowsUntilOneAndAHalfSecondsAfterTheLastCopy)
{
    auto scheduler = std::make_shared<ManualScheduler>();
    MCPSetupSection section(helper, scheduler);
    auto *button = section.findChild<QPushButton *>("mcp.setup.copyPrompt");
    ASSERT_TRUE(button);
    // Taken before the click, so that the shorter "Copied" text can be shown not to shrink the
    // button.
    const int width = button->minimumWidth();
    EXPECT_EQ(button->text(), "Copy Setup Prompt");

    button->click();
    EXPECT_EQ(QApplication::clipboard()->text(), MCPSetupSection::setupPrompt(helper));
    EXPECT_EQ(button->text(), "Copied");
    EXPECT_GE(button->minimumWidth(), width);
    // The clicks come at 0 and 1.0 seconds, so their resets would fall at 1.5 and 2.5. The check
    // at 2.4 is past the first and before the second; the last 100 milliseconds reach 2.5 exactly.
    scheduler->advance(std::chrono::seconds(1));
    button->click();
    scheduler->advance(std::chrono::milliseconds(1400));
    EXPECT_TRUE(section.didCopySetupPrompt()) << "the first copy's reset does not end the second's";
    scheduler->advance(std::chrono::milliseconds(100));
    EXPECT_FALSE(section.didCopySetupPrompt());
    EXPECT_EQ(button->text(), "Copy Setup Prompt");
}

TEST(MCPSetupSection, AdvancedSetupCopiesPathAndConfig)
{
    MCPSetupSection section(helper, std::make_shared<ManualScheduler>());
    auto *content = section.findChild<QWidget *>("mcp.setup.advancedContent");
    // The section is never shown, so isVisible() would be false in either state; isHidden() tells
    // whether the content itself was hidden.
    EXPECT_TRUE(content->isHidden());
    section.findChild<QToolButton *>("mcp.setup.advanced")->click();
    EXPECT_TRUE(section.showsAdvancedSetup());
    EXPECT_FALSE(content->isHidden());

    section.findChild<QToolButton *>("mcp.setup.copyPath")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), helper);
    section.findChild<QToolButton *>("mcp.setup.copyConfig")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), MCPSetupSection::hostConfigSnippet(helper));
    EXPECT_FALSE(section.footerText().isEmpty());
}

TEST(MCPSetupSection, ATemporaryLocationShowsOnlyTheWarning)
{
    MCPSetupSection section("/private/var/folders/x/AppTranslocation/ABC/d/Glimmet.app/Contents/MacOS/glimmet-mcp",
        std::make_shared<ManualScheduler>());
    EXPECT_TRUE(section.findChild<QWidget *>("mcp.setup.translocationWarning"));
    // A null result means the controls do not exist in this state, which is stronger than being
    // hidden.
    EXPECT_FALSE(section.findChild<QPushButton *>("mcp.setup.copyPrompt"));
    EXPECT_FALSE(section.findChild<QToolButton *>("mcp.setup.advanced"));
    EXPECT_TRUE(section.footerText().isEmpty());
}

} // namespace
