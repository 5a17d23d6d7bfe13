// The platform services: plane, palette, text layer, keys, line input,
// trace, mouse driver and the headless runner.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <limits>

#include "backends/headless/headless_backend.h"
#include "platform/display/font.h"
#include "platform/display/screen_model.h"
#include "platform/services/backend_support.h"
#include "platform/services/platform.h"
#include "screen/mouse.h"
#include "tests/harness.h"

using harness::InProcess;
using harness::planeMatches;

namespace {

uint32_t shown(int x, int y) {
    static uint32_t rgb[640 * 400];
    screenModel().compose(rgb);
    return rgb[y * 640 + x];
}

constexpr uint32_t kBlack = 0x000000, kGreen = 0x00FF00, kCyan = 0x00FFFF, kRed = 0xFF0000, kWhite = 0xFFFFFF,
                   kMagenta = 0xFF00FF;

}  // namespace

// ---- plane -------------------------------------------------------------------

TEST(Plane, CoordinatesRoundHalfToEvenAndColoursCountByLowThreeBits) {
    struct Case {
        float x, y;
        int colour;
        int dotX, dotY, expected;
    };
    const Case cases[] = {
        {0.5f, 0.5f, 14, 0, 0, 6},        {1.5f, 2.5f, 3, 2, 2, 3}, {2.5f, 3.49f, 9, 2, 3, 1},
        {638.6f, 399.4f, 7, 639, 399, 7}, {-0.5f, 10, 8, 0, 10, 0}, {4.51f, 5, -1, 5, 5, 7},
    };
    for (const Case& c : cases) {
        InProcess p;
        fillBox(0, 0, 639, 399, 5);
        setPoint(c.x, c.y, c.colour);
        EXPECT_EQ(p.dot(c.dotX, c.dotY), c.expected) << c.x << "," << c.y << " colour " << c.colour;
        EXPECT_EQ(pointColor(c.x, c.y), c.expected);
    }
    // Lines and boxes round their corners the same way.
    InProcess p;
    drawLine(1.5f, 0.5f, 4.5f, 0.5f, 2);  // x 2..4, y 0
    fillBox(0.5f, 2.5f, 2.5f, 3.5f, 3);   // x 0..2, y 2..4
    EXPECT_TRUE(
        planeMatches(p.plane(), 0, 0, {"..222.", "......", "333...", "333...", "333...", "......"}, "rounded-corners"));
}

TEST(Plane, PointColorOffThePlaneIsZeroAndStrayDotsAreClipped) {
    InProcess p;
    fillBox(0, 0, 639, 399, 3);
    for (float v : {-1.0f, 640.0f, 1e30f, -std::numeric_limits<float>::infinity(), std::nanf("")}) {
        setPoint(v, 5, 1);
        setPoint(5, v, 1);
        EXPECT_EQ(pointColor(v, 5), 0) << v;
        EXPECT_EQ(pointColor(5, v), 0) << v;
    }
    std::vector<std::string> all(400, std::string(640, '3'));
    EXPECT_TRUE(planeMatches(p.plane(), 0, 0, all, "stray-dots"));
}

TEST(Plane, LineIncludesBothEndPointsWithAFixedStepPattern) {
    InProcess p;
    drawLine(10, 10, 14, 12, 2);
    drawLine(30, 20, 30, 20, 4);  // a single dot
    drawLine(20, 14, 20, 10, 3);  // vertical, drawn upwards
    EXPECT_TRUE(planeMatches(p.plane(), 9, 9,
                             {
                                 ".......",
                                 ".2.....",
                                 "..22...",
                                 "....22.",
                                 ".......",
                             },
                             "line-pattern"));
    EXPECT_EQ(p.dot(30, 20), 4);
    for (int y = 10; y <= 14; ++y) EXPECT_EQ(p.dot(20, y), 3);
    EXPECT_EQ(p.dot(20, 9), 0);
    EXPECT_EQ(p.dot(20, 15), 0);
}

// Reference: the dots of the line on an unbounded plane, kept where they fall
// on the screen.
static void referenceLine(std::vector<uint8_t>& plane, long x1, long y1, long x2, long y2, uint8_t c) {
    long dx = x2 - x1, dy = y2 - y1;
    bool xMajor = std::labs(dx) >= std::labs(dy);
    long A = xMajor ? std::labs(dx) : std::labs(dy), B = xMajor ? std::labs(dy) : std::labs(dx);
    long sa = (xMajor ? dx : dy) < 0 ? -1 : 1, sm = (xMajor ? dy : dx) < 0 ? -1 : 1;
    for (long t = 0; t <= A; ++t) {
        long q = A == 0 ? 0 : (2 * t * B + A) / (2 * A);
        long x = xMajor ? x1 + sa * t : x1 + sm * q;
        long y = xMajor ? y1 + sm * q : y1 + sa * t;
        if (x >= 0 && x < 640 && y >= 0 && y < 400) plane[y * 640 + x] = c;
    }
}

// Lines wholly on the plane (their own fast path) and lines with far end
// points (clipped) give the same dots as the reference.
TEST(Plane, LinesDrawExactlyTheirOnScreenDotsNearOrFar) {
    InProcess p;
    harness::Plane expected;
    expected.dots.assign(640 * 400, 0);
    uint32_t seed = 12345;
    auto next = [&](long range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<long>((seed >> 8) % (2 * range + 1)) - range;
    };
    for (int i = 0; i < 600; ++i) {
        long range = i < 200 ? 1500 : i < 400 ? 40000 : 190;
        long x1 = next(range) + 320, y1 = next(range) + 200, x2 = next(range) + 320, y2 = next(range) + 200;
        uint8_t c = static_cast<uint8_t>(1 + i % 7);
        drawLine(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2), c);
        referenceLine(expected.dots, x1, y1, x2, y2, c);
    }
    EXPECT_TRUE(planeMatches(p.plane(), expected, "far-lines"));
}

TEST(Plane, HugeInfiniteAndNaNLineEndsAreSafe) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    InProcess p;
    drawLine(nan, 5, 10, 5, 1);
    drawLine(0, 5, 10, nan, 1);
    drawLine(1e38f, 1e38f, 3e38f, 3e38f, 1);
    drawLine(-inf, -inf, inf, inf, 1);  // no direction: nothing sensible to draw, but no harm
    harness::Plane blankOrDiagonal = p.plane();
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (x != y) {
                ASSERT_EQ(blankOrDiagonal.at(x, y), 0) << x << "," << y;
            }
        }
    }

    InProcess q;
    drawLine(0, 10, inf, 10, 2);                // a ray to the right along row 10
    drawLine(-1e30f, 20, 1e30f, 20, 3);         // all of row 20
    drawLine(-1e20f, -1e20f, 1e20f, 1e20f, 4);  // the main diagonal
    for (int x = 0; x < 640; ++x) {
        if (x == 10 || x == 20) continue;  // where the diagonal crosses
        EXPECT_EQ(q.dot(x, 10), 2) << x;
        EXPECT_EQ(q.dot(x, 20), 3) << x;
    }
    for (int i = 0; i < 400; ++i) {
        EXPECT_EQ(q.dot(i, i), 4) << i;
    }

    // A line from the centre to a point far beyond any plane, in every
    // direction: cutting it down to size must never lose it.
    InProcess r;
    for (int i = 0; i < 3000; ++i) {
        double angle = i * 0.0021, far = std::ldexp(1.0, 61 + i % 60);
        clearScreen();
        drawLine(320, 200, static_cast<float>(320 + far * std::cos(angle)),
                 static_cast<float>(200 + far * std::sin(angle)), 7);
        ASSERT_EQ(r.dot(320, 200), 7) << "angle " << angle << ", 2^" << 61 + i % 60;
    }
}

TEST(Plane, BoxesTakeTheirCornersInAnyOrder) {
    const float corners[4][4] = {{3, 2, 8, 5}, {8, 5, 3, 2}, {3, 5, 8, 2}, {8, 2, 3, 5}};
    const std::vector<std::string> outline = {
        "........", ".111111.", ".1....1.", ".1....1.", ".111111.", "........",
    };
    const std::vector<std::string> filled = {
        "........", ".666666.", ".666666.", ".666666.", ".666666.", "........",
    };
    for (const auto& c : corners) {
        std::string name = "box-" + std::to_string(int(c[0])) + "-" + std::to_string(int(c[1]));
        InProcess a;
        drawBox(c[0] + 1, c[1], c[2] + 1, c[3], 1);
        EXPECT_TRUE(planeMatches(a.plane(), 3, 1, outline, name + "-outline"));
        InProcess b;
        fillBox(c[0] + 1, c[1], c[2] + 1, c[3], 14);  // 14 fills with 6
        EXPECT_TRUE(planeMatches(b.plane(), 3, 1, filled, name + "-filled"));
    }
    InProcess clipped;
    fillBox(-1e30f, 398, 1e30f, 1e9f, 2);  // clipped to the bottom two rows
    for (int x = 0; x < 640; x += 71) {
        EXPECT_EQ(clipped.dot(x, 398), 2);
        EXPECT_EQ(clipped.dot(x, 399), 2);
        EXPECT_EQ(clipped.dot(x, 397), 0);
    }
}

TEST(Plane, CircleOfRadiusTwoIsASmallRing) {
    InProcess p;
    drawCircle(10, 10, 2, 7);
    drawCircle(1, 1, 2, 2);        // clipped at the corner
    drawCircle(30, 10, 1e30f, 3);  // far too big: ignored
    drawCircle(30, 10, std::nanf(""), 3);
    EXPECT_TRUE(planeMatches(p.plane(), 7, 7,
                             {
                                 ".......",
                                 "..777..",
                                 ".7...7.",
                                 ".7...7.",
                                 ".7...7.",
                                 "..777..",
                                 ".......",
                             },
                             "circle"));
    EXPECT_TRUE(planeMatches(p.plane(), 0, 0,
                             {
                                 "...2",
                                 "...2",
                                 "...2",
                                 "222.",
                             },
                             "circle-corner"));
    EXPECT_EQ(p.dot(30, 10), 0);
}

TEST(Plane, PaletteRecoloursWhatIsDrawnButNeverText) {
    InProcess p;
    fillBox(0, 0, 100, 100, 2);
    setTextColor(2);
    moveTextCursor(1, 1);
    printText("M");  // 'M' has strokes in its left column
    setPalette(2, 4);
    int strokeX = -1, strokeY = -1;
    EXPECT_EQ(shown(50, 50), kRed);
    for (int y = 0; y < 16 && strokeX < 0; ++y) {
        for (int x = 0; x < 8; ++x) {
            if (shown(x, y) == kGreen) strokeX = x, strokeY = y;
        }
    }
    ASSERT_GE(strokeX, 0) << "green text strokes must survive setPalette(2, 4)";
    EXPECT_EQ(p.dot(50, 50), 2);  // the colour numbers stay
    setPalette(10, 15);           // entry and colour count by their low bits
    EXPECT_EQ(shown(50, 50), kWhite);
    resetPalette();
    EXPECT_EQ(shown(50, 50), kGreen);
    EXPECT_EQ(shown(strokeX, strokeY), kGreen);
}

// ---- text layer --------------------------------------------------------------

TEST(Text, ColoursInkStrokesOrTheCellAroundThem) {
    InProcess p;
    fillBox(0, 0, 639, 399, 5);  // magenta graphics everywhere
    struct Case {
        int colour;
        const char* text;
        uint32_t cell, stroke;  // colour shown around and on the strokes
    };
    const Case cases[] = {
        {7, " ", kMagenta, kMagenta},  // a blank shows the graphics
        {7, "H", kMagenta, kWhite},    // strokes only
        {0, "H", kMagenta, kBlack},    // colour 0 inks in black
        {11, " ", kCyan, kCyan},       // reverse blank: a solid cell
        {10, "H", kGreen, kMagenta},   // reverse: graphics show through the strokes
    };
    int row = 1;
    for (const Case& c : cases) {
        setTextColor(c.colour);
        moveTextCursor(row, 1);
        printText(c.text);
        int y0 = (row - 1) * 16;
        // "H": the left column of strokes at x = 1 (Unifont), a gap at x = 3..4.
        EXPECT_EQ(shown(3, y0 + 8 - 1), c.cell) << "colour " << c.colour << " around";
        EXPECT_EQ(shown(0, y0 + 15), c.cell) << "colour " << c.colour << " corner";
        bool found = false;
        for (int y = y0; y < y0 + 16 && !found; ++y) {
            for (int x = 0; x < 8 && !found; ++x) found = shown(x, y) == c.stroke;
        }
        EXPECT_TRUE(found) << "colour " << c.colour << " strokes";
        row += 2;
    }
    // Text never changes the plane.
    EXPECT_EQ(p.dot(0, 0), 5);
    EXPECT_EQ(p.dot(3, 7), 5);
}

TEST(Text, BytesColumnsWrapOverwriteAndScroll) {
    InProcess p;
    moveTextCursor(2, 1);
    printText("回転ｶﾅ"_sj);  // 2 + 2 + 1 + 1 columns, 6 bytes
    EXPECT_EQ("回転ｶﾅ"_sj.size(), 6u);
    EXPECT_EQ(screenModel().column, 6);
    printText("x");
    EXPECT_EQ(p.row(2), "回転ｶﾅx");

    // Writing over half of a two-column character leaves the other half
    // standing: it still shows its half of the glyph, and reads as a blank.
    moveTextCursor(2, 2);
    printText("a");
    EXPECT_EQ(p.row(2), " a転ｶﾅx");
    moveTextCursor(2, 4);
    printText("b");
    EXPECT_EQ(p.row(2), " a bｶﾅx");
    {
        static uint32_t whole[kScreenWidth * kScreenHeight], halves[kScreenWidth * kScreenHeight];
        moveTextCursor(3, 1);
        printText("回"_sj);
        screenModel().compose(whole);
        moveTextCursor(3, 2);
        printText(" ");
        screenModel().compose(halves);
        int leftInk = 0, rightInk = 0;
        for (int y = 32; y < 48; ++y)
            for (int x = 0; x < 16; ++x) {
                size_t i = static_cast<size_t>(y) * kScreenWidth + x;
                if (x < 8) {
                    EXPECT_EQ(halves[i], whole[i]) << x << "," << y;  // the left half stays as it was
                    leftInk += halves[i] == kStartPalette[7];
                } else {
                    rightInk += halves[i] == kStartPalette[7];
                }
            }
        EXPECT_GT(leftInk, 0);
        EXPECT_EQ(rightInk, 0);
        EXPECT_EQ(p.row(3), "");
    }

    // Past column 80 the text goes on at the next row; a full-width character
    // that would straddle the edge starts the next row whole.
    moveTextCursor(5, 79);
    printText("ab"_sj + "cd");
    EXPECT_EQ(p.row(5).substr(78), "ab");
    EXPECT_EQ(p.row(6), "cd");
    moveTextCursor(7, 80);
    printText("字"_sj);
    EXPECT_EQ(p.row(7), "");
    EXPECT_EQ(p.row(8), "字");

    // printLine on the last row scrolls the text up; the graphics stay.
    fillBox(0, 0, 7, 7, 3);
    moveTextCursor(25, 1);
    printLine("last");
    EXPECT_EQ(p.row(24), "last");
    EXPECT_EQ(p.row(25), "");
    EXPECT_EQ(p.row(1), " a bｶﾅx");
    EXPECT_EQ(screenModel().row, 24);
    EXPECT_EQ(screenModel().column, 0);
    EXPECT_EQ(p.dot(0, 0), 3);

    clearScreen();
    EXPECT_EQ(p.row(24), "");
    EXPECT_EQ(p.dot(0, 0), 0);
    EXPECT_EQ(screenModel().row, 0);
}

TEST(Text, GlyphsComeFromUnifontWithNarrowOnesCentredInWideCells) {
    ASSERT_TRUE(fontAvailable());
    const Glyph* a = glyphFor('A', false);
    const Glyph* kana = glyphFor(static_cast<uint8_t>("ｱ"_sj[0]), false);
    const Glyph* kanji = glyphFor(0x89F1, true);  // 回
    ASSERT_TRUE(a && kana && kanji);
    uint16_t aBits = 0, kanjiBits = 0;
    for (auto r : a->rows) aBits |= r;
    for (auto r : kanji->rows) kanjiBits |= r;
    EXPECT_EQ(aBits & 0x00FF, 0);  // 8 dots wide
    EXPECT_NE(kanjiBits & 0x00FF, 0);
    // "A" in a full-width cell: the 8-dot glyph moved right by 4.
    const Glyph* wideA = glyphFor('A', true);
    ASSERT_TRUE(wideA);
    for (int r = 0; r < 16; ++r) EXPECT_EQ(wideA->rows[r], a->rows[r] >> 4);
}

TEST(Text, ConversionBetweenUtf8AndCp932) {
    EXPECT_EQ(sjis("A回ｱ①"), std::string("A\x89\xF1\xB1\x87\x40"));
    EXPECT_EQ(utf8(std::string("A\x89\xF1\xB1\x87\x40")), "A回ｱ①");
    EXPECT_EQ(sjis("a😀b"), "a?b");  // CP932 has no emoji
    EXPECT_EQ(sjis("a\xFF"
                   "b"),
              "a?b");  // broken UTF-8
    EXPECT_EQ(utf8("a\x81"), "a\xEF\xBF\xBD");
    EXPECT_EQ(cp932ToUnicode(0x89F1), U'回');
    EXPECT_EQ(cp932ToUnicode(0xB1), U'ｱ');
}

TEST(Text, MissingFontIsOneClearLineAndStatusOne) {
    setFontFiles({"/nonexistent/unifont_jp.hex"});
    testing::internal::CaptureStderr();
    int status = -1;
    try {
        selectScreenMode();
    } catch (const ProgramEnd& end) {
        status = end.status;
    }
    std::string err = testing::internal::GetCapturedStderr();
    setFontFiles({"/usr/share/unifont/unifont_jp.hex", "/usr/share/unifont/unifont.hex"});
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err.rfind("rokuro: font not found: install the Debian package unifont", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

// ---- keys ---------------------------------------------------------------------

TEST(Keys, ReadKeyGivesKeysInOrderWithTheirStrings) {
    using namespace std::string_literals;
    InProcess p(
        "type aZ\nkey ﾂ\nkey 回\nkey Enter\nkey BS\nkey ESC\nkey Up\nkey Down\nkey Left\nkey Right\n"
        "key Help\nkey Space\nkey F1\nkey F10\nkey Home\nidle 2\nkey @\n");
    const std::string expected[] = {"a",       "Z",       "\xC2",    "\x89\xF1", "\r",      "\b", "\x1b",
                                    "\0\x48"s, "\0\x50"s, "\0\x4B"s, "\0\x4D"s,  "\0\x4F"s, " ",  "\0\x3B"s,
                                    "\0\x44"s, "\0\x47"s, "",        "",         "@"};
    for (const auto& e : expected) EXPECT_EQ(readKey(), e);
    EXPECT_EQ(p.run([] { readKey(); }), 0);  // the script has run out
}

TEST(Keys, FunctionKeysAndHomeMatchNoKeyTheProgramActsOn) {
    for (const char* name : {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "Home"}) {
        InProcess p(std::string("key ") + name);
        std::string k = readKey();
        ASSERT_EQ(k.size(), 2u) << name;
        EXPECT_EQ(k[0], '\0');
        int code = static_cast<unsigned char>(k[1]);
        EXPECT_FALSE((code >= 49 && code <= 57) || code == 72 || code == 75 || code == 77 || code == 79 || code == 80)
            << name << " gives " << code;
    }
}

// ---- line input ---------------------------------------------------------------

TEST(InputLine, RepliesAreParsedAsOneItem) {
    struct Case {
        const char* typed;  // each line one reply, ended with Enter
        InputKind kind;
        float number;
        const char* text;
        int refusals;
    };
    const Case cases[] = {
        {"12", InputKind::Number, 12, "12", 0},
        {"", InputKind::Number, 0, "", 0},
        {"   ", InputKind::Number, 0, "", 0},
        {" -3.5 ", InputKind::Number, -3.5f, "-3.5", 0},
        {"+.5e1", InputKind::Number, 5, "+.5e1", 0},
        {"7.", InputKind::Number, 7, "7.", 0},
        {"abc\n4", InputKind::Number, 4, "4", 1},
        {"1,2\n3", InputKind::Number, 3, "3", 1},
        {"1e99\n. \n1e\n2", InputKind::Number, 2, "2", 3},
        {"", InputKind::Text, 0, "", 0},
        {"  hello world ", InputKind::Text, 0, "hello world", 0},
        {"\"a,b\"  ", InputKind::Text, 0, "a,b", 0},
        {"\" x ", InputKind::Text, 0, " x", 0},  // an open quote runs to the end
        {"a,b\n\"q\"x\nok", InputKind::Text, 0, "ok", 2},
        {"回転", InputKind::Text, 0, "回転", 0},
    };
    for (const Case& c : cases) {
        std::string script;
        std::string typed = c.typed;
        size_t start = 0;
        for (;;) {
            size_t end = typed.find('\n', start);
            std::string reply = typed.substr(start, end - start);
            if (!reply.empty()) script += "type " + reply + "\n";
            script += "key Enter\n";
            if (end == std::string::npos) break;
            start = end + 1;
        }
        InProcess p(script);
        InputReply r;
        ASSERT_EQ(p.run([&] { r = inputLine("Q"_sj, c.kind); }), -1) << c.typed;
        EXPECT_EQ(r.text, sjis(c.text)) << c.typed;
        EXPECT_EQ(r.number, c.number) << c.typed;
        int refusals = 0;
        for (int row = 1; row <= 25; ++row) refusals += p.row(row) == "再入力してください";
        EXPECT_EQ(refusals, c.refusals) << c.typed;
    }
}

TEST(InputLine, EchoBackspaceAndTheRetryLayout) {
    InProcess p("type ab回\nkey BS\nkey Up\nkey F1\ntype x\nkey Enter\ntype 9\nkey BS\ntype 8\nkey Enter\n");
    moveTextCursor(3, 5);
    setTextColor(6);
    p.clearTrace();
    InputReply r;
    ASSERT_EQ(p.run([&] { r = inputLine("値"_sj, InputKind::Number); }), -1);
    EXPECT_EQ(r.number, 8);
    // The refused "abx" stays on its row; the message stands on the next row
    // and the prompt comes again below it.
    EXPECT_EQ(p.row(3), "    値? abx");
    EXPECT_EQ(p.row(4), "再入力してください");
    EXPECT_EQ(p.row(5), "値? 8");
    EXPECT_EQ(screenModel().row, 5);  // column 1 of the row after the reply
    EXPECT_EQ(screenModel().column, 0);
    EXPECT_EQ(screenModel().text[2][4].colour, 6);  // in the current text colour
    EXPECT_TRUE(p.trace().empty()) << "the layer's own output is not traced";
}

TEST(InputLine, RetryOnTheLastRowScrolls) {
    InProcess p("type z\nkey Enter\ntype 1\nkey Enter\n");
    moveTextCursor(24, 1);
    InputReply r;
    ASSERT_EQ(p.run([&] { r = inputLine("N", InputKind::Number); }), -1);
    EXPECT_EQ(r.number, 1);
    EXPECT_EQ(p.row(22), "N? z");
    EXPECT_EQ(p.row(23), "再入力してください");
    EXPECT_EQ(p.row(24), "N? 1");
    EXPECT_EQ(p.row(25), "");
}

// ---- trace ---------------------------------------------------------------------

TEST(Trace, OneLinePerCallWithNumbersAsPassed) {
    InProcess p("key a");
    clearScreen();
    setTextColor(11);
    moveTextCursor(3, 1);
    printText("\"回\\"_sj);
    printLine("");
    drawLine(0.5f, 1, 2.25f, 1e10f, 14);
    drawBox(1, 2, 3, 4, 5);
    fillBox(1, 2, 3, 4, -1);
    setPoint(0.1f, 0, 1);
    drawCircle(10, 10, 2, 7);
    setPalette(2, 4);
    resetPalette();
    playNote("A");
    mouseReset();
    mouseSetPosition(12, 34);
    (void)pointColor(1, 1);
    (void)readKey();
    const std::vector<std::string> expected = {
        "clearScreen",
        "setTextColor 11",
        "moveTextCursor 3 1",
        "printText \"\\\"回\\\\\"",
        "printLine \"\"",
        "drawLine 0.5 1 2.25 1e+10 14",
        "drawBox 1 2 3 4 5",
        "fillBox 1 2 3 4 -1",
        "setPoint 0.100000001 0 1",
        "drawCircle 10 10 2 7",
        "setPalette 2 4",
        "resetPalette",
        "playNote \"A\"",
        "mouseSetPosition 12 34",
    };
    EXPECT_EQ(p.trace(), expected);
}

// ---- mouse driver ----------------------------------------------------------------

TEST(MouseDriver, ResetStateRangeAndButtonCounts) {
    InProcess p("move 700 -5\ndown left\ndown right\nmove 10 20\nup left\nup right\n");
    int16_t ax = 0, bx = 0, cx = 0, dx = 0;
    mouseInterrupt(ax, bx, cx, dx);
    EXPECT_EQ(ax, -1);
    EXPECT_EQ(bx, 2);
    mouseReset();
    ax = 7, cx = 600, dx = 100;  // limits in either order
    mouseInterrupt(ax, bx, cx, dx);
    ax = 8, cx = 0, dx = 399;
    mouseInterrupt(ax, bx, cx, dx);

    MouseState s = mouseGetState();
    EXPECT_EQ(s.x, 600);
    EXPECT_EQ(s.y, 0);
    s = mouseGetState();
    s = mouseGetState();
    EXPECT_EQ(s.left, -1);
    EXPECT_EQ(s.right, -1);
    s = mouseGetState();
    EXPECT_EQ(s.x, 100);
    EXPECT_EQ(s.y, 20);
    mouseGetState();
    mouseGetState();

    MouseButtonInfo press = mousePressInfo(0);
    EXPECT_EQ(press.count, 1);
    EXPECT_EQ(press.x, 600);
    EXPECT_EQ(mousePressInfo(0).count, 0);  // counted since the last request
    MouseButtonInfo release = mouseReleaseInfo(1);
    EXPECT_EQ(release.count, 1);
    EXPECT_EQ(release.x, 100);
    EXPECT_EQ(release.y, 20);
    EXPECT_EQ(release.left, 0);
    EXPECT_EQ(release.right, 0);
}

TEST(MouseDriver, PointerShownOnlyBetweenShowAndHide) {
    InProcess p("key a");
    mouseReset();
    EXPECT_FALSE(p.backend().pointerVisible());
    mouseShowCursor();
    mouseShowCursor();
    EXPECT_TRUE(p.backend().pointerVisible());
    mouseHideCursor();
    EXPECT_FALSE(p.backend().pointerVisible());
    mouseSetPosition(5, 6);
    EXPECT_EQ(p.backend().pointer().x, 5);
    EXPECT_EQ(p.backend().pointer().y, 6);
}

// ---- the runner -------------------------------------------------------------------

TEST(Runner, SnapshotsRunAtTheFirstInputCallAfterTheLinesBeforeThem) {
    namespace fs = std::filesystem;
    std::string dir = fs::temp_directory_path() / "rokuro-snap-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir.data()));
    {
        InProcess p("text " + dir + "/first\nkey a\ntext " + dir + "/second\nkey b\ntext " + dir + "/end\n");
        printText("before");
        EXPECT_EQ(readKey(), "a");  // runs "first", then takes a
        EXPECT_TRUE(fs::exists(dir + "/first"));
        EXPECT_FALSE(fs::exists(dir + "/second"));
        moveTextCursor(2, 1);
        printText("after a");
        EXPECT_EQ(readKey(), "b");  // runs "second" first
        // Mouse polls after a key are quiet until the next keyboard call,
        // which runs "end" and finds the queue empty: all the program does
        // meanwhile (a release loop, drawing) comes before it.
        EXPECT_EQ(p.run([] {
            mouseGetState();
            printText("?");
            mouseGetState();
            printText("!");
            readKey();
        }),
                  0);
    }
    auto row = [](const std::string& path, int r) {
        std::ifstream in(path);
        std::string line;
        for (int i = 0; i < r; ++i) std::getline(in, line);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        return line;
    };
    EXPECT_EQ(row(dir + "/first", 1), "before");
    EXPECT_EQ(row(dir + "/first", 2), "");
    EXPECT_EQ(row(dir + "/second", 2), "after a");
    EXPECT_EQ(row(dir + "/end", 2), "after a?!");
    fs::remove_all(dir);
}

TEST(Runner, AClickThatOpensAPromptLeavesTheKeysToIt) {
    // A loop polling both kinds takes the click; what it opens reads only
    // the keyboard, which must get the typed reply.
    InProcess p("click 5 5\ntype 7\nkey Enter\n");
    InputReply r;
    ASSERT_EQ(p.run([&] {
        mouseReset();
        MouseState m;
        do {
            readKey();
            m = mouseGetState();
        } while (m.left == 0);
        while (m.left != 0) m = mouseGetState();
        r = inputLine("N", InputKind::Number);
    }),
              -1);
    EXPECT_EQ(r.number, 7);
}

TEST(Runner, StuckHeadLineEndsTheRunNamingTheLine) {
    InProcess p("# wait\nkey q\n");
    testing::internal::CaptureStderr();
    int status = p.run([] {
        for (;;) mouseGetState();
    });
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.find("line 2 (key q)"), std::string::npos) << err;
}

TEST(Runner, BadScriptsExitTwoNamingTheLine) {
    const char* bad[] = {"key NoSuchKey", "move 1", "down middle", "idle -1",
                         "jump",          "key 😀",  "screen",      "key a\nnomouse"};
    for (const char* line : bad) {
        harness::RunResult r = harness::runHeadless(std::string("# comment\n\n") + line);
        EXPECT_EQ(r.status, 2) << line;
        std::string where =
            std::string("script.txt:") + (std::string(line).find('\n') != std::string::npos ? "4" : "3");
        EXPECT_NE(r.stderrText.find(where), std::string::npos) << line << ": " << r.stderrText;
    }
}

TEST(Runner, EndsWithStatusZeroAndFinalSnapshots) {
    harness::RunResult r = harness::runHeadless("screen shot.png\nkey z\n");
    EXPECT_EQ(r.status, 0) << r.stderrText;
    EXPECT_TRUE(std::filesystem::exists(r.dir + "/shot.png"));
    EXPECT_EQ(r.text.size(), 25u);
    EXPECT_FALSE(r.plane.empty());
    EXPECT_TRUE(r.state.has("pointCount"));
    ASSERT_FALSE(r.trace.empty());

    // The program's own end (ESC in the placeholder loop) also runs what is left.
    harness::RunResult quit = harness::runHeadless("key ESC\ntext t1\n");
    EXPECT_EQ(quit.status, 0);
    EXPECT_EQ(quit.textFile("t1").size(), 25u);
}

TEST(Runner, NoMouseDriverIsFatalErrorSixtyEight) {
    harness::RunResult r = harness::runHeadless("nomouse\nkey a\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.stderrText.find("デバイスが準備されていません(ERR=68)"), std::string::npos) << r.stderrText;
    EXPECT_NE(r.row(25).find("デバイスが準備されていません(ERR=68)"), std::string::npos);
    EXPECT_TRUE(r.trace.empty()) << "ended before the main screen is drawn";
}

TEST(Runner, SnapshotPathsAreRelativeToWhereTheRunnerStarted) {
    namespace fs = std::filesystem;
    std::string other = fs::temp_directory_path() / "rokuro-cwd-XXXXXX";
    ASSERT_TRUE(mkdtemp(other.data()));
    harness::RunOptions options;
    options.cwd = other;
    options.files["sub/given.txt"] = "x";
    harness::RunResult r = harness::runHeadless("text here.txt\nkey a\n", options);
    EXPECT_EQ(r.status, 0) << r.stderrText;
    EXPECT_TRUE(fs::exists(r.dir + "/here.txt"));
    EXPECT_EQ(r.file("sub/given.txt"), "x");
    EXPECT_FALSE(fs::exists(other + "/here.txt"));
    fs::remove_all(other);
}

// ---- notes and window pacing ---------------------------------------------------------

namespace {

// A window stand-in: a manual clock, and counts of what the layer asked for.
class FakeWindow : public Backend {
public:
    uint64_t now = 0;
    int presents = 0, waits = 0, sleptMs = 0;
    std::deque<std::string> keys;
    std::vector<std::array<double, 3>> tones;

    void present(const Frame& f) override {
        ++presents;
        EXPECT_NE(f.rgb, nullptr);
    }
    bool takeKey(std::string& key) override {
        if (keys.empty()) return false;
        key = keys.front();
        keys.pop_front();
        return true;
    }
    PointerState pointer;
    PointerState takePointer() override { return pointer; }
    void warpPointer(int, int) override {}
    void setPointerVisible(bool) override {}
    void waitInput(int ms) override {
        ++waits;
        EXPECT_GE(ms, 1);
        EXPECT_LE(ms, 16);
        now += static_cast<uint64_t>(ms);
    }
    void playTone(double f, double sound, double total) override { tones.push_back({f, sound, total}); }
    int clockReads = 0;
    uint64_t clockMs() override { return ++clockReads, now; }
    void sleepMs(int ms) override { sleptMs += ms, now += static_cast<uint64_t>(ms); }
    bool interactive() const override { return true; }
    bool showsDrawing = true;
    bool showsWhileDrawing() const override { return showsDrawing; }
    void acknowledgeFatal() override {}
};

struct WindowScope {
    FakeWindow window;
    explicit WindowScope(bool showsWhileDrawing = true) {
        window.showsDrawing = showsWhileDrawing;
        installBackend(&window);
        selectScreenMode();
    }
    ~WindowScope() { installBackend(nullptr); }
};

}  // namespace

TEST(Notes, AAndCAreOctaveFourQuarterNotesAtTempo120) {
    WindowScope w;
    playNote("A");
    playNote("C");
    ASSERT_EQ(w.window.tones.size(), 2u);
    EXPECT_DOUBLE_EQ(w.window.tones[0][0], 440.0);
    EXPECT_NEAR(w.window.tones[1][0], 261.63, 0.01);
    for (const auto& t : w.window.tones) {
        EXPECT_DOUBLE_EQ(t[1], 0.4375);
        EXPECT_DOUBLE_EQ(t[2], 0.5);
    }
}

TEST(Pacing, BusyPollsSleepButPollsBetweenDrawingNever) {
    WindowScope w;
    mouseReset();
    // Polls that find nothing in the first few ms after something happened
    // (the animation's first step over a cut profile draws nothing between
    // its polls) do not sleep.
    for (int i = 0; i < 1000; ++i) {
        readKey();
        mouseGetState();
    }
    EXPECT_EQ(w.window.waits, 0);
    // A wait loop: nothing drawn, nothing arrives, time passes.
    for (int i = 0; i < 10; ++i) {
        ++w.window.now;
        readKey();
        mouseGetState();
    }
    EXPECT_GE(w.window.waits, 14);
    EXPECT_EQ(w.window.presents, 1);  // the start-up picture, once

    // Pointer motion alone is no activity: the wait loop goes on sleeping.
    int waitsBeforeMotion = w.window.waits;
    for (int i = 0; i < 10; ++i) {
        ++w.window.now;
        w.window.pointer.x = 10 + i;
        readKey();
        mouseGetState();
    }
    EXPECT_GE(w.window.waits - waitsBeforeMotion, 18);

    // The animation's pattern: a little drawing between every pair of polls.
    int waitsBefore = w.window.waits;
    for (int i = 0; i < 1000; ++i) {
        drawLine(0, 0, 10, static_cast<float>(i % 400), i);
        readKey();
        mouseGetState();
    }
    EXPECT_EQ(w.window.waits, waitsBefore);

    // A key that arrives is handed out at once, in order.
    w.window.keys = {"a", "b"};
    EXPECT_EQ(readKey(), "a");
    EXPECT_EQ(readKey(), "b");
}

TEST(Pacing, LongDrawingPresentsAtMostOncePerFrame) {
    WindowScope w;
    w.window.presents = 0;
    // One second of drawing without input calls, the clock running.
    for (int i = 0; i < 100000; ++i) {
        w.window.now = static_cast<uint64_t>(i / 100);
        drawLine(1, 1, 5, 3, i);
    }
    EXPECT_GE(w.window.presents, 30);
    EXPECT_LE(w.window.presents, 61);
}

// A host that shows pictures only once the program waits (the web page):
// long drawing neither reads the clock nor presents; the next input call
// presents the finished picture once.
TEST(Pacing, LongDrawingOnAHostThatShowsOnlyAtWaitsPresentsAtTheNextPoll) {
    WindowScope w(false);
    w.window.presents = 0;
    w.window.clockReads = 0;
    std::vector<LineToDraw> lines(5000, LineToDraw{1, 1, 5, 3, 4});
    for (int i = 0; i < 100000; ++i) {
        w.window.now = static_cast<uint64_t>(i / 100);
        drawLine(1, 1, 5, 3, i);
        if (i % 1000 == 0) drawLines(lines.data(), lines.size());
    }
    EXPECT_EQ(w.window.presents, 0);
    EXPECT_EQ(w.window.clockReads, 0);
    readKey();
    EXPECT_EQ(w.window.presents, 1);
    drawLine(1, 1, 5, 3, 2);
    playNote("A");
    EXPECT_EQ(w.window.presents, 2);
}

TEST(Pacing, AnimationStepsRunAtTheFrameRate) {
    WindowScope w;
    w.window.presents = 0;
    for (int i = 0; i < 60; ++i) {
        drawLine(0, 0, 100, 100, i);
        presentAnimationStep();
    }
    EXPECT_EQ(w.window.presents, 60);
    EXPECT_NEAR(static_cast<double>(w.window.now), 1000.0 * 59 / 60, 60.0);
}

TEST(Fatal, ReportShowsTheMessageOnTheTextLayerAndStderrAndEndsWithThree) {
    InProcess p;
    printText("drawing");
    p.clearTrace();
    testing::internal::CaptureStderr();
    int status = p.run([] { fatalError(FileError::FileNotFound); });
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 3);
    EXPECT_EQ(err, "rokuro: ファイルが見つかりません(ERR=53)\n");
    EXPECT_EQ(p.row(25), "ファイルが見つかりません(ERR=53)");
    EXPECT_EQ(p.row(1), "drawing");
    EXPECT_TRUE(p.trace().empty());
}

TEST(Runner, TheProgramActsOnTheLastLineBeforeASnapshotOrTheEnd) {
    // The drawing screen polls the keyboard and the mouse in one pass: a key
    // must take effect before the next snapshot, and the last key of a
    // script before the run ends; a click after a key is not swallowed.
    harness::RunResult r =
        harness::runHeadless("key Enter\nstate one.json\nclick 200 200\nstate two.json\nkey Left\nkey Enter\n");
    ASSERT_EQ(r.status, 0) << r.stderrText;
    EXPECT_EQ(r.stateFile("one.json").number("pointCount"), 1);
    harness::State two = r.stateFile("two.json");
    EXPECT_EQ(two.number("pointCount"), 2);
    EXPECT_EQ(two.array("vertexX").at(2), 120);
    EXPECT_EQ(two.array("vertexY").at(2), 0);
    EXPECT_EQ(r.state.number("pointCount"), 3);
    EXPECT_EQ(r.state.array("vertexX").at(3), 121);

    // A click on a button followed by keys for the line input it opens: the
    // keyboard waits for the click's command, not for another mouse poll.
    harness::RunResult save =
        harness::runHeadless("key Enter\nkey Left\nkey Enter\nclick 400 360\ntype abc\nkey Enter\n");
    ASSERT_EQ(save.status, 0) << save.stderrText;
    EXPECT_EQ(save.state.text("dataName"), "abc");
}
