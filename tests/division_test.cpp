// Dividing the last segment into n equal parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/headless/headless_backend.h"
#include "core/division.h"
#include "core/program.h"
#include "platform/display/screen_model.h"
#include "platform/services/platform.h"
#include "state/globals.h"
#include "tests/anim_session.h"
#include "tests/harness.h"

namespace {

// Runs divideLastSegment against scripted keyboard input and compares the vertex list in the
// global state with the one expected. Most tests load a profile, type a reply and read the result
// back through currentProfile, which turns the 1-based state arrays into a plain vector. The
// harness session is opened before the profile is set, and its run answers -1 when the command
// returned by itself. The last test reaches the same command through the main screen.
std::vector<Vertex> currentProfile() {
    std::vector<Vertex> out;
    for (int i = 1; i <= state::pointIndex(); ++i)
        out.push_back({state::vertexX[i], state::vertexY[i], state::linkFlag[i]});
    return out;
}

// Divides the last segment of `vertices`, typing `typed` at the prompt.
// Answers whether the division returned (false: it still waited for input).
bool divide(const std::vector<Vertex>& vertices, const std::string& typed) {
    // An empty reply leaves out the type line, so the prompt gets Enter alone.
    harness::InProcess session(typed.empty() ? "key Enter\n" : "type " + typed + "\nkey Enter\n");
    setProfile(vertices);
    return session.run(divideLastSegment) == -1;
}

// Rows are 1-based here and 0-based in the screen model, so rowText(3) is text[2].
std::string rowText(int row) { return screenModel().rowUtf8(row - 1); }

struct Case {
    const char* what;
    std::vector<Vertex> before;
    const char* reply;
    std::vector<Vertex> after;
};

const std::vector<Vertex> kSegment5 = {{0, 0, 1}, {5, 0, 0}};

// Each new vertex is rounded to whole coordinates, halves to even, and gets link flag 1. From (10,
// 20) to (0, 0) in four parts the steps fall at x 7.5, 5 and 2.5, which become 8, 5 and 2. The
// last case fails on the difference: 6e38 is beyond the largest float, about 3.4e38.
const Case kCases[] = {
    {"2.5 rounds to the even 2", kSegment5, "2", {{0, 0, 1}, {2, 0, 1}, {5, 0, 0}}},
    {"3.5 rounds to 4", {{0, 0, 1}, {7, 0, 0}}, "2", {{0, 0, 1}, {4, 0, 1}, {7, 0, 0}}},
    {"thirds round to 3 and 7", {{0, 0, 1}, {10, 0, 0}}, "3", {{0, 0, 1}, {3, 0, 1}, {7, 0, 1}, {10, 0, 0}}},
    {"falling steps, halves to even",
     {{10, 20, 1}, {0, 0, 0}},
     "4",
     {{10, 20, 1}, {8, 15, 1}, {5, 10, 1}, {2, 5, 1}, {0, 0, 0}}},
    {"earlier vertices and the last link flag kept",
     {{-4, 9, 0}, {1, 1, 1}, {4, 7, 1}},
     "3",
     {{-4, 9, 0}, {1, 1, 1}, {2, 3, 1}, {3, 5, 1}, {4, 7, 1}}},
    {"the old last vertex keeps its exact position",
     {{0, 0, 1}, {2.5f, -1.5f, 0}},
     "2",
     {{0, 0, 1}, {1, -1, 1}, {2.5f, -1.5f, 0}}},
    {"a whole number written with a point", kSegment5, " 2.0 ", {{0, 0, 1}, {2, 0, 1}, {5, 0, 0}}},
    {"reply 1 changes nothing", kSegment5, "1", kSegment5},
    {"reply 0 changes nothing", kSegment5, "0", kSegment5},
    {"a negative reply changes nothing", kSegment5, "-1", kSegment5},
    {"Enter alone changes nothing", kSegment5, "", kSegment5},
    {"a reply with a fraction changes nothing", kSegment5, "2.5", kSegment5},
    {"a huge reply changes nothing", kSegment5, "1e30", kSegment5},
    {"a step too large for a single changes nothing",
     {{-3e38f, 0, 1}, {3e38f, 0, 0}},
     "2",
     {{-3e38f, 0, 1}, {3e38f, 0, 0}}},
};

TEST(SegmentDivision, Cases) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(divide(c.before, c.reply));
        EXPECT_EQ(currentProfile(), c.after);
    }
}

TEST(SegmentDivision, ShowsThePromptInACyanBand) {
    harness::InProcess session("idle 1\n");
    // Colour 5 everywhere first, so pixels the prompt clears can be told from those it leaves.
    fillBox(0, 0, 639, 399, 5);
    setProfile(kSegment5);
    EXPECT_NE(session.run(divideLastSegment), -1);  // still waiting for the reply
    EXPECT_EQ(rowText(3).rfind("直前に描いた線分を何等分しますか：? ", 0), 0u) << rowText(3);
    for (int c = 0; c < 40; ++c) EXPECT_EQ(screenModel().text[2][c].colour, 11) << c;
    EXPECT_EQ(screenModel().text[2][40].colour, 7);
    // Text row 3 covers pixel rows 32 to 47; the cleared band reaches two pixels further up and
    // down.
    int notBlack = 0;
    for (int y = 30; y <= 49; ++y)
        for (int x = 0; x <= 319; ++x) notBlack += screenModel().plane[y][x] != 0;
    EXPECT_EQ(notBlack, 0);
    EXPECT_EQ(screenModel().plane[29][100], 5);
    EXPECT_EQ(screenModel().plane[50][100], 5);
    EXPECT_EQ(screenModel().plane[40][320], 5);
}

TEST(SegmentDivision, NonNumberAskedAgain) {
    harness::InProcess session("type abc\nkey Enter\ntype 2\nkey Enter\n");
    setProfile(kSegment5);
    EXPECT_EQ(session.run(divideLastSegment), -1);
    EXPECT_EQ(currentProfile(), (std::vector<Vertex>{{0, 0, 1}, {2, 0, 1}, {5, 0, 0}}));
    EXPECT_TRUE(rowText(4).starts_with("再入力してください") || rowText(5).starts_with("再入力してください"));
}

// No segment, or a cut one: nothing is asked and nothing changes.
TEST(SegmentDivision, RefusedWithoutPrompt) {
    // What counts is the flag of the last vertex but one: in the final profile vertex 2 has 0, so
    // the 1 on vertex 3 does not help.
    const std::vector<Vertex> profiles[] = {
        {}, {{5, 5, 0}}, {{5, 5, 1}}, {{0, 0, 0}, {5, 0, 0}}, {{0, 0, 1}, {3, 3, 0}, {5, 0, 1}},
    };
    for (const auto& p : profiles) {
        SCOPED_TRACE(p.size());
        harness::InProcess session("type 2\nkey Enter\n");
        setProfile(p);
        EXPECT_EQ(session.run(divideLastSegment), -1);
        EXPECT_EQ(currentProfile(), p);
        // Both script lines must still be waiting.
        EXPECT_EQ(session.backend().pending(), 2u) << "input was read";
        EXPECT_EQ(rowText(3), std::string(80, ' '));
    }
}

TEST(SegmentDivision, Capacity) {
    std::vector<Vertex> full;
    // 499 vertices, one below the limit of 500, wrapped at x 300 so that neighbours differ.
    for (int i = 0; i < 499; ++i) full.push_back({static_cast<float>(i % 300), static_cast<float>(i / 300), 1});
    full.back() = {0, 100, 0};

    // Three parts would add two vertices, 501 in all, so the whole division is refused.
    EXPECT_TRUE(divide(full, "3"));
    EXPECT_EQ(state::pointCount, 499);
    EXPECT_EQ(currentProfile(), full);

    EXPECT_TRUE(divide(full, "2"));
    ASSERT_EQ(state::pointCount, 500);
    EXPECT_EQ(currentProfile()[498], (Vertex{98, 50, 1}));  // (98.5, 50.5) between (197, 1) and (0, 100)
    EXPECT_EQ(currentProfile()[499], (Vertex{0, 100, 0}));
}

// Through the program: [D] after drawing a segment with two clicks.
TEST(SegmentDivision, FromTheMainScreen) {
    // A click maps to x = 320 - column and y = 200 - row: (310, 196) is vertex (10, 4), and its
    // middle towards (0, 0) is (5, 2).
    harness::InProcess session(
        "click 320 200\nidle 1\nclick 310 196\nidle 1\nkey d\nidle 1\ntype 2\nkey Enter\nidle 1\n");
    runProgram();
    // The last vertex's own flag is whatever it held; it moves unchanged.
    const float lastLink = state::linkFlag[3];
    EXPECT_EQ(currentProfile(), (std::vector<Vertex>{{0, 0, 1}, {5, 2, 1}, {10, 4, lastLink}}));
    EXPECT_EQ(rowText(3).find("直前に描いた"), std::string::npos) << "the prompt is removed by the redraw";
}

}  // namespace
