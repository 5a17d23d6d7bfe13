#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "animation/rotation.h"
#include "tests/anim_session.h"

TEST(ViewProjection, AtAngleZeroTheProfileShowsAt98PercentRaised) {
    const float points[][2] = {{0, 0}, {100, 0}, {300, 120}, {150, -120}, {-20, 7}};
    for (const auto& v : points) {
        ScreenPoint p = rotatedVertex(v[0], v[1], 0);
        EXPECT_NEAR(p.x, 320 - 0.98f * v[0], 1e-3) << v[0] << "," << v[1];
        EXPECT_NEAR(p.y, 183.4f - 0.98f * v[1], 1e-3) << v[0] << "," << v[1];
    }
}

TEST(ViewProjection, NearerPointsShowLowerAndTheAxisStaysPut) {
    // Half a turn mirrors the profile to the right; at 90 degrees it points
    // towards the eye and so shows lower on the screen than at 270.
    ScreenPoint mirrored = rotatedVertex(100, 0, 180);
    EXPECT_NEAR(mirrored.x, 320 + 98, 1e-2);
    EXPECT_GT(rotatedVertex(100, 0, 90).y, rotatedVertex(100, 0, 270).y);
    for (float a = 1; a <= 361; a += 20) EXPECT_EQ(rotatedVertex(0, 50, a).x, 320.0f) << a;
    ScreenPoint centre = viewProjection(0, 0, 0);
    EXPECT_EQ(centre.x, 320.0f);
    EXPECT_NEAR(centre.y, 183.4f, 1e-4);
}

TEST(StoredPosition, RoundsHalfToEvenWhateverTheSize) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float value, stored;
    } cases[] = {
        {2.5f, 2},         {3.5f, 4},           {-2.5f, -2},           {183.4f, 183},
        {32767.5f, 32768}, {-32768.5f, -32768}, {-188328.4f, -188328}, {1e9f, 1e9f},
        {-3e38f, -3e38f},  {inf, inf},          {-inf, -inf},
    };
    for (const auto& c : cases) EXPECT_EQ(storedPosition(c.value), c.stored) << c.value;
    EXPECT_TRUE(std::isnan(storedPosition(std::nanf(""))));
}

// ---- the animation through its drawing calls --------------------------------

namespace {

constexpr int16_t kStep20 = 12;  // 19 steps per revolution
const std::vector<Vertex> kLinked = {{100, -50, 1}, {60, 50, 1}, {0, 80, 0}};
const std::vector<Vertex> kCut = {{100, -50, 0}, {60, 50, 0}, {0, 80, 0}};
constexpr int kPollsPerRevolution = 19 * 2;

OperationRun animate(const std::vector<Vertex>& vertices, const std::string& script, int16_t sound = 0) {
    setProfile(vertices);
    state::rotationStepIndex = kStep20;
    state::rotationSound = sound;
    return runOperation(rotationAnimation, script);
}

std::string idle(int polls) { return "idle " + std::to_string(polls) + "\n"; }

// Where the lines of the animation start: after the first key help.
size_t afterKeyHelp(const std::vector<std::string>& trace) { return findEntry(trace, "printText \"右ﾎﾞﾀﾝ＝[S]\""); }

size_t stoppedAt(const std::vector<std::string>& trace, size_t from = 0) {
    return findEntry(trace, "printText \"描画画面に戻る\"", from);
}

void expectLine(const TracedLine& line, ScreenPoint from, ScreenPoint to, int colour) {
    EXPECT_EQ(line.x1, from.x);
    EXPECT_EQ(line.y1, from.y);
    EXPECT_EQ(line.x2, to.x);
    EXPECT_EQ(line.y2, to.y);
    EXPECT_EQ(line.colour, colour);
}

}  // namespace

TEST(RotationAnimation, FirstStepDrawsOnlyTheProfileThenPathsJoinTheSteps) {
    OperationRun run = animate(kLinked, idle(2));
    ASSERT_FALSE(run.returned);
    const std::vector<std::string> start = {"clearScreen", "fillBox 0 0 639 399 1", "setTextColor 7"};
    ASSERT_GE(run.trace.size(), start.size());
    EXPECT_EQ(std::vector<std::string>(run.trace.begin(), run.trace.begin() + 3), start);

    std::vector<TracedLine> lines = tracedLines(run.trace, afterKeyHelp(run.trace));
    ASSERT_EQ(lines.size(), 4u);  // two segments at 1 degree, then at 21 degrees
    auto at = [](int i, float a) { return rotatedVertex(kLinked[i].x, kLinked[i].y, a); };
    expectLine(lines[0], at(0, 1), at(1, 1), 6);
    expectLine(lines[1], at(1, 1), at(2, 1), 6);
    expectLine(lines[2], at(0, 21), at(1, 21), 6);
    ScreenPoint stored{static_cast<float>(storedPosition(at(0, 1).x)), static_cast<float>(storedPosition(at(0, 1).y))};
    expectLine(lines[3], at(0, 21), stored, 6);
}

TEST(RotationAnimation, CutProfileDrawsOnlyVertexPaths) {
    // One revolution, then the next one's first step and the first vertex
    // of its second: at its first step the last vertex draws no path.
    OperationRun run = animate(kCut, idle(kPollsPerRevolution + 2));
    std::vector<TracedLine> lines = tracedLines(run.trace, afterKeyHelp(run.trace));
    ASSERT_EQ(lines.size(), 18u * 3u + 3u);
    for (const TracedLine& l : lines) {
        EXPECT_EQ(l.x2, std::nearbyint(l.x2));
        EXPECT_EQ(l.y2, std::nearbyint(l.y2));
    }
    EXPECT_EQ(lines.back().colour, 5);
}

TEST(RotationAnimation, RevolutionsCycleThroughTheColours) {
    OperationRun run = animate(kLinked, idle(7 * kPollsPerRevolution - 1));
    std::vector<int> cycle;
    for (const TracedLine& l : tracedLines(run.trace, afterKeyHelp(run.trace)))
        if (cycle.empty() || cycle.back() != l.colour) cycle.push_back(l.colour);
    EXPECT_EQ(cycle, (std::vector<int>{6, 5, 4, 3, 2, 7, 6}));
}

TEST(RotationAnimation, VertexOnTheAxisStaysAtTheAxis) {
    OperationRun run = animate({{0, 50, 1}, {0, -50, 0}, {0, 0, 0}}, idle(kPollsPerRevolution + 4));
    std::vector<TracedLine> lines = tracedLines(run.trace);
    ASSERT_FALSE(lines.empty());
    for (const TracedLine& l : lines) {
        EXPECT_EQ(l.x1, 320.0f);
        EXPECT_EQ(l.x2, 320.0f);
    }
}

TEST(RotationAnimation, FewerThanTwoVerticesDoNothing) {
    for (float count : {0.0f, 1.0f, 1.5f, std::nanf("")}) {
        setProfile(kLinked);
        state::pointCount = count;
        OperationRun run = runOperation(rotationAnimation, "key B\n");
        EXPECT_TRUE(run.returned) << count;
        EXPECT_TRUE(run.trace.empty()) << count;
    }
}

TEST(RotationAnimation, AbsurdFigureDataDrawsSafely) {
    // Numbers a figure file may hold: the run draws, polls and stops as usual.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    setProfile({{nan, 0, 1}, {inf, -inf, 1}, {3e38f, -3e38f, 1}, {-1e30f, 1e30f, 1}, {-4000, 0, 1}, {4000, 0, 0}});
    state::rotationStepIndex = kStep20;
    OperationRun run = runOperation(rotationAnimation, idle(2 * 5 * 19) + "key s\nkey b\n");
    EXPECT_TRUE(run.returned);
    EXPECT_LT(stoppedAt(run.trace), run.trace.size());
    EXPECT_EQ(tracedLines(run.trace).size(), 203u + 208u + 2u);  // two revolutions, one vertex
}

TEST(RotationAnimation, StopRequestsFromKeysAndButtons) {
    const int fullRevolutionLines = 2 + 18 * 5;
    const struct {
        const char* request;
        bool atOnce;
    } cases[] = {
        {"key x\n", false},
        {"key ｻ\n", false},
        {"down left\nup left\n", false},
        {"key S\n", true},
        {"key ﾄ\n", true},
        {"down right\nup right\n", true},
        {"down left\ndown right\nup right\nup left\n", true},  // the right button wins
        {"key x\nidle 1\nkey s\n", true},                      // X and then S in the same revolution
    };
    for (const auto& c : cases) {
        OperationRun run = animate(kLinked, idle(3) + c.request + idle(kPollsPerRevolution) + "key b\n", 1);
        const size_t stop = stoppedAt(run.trace);
        const size_t noteA = findEntry(run.trace, "playNote \"A\"");
        const size_t linesBeforeStop = tracedLines(run.trace, 0, stop).size();
        EXPECT_TRUE(run.returned) << c.request;
        ASSERT_LT(stop, run.trace.size()) << c.request;
        if (c.atOnce) {
            EXPECT_LT(linesBeforeStop, static_cast<size_t>(fullRevolutionLines / 2)) << c.request;
            EXPECT_GT(noteA, stop) << c.request;
        } else {
            EXPECT_EQ(linesBeforeStop, static_cast<size_t>(fullRevolutionLines)) << c.request;
            EXPECT_LT(noteA, stop) << c.request;
        }
        EXPECT_LT(stop, findEntry(run.trace, "playNote \"C\"", stop)) << c.request;
        EXPECT_EQ(countEntries(run.trace, "playNote \"C\""), 1u) << c.request;
    }
}

TEST(RotationAnimation, ResumingAfterAnImmediateStopContinuesFromTheNextVertex) {
    OperationRun straight = animate(kLinked, idle(31));
    OperationRun stopped = animate(kLinked, idle(10) + "key s\nkey z\n" + idle(20));
    EXPECT_EQ(tracedLines(stopped.trace).size(), tracedLines(straight.trace).size());
    std::vector<TracedLine> a = tracedLines(straight.trace), b = tracedLines(stopped.trace);
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        EXPECT_EQ(a[i].x1, b[i].x1) << i;
        EXPECT_EQ(a[i].y2, b[i].y2) << i;
        EXPECT_EQ(a[i].colour, b[i].colour) << i;
    }
    // The key help and its boxes are drawn again on resuming.
    EXPECT_EQ(countEntries(stopped.trace, "fillBox 0 368 87 383 5"), 2u);
    EXPECT_EQ(countEntries(stopped.trace, "printText \"回転終了後中断\""), 2u);
}

TEST(RotationAnimation, AResumedRevolutionDoesNotStopAgain) {
    // X asks for a stop at the end; S stops at once; Z clears the request.
    OperationRun run = animate(kLinked, idle(3) + "key x\nkey s\nkey z\n" + idle(2 * kPollsPerRevolution));
    EXPECT_EQ(countEntries(run.trace, "printText \"描画画面に戻る\""), 1u);
    std::vector<TracedLine> lines = tracedLines(run.trace);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().colour, 4);
}

TEST(RotationAnimation, StoppedStateActsWhereTheLeftButtonIsReleased) {
    enum Outcome { Resume, Return, Wait };
    const struct {
        const char* input;
        Outcome outcome;
    } cases[] = {
        {"click 87 368", Resume},
        {"click 0 383", Resume},
        {"click 88 370", Wait},
        {"click 50 367", Wait},
        {"click 135 384", Return},
        {"click 135 399", Return},
        {"click 136 390", Wait},
        {"rclick 10 390", Wait},
        {"key q", Wait},
        {"key ﾂ", Resume},
        {"key ｯ", Resume},
        {"key ｺ", Return},
        {"move 10 390\ndown left\nmove 300 200\nup left", Wait},
        {"move 300 200\ndown left\nmove 10 390\nup left", Return},
    };
    for (const auto& c : cases) {
        OperationRun run = animate(kLinked, std::string("key s\n") + c.input + "\n", 1);
        const size_t stop = stoppedAt(run.trace);
        ASSERT_LT(stop, run.trace.size()) << c.input;
        const bool helpAgain = findEntry(run.trace, "fillBox 0 384 135 399 5", stop) < run.trace.size();
        EXPECT_EQ(run.returned, c.outcome == Return) << c.input;
        EXPECT_EQ(helpAgain, c.outcome == Resume) << c.input;
        EXPECT_EQ(stoppedAt(run.trace, stop + 1), run.trace.size()) << c.input;  // not redrawn
        EXPECT_EQ(countEntries(run.trace, "playNote \"C\""), 1u) << c.input;     // nor replayed
    }
}

TEST(RotationAnimation, RunsFromTheDrawingScreenAndReturnsToIt) {
    harness::RunResult result = harness::runHeadless(
        "key Space\nidle 1\nclick 220 250\nclick 200 150\nclick 320 90\n"
        "key z\nidle 30\nkey s\nidle 1\nkey b\nidle 1\n");
    EXPECT_EQ(result.status, 0) << result.stderrText;
    const size_t start = findEntry(result.trace, "fillBox 0 0 639 399 1");
    const size_t stop = stoppedAt(result.trace, start);
    ASSERT_LT(stop, result.trace.size());
    EXPECT_GT(tracedLines(result.trace, start, stop).size(), 30u);
    // Back on the drawing screen, with the profile redrawn.
    EXPECT_LT(findEntry(result.trace, "drawCircle 220 250 2 3", stop), result.trace.size());
    EXPECT_EQ(result.row(1).rfind(" ミラフォルテンバーグス", 0), 0u);
}

TEST(RotationAnimation, FarAwayVerticesDrawExactlyTheLinesOfTheFormula) {
    // At 2 degrees a vertex 4125 dots from the axis passes close by the eye's
    // depth and projects hundreds of thousands of dots off the screen; its
    // path lines run to those true positions and so never cross the picture.
    const std::vector<Vertex> figure = {{4125, 0, 0}, {100, 0, 1}, {100, -40, 0}};
    harness::RunOptions options;
    options.files["far.qzt"] = "3\r\n4125,0,0\r\n100,0,1\r\n100,-40,0\r\n";
    const int polls = 2 * (181 + 20);  // one revolution and a part of the next
    harness::RunResult run =
        harness::runHeadless("key r\ntype 3\nkey Enter\nidle 1\nkey z\n" + idle(polls) + "key s\nidle 1\n", options);
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const size_t start = afterKeyHelp(run.trace);
    std::vector<TracedLine> lines = tracedLines(run.trace, start, stoppedAt(run.trace, start));

    // Each step: per vertex its linked segment, then its path from where it
    // stood, rounded, at the step before.
    std::vector<TracedLine> expected;
    std::vector<ScreenPoint> previous(figure.size());
    for (int revolution = 1; revolution <= 2; ++revolution) {
        const int colour = revolution == 1 ? 6 : 5;
        for (float a = 1; a <= 361; a += 2) {
            for (size_t i = 0; i < figure.size(); ++i) {
                ScreenPoint p = rotatedVertex(figure[i].x, figure[i].y, a);
                if (i + 1 < figure.size() && figure[i].link == 1) {
                    ScreenPoint q = rotatedVertex(figure[i + 1].x, figure[i + 1].y, a);
                    expected.push_back({p.x, p.y, q.x, q.y, colour});
                }
                const bool last = i + 1 == figure.size();  // its path waits for the second step
                if (a > 1 || (revolution > 1 && !last))
                    expected.push_back({p.x, p.y, previous[i].x, previous[i].y, colour});
                previous[i] = {std::nearbyint(p.x), std::nearbyint(p.y)};
            }
        }
    }
    ASSERT_GT(lines.size(), 181u * 4u);
    ASSERT_LT(lines.size(), expected.size());
    for (size_t k = 0; k < lines.size(); ++k) {
        SCOPED_TRACE(k);
        expectLine(lines[k], {expected[k].x1, expected[k].y1}, {expected[k].x2, expected[k].y2}, expected[k].colour);
    }
    // Left of the small paths and below the top rows the screen stays
    // blank, where a line to a clamped far point used to cross.
    EXPECT_TRUE(
        harness::planeMatches(run.plane, 0, 200, std::vector<std::string>(160, std::string(200, '1')), "far-vertex"));
}
