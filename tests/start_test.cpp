// What a backend may hand the program at start: a figure to load (the web
// page's #fig= link, rokuro-headless --figure) and a directory of its own for
// drive C: (the web page's storage, ROKURO_DRIVE_C).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/dos/dosfs.h"
#include "platform/errors/file_error.h"
#include "tests/harness.h"

namespace fs = std::filesystem;

namespace {

const std::string kTriangle = "3\r\n100,50,1\r\n100,-50,1\r\n40,-50,0\r\n";

TEST(StartFigure, IsLoadedWithoutADataName) {
    harness::RunOptions options;
    options.files = {{"fig.qzt", kTriangle}, {"sub/OTHER.qzt", "2\r\n1,1,1\r\n2,2,0\r\n"}};
    options.cwd = "sub";
    options.extraArgs = {"--figure", "fig.qzt"};  // read before --cwd, like --script
    harness::RunResult run = harness::runHeadless("", options);
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.state.number("pointCount"), 3);
    EXPECT_EQ(run.state.array("vertexX")[3], 40);
    EXPECT_EQ(run.state.array("vertexY")[2], -50);
    EXPECT_EQ(run.state.text("dataName"), "");
    // The main screen with the figure, as after [R]: the last vertex is the
    // cursor's start.
    EXPECT_EQ(run.state.number("previousVertexX"), 40);
}

TEST(StartFigure, ABadOneIsRefusedWithTheFileMessageAndTheDrawingStaysEmpty) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"3\r\n1,2,1\r\nx,y\r\n", "図形ファイルに数値でないデータがあります"},
        {"501\r\n", "図形ファイルの点の数が多すぎます(最大500点)"},
        {"3\r\n1,2,1\r\n", "ファイルの終わりに達しました(ERR=62)"},
    };
    for (const auto& c : cases) {
        harness::RunOptions options;
        options.files = {{"bad.qzt", c.text}};
        options.extraArgs = {"--figure", "bad.qzt"};
        harness::RunResult run = harness::runHeadless("", options);
        ASSERT_EQ(run.status, 0) << run.stderrText;
        EXPECT_EQ(run.row(23), c.message) << c.text;
        EXPECT_EQ(run.state.number("pointCount"), 0) << c.text;
    }
}

TEST(StartFigure, AMissingFileIsABadCommandLine) {
    harness::RunOptions options;
    options.extraArgs = {"--figure", "nothing.qzt"};
    harness::RunResult run = harness::runHeadless("", options);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.stderrText.find("nothing.qzt"), std::string::npos);
}

// Drive C: rooted in a directory: the start directory counts from that root,
// or is the root when it lies outside.
TEST(DriveRoot, CIsTheNamedDirectoryAndTheStartDirectoryCountsFromIt) {
    char pattern[] = "/tmp/rkXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    fs::create_directories(root / "sub" / "deep");
    const fs::path start = fs::current_path();
    setenv("ROKURO_DRIVE_C", root.c_str(), 1);

    const struct {
        fs::path cwd;
        const char* dos;
    } cases[] = {{root / "sub" / "deep", "C:\\SUB\\DEEP"}, {root, "C:\\"}, {"/", "C:\\"}};
    for (const auto& c : cases) {
        fs::current_path(c.cwd);
        resetDosView();
        EXPECT_EQ(currentDirectoryForState(), c.dos) << c.cwd;
        EXPECT_EQ(changeDirectory(".."), c.cwd == root / "sub" / "deep" ? FileError::None : FileError::PathNotFound)
            << c.cwd;
    }
    // The root's own files are what C:\ lists.
    fs::current_path(root);
    resetDosView();
    EXPECT_EQ(replaceDosFile("FIG.qzt", kTriangle), FileError::None);
    EXPECT_TRUE(fs::exists(root / "FIG.qzt"));
    EXPECT_EQ(currentHostDirectory(), root.string());

    fs::current_path(start);
    unsetenv("ROKURO_DRIVE_C");
    resetDosView();
    fs::remove_all(root);
}

}  // namespace
