// The last drawing's files: one for each window that runs at once, the end
// telling where each is (or why it could not be kept), bursts of edits
// written at most every 100 ms and never lost to a kill.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "files/figure_file.h"
#include "files/last_drawing.h"
#include "tests/harness.h"
#include "tests/state_home.h"

namespace fs = std::filesystem;

namespace {

const std::string kTwoVertices = "key Enter\nkey Left\nkey Left\nkey Left\nkey Up\nkey Enter\n";
const std::string kFigureA = "2\r\n10,0,1\r\n10,10,0\r\n";

using harness::StateHome;

std::string stdoutOf(const harness::RunResult& r) { return r.file(".stdout"); }

}  // namespace

TEST(LastDrawingFiles, TwoWindowsEachKeepTheirDrawing) {
    StateHome home;
    // Window A holds last.qzt while window B (the headless run) draws.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t a = fork();
    if (a == 0) {
        LastDrawingStore store(home.path("last.qzt"));
        const bool kept = store.keep(kFigureA) && store.flush();
        char c = kept ? 'k' : 'f';
        if (write(ready[1], &c, 1) != 1) _exit(3);
        if (read(done[0], &c, 1) != 1) _exit(4);
        _exit(store.path() == home.path("last.qzt") ? 0 : 5);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'k');
    const harness::RunResult b = harness::runHeadless(kTwoVertices);
    ASSERT_EQ(b.status, 0) << b.stderrText;
    ASSERT_EQ(write(done[1], "x", 1), 1);
    int status = 0;
    waitpid(a, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_EQ(home.read("last.qzt"), kFigureA);
    EXPECT_EQ(home.read("last-2.qzt"), "2\r\n0,0,1\r\n3,1,0\r\n");
    // B's end names the file that holds its drawing, the newest.
    EXPECT_NE(stdoutOf(b).find("\"rokuro --last\" starts with it again (kept in " + home.path("last-2.qzt") + ")"),
              std::string::npos)
        << stdoutOf(b);
    harness::RunOptions last;
    last.extraArgs = {"--last"};
    EXPECT_EQ(harness::runHeadless("", last).state.number("pointCount"), 2);
    EXPECT_EQ(harness::runHeadless("", last).state.array("vertexX"), (std::vector<double>{0, 0, 3}));

    // With A gone, the next window takes last.qzt again; its end says that
    // --last would start with the newer last-2.qzt only when that is newer.
    LastDrawingStore again(home.path("last.qzt"));
    EXPECT_TRUE(again.keep("2\r\n5,0,1\r\n5,5,0\r\n"));
    EXPECT_EQ(again.endMessage(true),
              "rokuro: the drawing was not saved; \"rokuro --last\" starts with it again (kept in " +
                  home.path("last.qzt") + ")");
    // Two stores in one process are two windows too.
    LastDrawingStore beside(home.path("last.qzt"));
    EXPECT_TRUE(beside.keep(kFigureA) && beside.flush());
    EXPECT_EQ(beside.path(), home.path("last-2.qzt"));
}

TEST(LastDrawingFiles, TheEndSaysEveryTimeWhenTheDrawingCouldNotBeKept) {
    // The state folder unusable from the start: told as it fails and again
    // at the end, with the reason.
    {
        StateHome home;
        std::ofstream(home.dir / "rokuro") << "a file where the directory should be";
        const harness::RunResult r = harness::runHeadless(kTwoVertices + "key Left\nkey Enter\n");
        ASSERT_EQ(r.status, 0);
        EXPECT_NE(r.stderrText.find("cannot make " + (home.dir / "rokuro").string()), std::string::npos)
            << r.stderrText;
        EXPECT_NE(stdoutOf(r).find("the drawing was not saved, and it could not be kept: cannot make"),
                  std::string::npos)
            << stdoutOf(r);
    }
    // Kept, then failing: the later failure is told, and the end says so.
    {
        StateHome home;
        LastDrawingStore store(home.path("last.qzt"));
        ASSERT_TRUE(store.keep(kFigureA) && store.flush());
        fs::remove_all(home.dir / "rokuro");
        std::ofstream(home.dir / "rokuro") << "in the way";
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(store.keep("2\r\n1,0,1\r\n1,1,0\r\n") && store.flush());
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find("cannot write " + home.path("last.qzt")), std::string::npos) << told;
        EXPECT_NE(store.endMessage(true).find("could not be kept: cannot write"), std::string::npos);
        EXPECT_EQ(store.endMessage(false), "");
    }
}

TEST(LastDrawingFiles, NoPlaceSaysWhy) {
    const char* before = std::getenv("XDG_STATE_HOME");
    setenv("XDG_STATE_HOME", "relative/state", 1);
    harness::RunOptions last;
    last.extraArgs = {"--last"};
    const harness::RunResult r = harness::runHeadless("", last);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.stderrText.find("XDG_STATE_HOME (relative/state) is no absolute path"), std::string::npos)
        << r.stderrText;
    EXPECT_EQ(r.stderrText.find("neither"), std::string::npos);
    if (before)
        setenv("XDG_STATE_HOME", before, 1);
    else
        unsetenv("XDG_STATE_HOME");
}

TEST(LastDrawingFiles, ABurstIsWrittenAtMostEvery100MsAndTheLastAlways) {
    StateHome home;
    LastDrawingStore store(home.path("last.qzt"));
    const auto start = std::chrono::steady_clock::now();
    std::string text;
    for (int n = 2; n <= 200; ++n) {
        Profile p;
        p.pointCount = static_cast<int16_t>(n);
        for (int k = 1; k <= n; ++k) {
            p.vertexX[k] = static_cast<float>(k);
            p.vertexY[k] = static_cast<float>(k % 7);
            p.linkFlag[k] = 1;
        }
        text = figureFileText(p);
        ASSERT_TRUE(store.keep(text));
    }
    const auto burst = std::chrono::steady_clock::now() - start;
    // Within the burst the file holds a whole drawing of it.
    Profile seen;
    ASSERT_EQ(parseFigureFile(home.read("last.qzt"), seen), FileError::None);
    // Only the first was written when the burst was short.
    if (burst < std::chrono::milliseconds(100)) {
        EXPECT_EQ(seen.pointCount, 2);
    }
    // The newest within 100 ms, even without a flush.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(home.read("last.qzt"), text);
    EXPECT_TRUE(store.flush());
}

TEST(LastDrawingFiles, AKillDuringABurstLeavesAWholeDrawing) {
    StateHome home;
    // Edits as fast as the runner goes, for some 150 ms: two vertices, then
    // a third placed and deleted again and again.
    std::string script = "key Enter\nkey Left\nkey Enter\n";
    for (int i = 0; i < 8000; ++i) script += "key Up\nkey Enter\nkey BS\n";
    const std::string dir = home.dir.string();
    std::ofstream(dir + "/burst.txt") << script;
    std::mt19937 random(27);
    int seen = 0;
    for (int round = 0; round < 20; ++round) {
        fs::remove(home.path("last.qzt"));
        const pid_t child = fork();
        if (child == 0) {
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            execl(ROKURO_HEADLESS_EXE, ROKURO_HEADLESS_EXE, "--script", (dir + "/burst.txt").c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        // Killed some time after the first drawing is kept (a slow build,
        // under a sanitizer, takes longer to get there), while the burst goes on.
        for (int waited = 0; waited < 5000 && !fs::exists(home.path("last.qzt")); ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 100));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        if (!fs::exists(home.path("last.qzt"))) continue;
        ++seen;
        Profile kept;
        EXPECT_EQ(parseFigureFile(home.read("last.qzt"), kept), FileError::None) << round;
        EXPECT_GE(kept.pointCount, 2) << round;
        EXPECT_LE(kept.pointCount, 3) << round;
    }
    EXPECT_GT(seen, 0);
}

TEST(LastDrawingFiles, EveryWriteIsSyncedBeforeAndAfterItsRename) {
    if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
    StateHome home;
    // A burst: many edits, few writes, each whole and synced.
    std::string script = "key Enter\nkey Left\nkey Enter\n";
    for (int i = 0; i < 3000; ++i) script += "key Up\nkey Enter\nkey BS\n";
    const std::string dir = home.dir.string();
    std::ofstream(dir + "/burst.txt") << script;
    const std::string log = dir + "/strace.log";
    const std::string run =
        "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -e trace=fsync,fdatasync,rename,renameat,renameat2 -o " + log + " " +
        ROKURO_HEADLESS_EXE + " --script " + dir + "/burst.txt >/dev/null 2>&1";
    if (std::system(run.c_str()) != 0) GTEST_SKIP() << "strace cannot trace here";
    std::ifstream in(log);
    std::string calls;
    for (std::string line; std::getline(in, line);) {
        if (line.find("fsync(") != std::string::npos || line.find("fdatasync(") != std::string::npos)
            calls += 's';
        else if (line.find("rename") != std::string::npos)
            calls += 'r';
    }
    const auto renames = std::count(calls.begin(), calls.end(), 'r');
    EXPECT_GE(renames, 1);
    EXPECT_LT(renames, 1000);  // 6,000 edits
    // Each rename between two syncs: the file's before, the folder's after.
    for (std::size_t i = 0; i < calls.size(); ++i)
        if (calls[i] == 'r') {
            EXPECT_TRUE(i > 0 && calls[i - 1] == 's') << calls;
            EXPECT_TRUE(i + 1 < calls.size() && calls[i + 1] == 's') << calls;
        }
    Profile kept;
    ASSERT_EQ(parseFigureFile(home.read("last.qzt"), kept), FileError::None);
    EXPECT_EQ(kept.pointCount, 2);
}
