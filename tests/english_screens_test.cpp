// Every screen in English, pinned as pictures (tests/data/screens/en-*.png): the
// texts fit, nothing is cut or overlaps. tools/record.sh rewrites them after
// an intended change.
#include <gtest/gtest.h>

#include <string>

#include "tests/harness.h"
#include "tests/pinned.h"

namespace {

struct Screen {
    const char* name;
    const char* script;  // from the drawing screen with the vase, to the screen
    int skippedRow = 0;  // a row naming the test's own directory
};

// Each script starts on the drawing screen with the vase loaded; a dialog's
// keys wait behind "idle 1" (docs/headless.md).
const Screen kScreens[] = {
    {"en-drawing", ""},
    {"en-drawing-grid", "key Help\nkey g\n"},
    {"en-grid-settings", "key f\nidle 1\n"},
    {"en-animation-settings", "key a\nidle 1\n"},
    {"en-shading-settings", "key y\nidle 1\n"},
    {"en-animation", "key z\nidle 40\nkey s\nidle 1\n"},
    {"en-shaded", "key t\nidle 1\n"},
    {"en-measure", "key i\nidle 1\n"},
    {"en-slices-discs", "key n\nidle 1\n"},
    {"en-slices-shells", "key n\nidle 1\nkey m\nidle 1\nkey p\nidle 1\n"},
    {"en-cutaway", "key s\nidle 1\n"},
    {"en-browser", "key r\nidle 1\n", 21},
    {"en-save", "key w\nidle 1\n"},
    {"en-divide", "key d\nidle 1\n"},
    {"en-bad-file", "key r\ntype 3\nkey Enter\nidle 1\n", 21},
    {"en-key-list", "key ?\nidle 1\n"},
    {"en-axis", "key l\nidle 1\n"},
    {"en-formula", "key q\nidle 1\n"},
    {"en-print-settings", "key n\nidle 1\nkey d\nidle 1\n"},
};

}  // namespace

TEST(PinnedScreens, English) {
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.name);
        harness::RunOptions options;
        options.extraArgs = {"--lang", "en", "--figure", std::string(ROKURO_SOURCE_DIR) + "/docs/figures/VASE.qzt"};
        options.files = {{"BAD.qzt", "x\r\n"}};
        const std::string png = harness::outputDir() + "/" + s.name + ".png";
        const harness::RunResult run = harness::runHeadless(std::string(s.script) + "screen " + png + "\n", options);
        ASSERT_EQ(run.status, 0) << run.stderrText;
        EXPECT_TRUE(harness::matchesPinned(png, s.name, s.skippedRow));
    }
}
