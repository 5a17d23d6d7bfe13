// The scripts docs/headless.md shows do what it says they do.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/harness.h"

namespace {

// The first fenced block after the heading, without its fences.
std::string fencedBlockAfter(const std::string& heading) {
    std::ifstream in(std::string(ROKURO_SOURCE_DIR) + "/docs/headless.md");
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    const size_t at = text.find("\n" + heading + "\n");
    if (at == std::string::npos) return "";
    const size_t open = text.find("```\n", at);
    const size_t close = text.find("```", open + 4);
    if (open == std::string::npos || close == std::string::npos) return "";
    return text.substr(open + 4, close - open - 4);
}

TEST(HeadlessDocs, SettingsDialogScriptChangesTheSettings) {
    const std::string script = fencedBlockAfter("## Keys for a settings dialog");
    ASSERT_NE(script.find("key f\nidle 1\nkey k\n"), std::string::npos) << script;
    harness::RunResult run = harness::runHeadless(script);
    ASSERT_EQ(run.status, 0) << run.stderrText;
    harness::State settings = run.stateFile("settings.json");
    EXPECT_EQ(settings.number("gridSpacing"), 40);
    EXPECT_EQ(settings.number("rotationStepIndex"), 12);
    EXPECT_EQ(settings.number("rotationSound"), 1);
    EXPECT_EQ(settings.number("commandCode"), 0);  // both dialogs closed

    // Without the idle line the dialog drops the key and stays open.
    harness::RunResult dropped = harness::runHeadless("key f\nkey k\n");
    ASSERT_EQ(dropped.status, 0) << dropped.stderrText;
    EXPECT_EQ(dropped.state.number("gridSpacing"), 10);
    EXPECT_EQ(dropped.state.number("commandCode"), 12);
}

}  // namespace
