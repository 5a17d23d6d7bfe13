// Figure files and the DOS view of the host file system.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/globals.h"
#include "files/figure_file.h"
#include "platform/dosfs.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// ---- number text and file format -------------------------------------------

TEST(FigureNumberText, WritesSevenSignificantDigitsInBasicForm) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-0.0f, "0"},
        {1200, "1200"},
        {-35, "-35"},
        {12.5f, "12.5"},
        {0.5f, ".5"},
        {-0.05f, "-.05"},
        {1.0f / 3, ".3333333"},
        {2.0f / 3, ".6666667"},
        {0.0000001f, ".0000001"},
        {0.0000015f, ".0000015"},
        {0.00000015f, "1.5E-07"},
        {0.000000015f, "1.5E-08"},
        {10000001, "1E+07"},
        {10000000, "1E+07"},
        {9999999, "9999999"},
        {1234567, "1234567"},
        {12345678, "1.234568E+07"},
        {-12345678, "-1.234568E+07"},
        {1234567.5f, "1234568"},   // exact half: up
        {1234568.5f, "1234569"},   // exact half: up, not to even
        {9999999.5f, "1E+07"},     // the carry adds a digit
        {100, "100"},
        {1, "1"},
        {-1, "-1"},
        {0.1f, ".1"},
        {320, "320"},
        {-200, "-200"},
        {3.4028235e38f, "3.402823E+38"},
        {1e-45f, "1.401298E-45"},
    };
    for (const Case& c : cases) EXPECT_EQ(figureNumberText(c.value), c.text) << c.value;
}

Profile profileOf(std::initializer_list<std::array<float, 3>> vertices) {
    Profile p;
    for (const auto& v : vertices) {
        int k = static_cast<int>(++p.pointCount);
        p.vertexX[k] = v[0];
        p.vertexY[k] = v[1];
        p.linkFlag[k] = v[2];
    }
    return p;
}

TEST(FigureFileText, IsTheCountThenOneCrLfLinePerVertex) {
    std::string text = figureFileText(profileOf({{100, 50, 1}, {100, -50, 1}, {40, -50, 0}}));
    EXPECT_EQ(text, "3\r\n100,50,1\r\n100,-50,1\r\n40,-50,0\r\n");
    EXPECT_EQ(text.size(), 34u);
    // Link flags are written whatever they hold.
    EXPECT_EQ(figureFileText(profileOf({{.5f, 12.5f, 1}, {-1, 0, 0.25f}})), "2\r\n.5,12.5,1\r\n-1,0,.25\r\n");
}

// ---- reader ------------------------------------------------------------------

TEST(ParseFigureText, ReadsNumbersWhateverTheLinesAre) {
    struct Case {
        const char* text;
        std::vector<float> expected;  // count, then x, y, link per vertex
    } cases[] = {
        {"3\r\n100,50,1\r\n100,-50,1\r\n40,-50,0\r\n", {3, 100, 50, 1, 100, -50, 1, 40, -50, 0}},
        {"3,100,50,1,100,-50,1,40,-50,0", {3, 100, 50, 1, 100, -50, 1, 40, -50, 0}},
        {"2\n1\n2\n3\n4\n5\n6", {2, 1, 2, 3, 4, 5, 6}},
        {"2\r\n\r\n 1 , 2 ,3\r4,5,6,\r\n7,8,9 trailing", {2, 1, 2, 3, 4, 5, 6}},
        {"2\r\n.5,-.05,1.5E-08\r\n1E+07,+3,2.5D1\r\n\x1a", {2, .5f, -.05f, 1.5e-8f, 1e7f, 3, 25}},
        {"2\r\n1e-50,-1e-50,0\r\n1,2,3\r\n", {2, 0, 0, 0, 1, 2, 3}},
        {"2.0\r\n1,2,3\r\n4,5,6\r\n", {2, 1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        Profile p;
        ASSERT_EQ(parseFigureText(c.text, p), 0) << c.text;
        ASSERT_EQ(p.pointCount, c.expected[0]) << c.text;
        for (int k = 1; k <= p.pointCount; ++k) {
            EXPECT_EQ(p.vertexX[k], c.expected[3 * k - 2]) << c.text;
            EXPECT_EQ(p.vertexY[k], c.expected[3 * k - 1]) << c.text;
            EXPECT_EQ(p.linkFlag[k], c.expected[3 * k]) << c.text;
        }
    }
}

TEST(ParseFigureText, SmallCountsReadNoVertex) {
    for (const char* text : {"1\r\n", "0\r\n", "-3\r\n9,9,9\r\n", "1,abc"}) {
        Profile p = profileOf({{7, 8, 1}, {9, 10, 0}});
        ASSERT_EQ(parseFigureText(text, p), 0) << text;
        EXPECT_EQ(p.pointCount, std::stof(text)) << text;
        EXPECT_EQ(p.vertexX[1], 7) << text;  // vertex 1 keeps its place
        EXPECT_EQ(p.vertexY[2], 10) << text;
    }
}

TEST(ParseFigureText, RefusesShortAndMalformedFiles) {
    std::string full500 = "500\r\n";
    for (int k = 0; k < 500; ++k) full500 += "1,2,0\r\n";
    Profile big;
    EXPECT_EQ(parseFigureText(full500, big), 0);
    EXPECT_EQ(big.pointCount, 500);

    struct Case {
        const char* text;
        int error;
    } cases[] = {
        {"", kErrReadPastEnd},
        {"\r\n\r\n", kErrReadPastEnd},
        {"2\r\n1,2,3\r\n4,5\r\n", kErrReadPastEnd},
        {"2\r\n1,2,3\r\n\x1a" "4,5,6\r\n", kErrReadPastEnd},
        {"501\r\n", kErrTooManyPoints},
        {"1E+07\r\n", kErrTooManyPoints},
        {"2.5\r\n1,2,3\r\n4,5,6\r\n", kErrCountNotWhole},
        {"-1.5\r\n", kErrCountNotWhole},
        {"abc\r\n", kErrNotNumber},
        {"2\r\n1,x,3\r\n4,5,6\r\n", kErrNotNumber},
        {"2\r\n1,,3\r\n4,5,6\r\n", kErrNotNumber},
        {"2\r\n1,2 3,4\r\n5,6,7\r\n", kErrNotNumber},
        {"2\r\n1,2,3\r\n4,1E+39,6\r\n", kErrNotNumber},
        {"2\r\n1,nan,3\r\n4,5,6\r\n", kErrNotNumber},
        {"2\r\n1,.,3\r\n4,5,6\r\n", kErrNotNumber},
        {"2\r\n1,1E,3\r\n4,5,6\r\n", kErrNotNumber},
    };
    for (const Case& c : cases) {
        Profile p;
        EXPECT_EQ(parseFigureText(c.text, p), c.error) << c.text;
    }
}

// Everything the program can hold saves and loads back unchanged: whole
// numbers of the sheet (and far beyond), and every value a file can bring in,
// i.e. decimals of up to 7 significant digits.
TEST(FigureFileRoundTrip, KeepsEveryValueTheProgramCanHold) {
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> whole(-9999999, 9999999);
    std::uniform_int_distribution<int> mantissa(-9999999, 9999999);
    std::uniform_int_distribution<int> scale(-51, 31);
    for (int round = 0; round < 400; ++round) {
        Profile p;
        p.pointCount = 500;
        for (int k = 1; k <= 500; ++k) {
            float* slots[] = {&p.vertexX[k], &p.vertexY[k], &p.linkFlag[k]};
            for (float* slot : slots) {
                if (round % 2 == 0) {
                    *slot = static_cast<float>(whole(random) % (round < 100 ? 400 : 10000000));
                } else {
                    std::string text = std::to_string(mantissa(random)) + "E" + std::to_string(scale(random));
                    Profile one;
                    ASSERT_EQ(parseFigureText("2," + text + ",0,0,0,0,0", one), 0) << text;
                    *slot = one.vertexX[1];
                }
            }
        }
        Profile back;
        ASSERT_EQ(parseFigureText(figureFileText(p), back), 0);
        ASSERT_EQ(back.pointCount, 500);
        for (int k = 1; k <= 500; ++k) {
            ASSERT_EQ(back.vertexX[k], p.vertexX[k]) << figureNumberText(p.vertexX[k]);
            ASSERT_EQ(back.vertexY[k], p.vertexY[k]) << figureNumberText(p.vertexY[k]);
            ASSERT_EQ(back.linkFlag[k], p.linkFlag[k]) << figureNumberText(p.linkFlag[k]);
        }
    }
}

// ---- DOS view ----------------------------------------------------------------

// A temporary directory tree served as drive T:.
class DosView : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/rkXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        setenv("ROKURO_DRIVE_T", root_.c_str(), 1);
        resetDosView();
        ASSERT_EQ(changeDrive('t'), 0);
    }
    void TearDown() override {
        unsetenv("ROKURO_DRIVE_T");
        resetDosView();
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root_);
    }
    void file(const std::string& relative, const std::string& contents = "") {
        fs::create_directories(fs::path(root_ / relative).parent_path());
        std::ofstream(root_ / relative, std::ios::binary) << contents;
    }
    void dir(const std::string& relative) { fs::create_directories(root_ / relative); }
    std::string contentsOf(const std::string& relative) {
        std::ifstream in(root_ / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> hostNames(const std::string& relative = "") {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(root_ / relative)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The entry lines of the listing (those not starting with a blank).
    std::vector<std::string> entryLines() {
        std::vector<std::string> lines, entries;
        EXPECT_EQ(listCurrentDirectory(lines), 0);
        for (const std::string& l : lines)
            if (!l.empty() && l[0] != ' ') entries.push_back(utf8(l.substr(0, 12)) + (l.find("<DIR>") != std::string::npos ? " <DIR>" : ""));
        return entries;
    }
    fs::path root_;
};

TEST_F(DosView, ListsEntriesAsDirLinesInNameOrder) {
    file("b.qzt", "x");
    file("A.QZT");
    file(".hidden.qzt");
    file("notes.txt");
    dir("sub");
    dir("sub.dir");
    std::vector<std::string> lines;
    ASSERT_EQ(listCurrentDirectory(lines), 0);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0][0], ' ');
    EXPECT_EQ(utf8(lines[1]), " ディレクトリは T:\\");
    EXPECT_EQ(entryLines(), (std::vector<std::string>{"A        QZT", "B        QZT", "NOTES    TXT",
                                                       "SUB          <DIR>", "SUB      DIR <DIR>"}));
    EXPECT_EQ(utf8(lines.back()).find(' '), 0u);

    ASSERT_EQ(changeDirectory("sub"), 0);
    EXPECT_EQ(entryLines(), (std::vector<std::string>{".            <DIR>", "..           <DIR>"}));
    ASSERT_EQ(listCurrentDirectory(lines), 0);
    EXPECT_EQ(utf8(lines[1]), " ディレクトリは T:\\SUB");
    EXPECT_EQ(currentDirectoryForState(), "T:\\SUB");
}

TEST_F(DosView, GivesUniqueAliasesToNamesThatDoNotFit) {
    file("longfigurename.qzt");
    file("longfigure2.qzt");
    file("abc.qzt");
    file("ABC.QZT");
    file("my fig.qzt");
    file("a.b.qzt");
    file("caf\xc3\xa9.qzt");                        // é: CP932 has none
    file("\xe5\x9b\x9e\xe8\xbb\xa2\xe4\xbd\x93.qzt");  // 回転体: fits in 6 bytes
    file("LONGFI~1.QZT");                            // a real name wins over an alias
    dir("a long directory.d");
    file(".profile");
    std::vector<std::pair<std::string, std::string>> expected = {
        {".profile", "PROFIL~1"},
        {"ABC.QZT", "ABC.QZT"},
        {"LONGFI~1.QZT", "LONGFI~1.QZT"},
        {"a long directory.d", "ALONGD~1"},
        {"a.b.qzt", "AB~1.QZT"},
        {"abc.qzt", "ABC~1.QZT"},
        {"caf\xc3\xa9.qzt", "CAF_~1.QZT"},
        {"longfigure2.qzt", "LONGFI~2.QZT"},
        {"longfigurename.qzt", "LONGFI~3.QZT"},
        {"my fig.qzt", "MYFIG~1.QZT"},
        {"\xe5\x9b\x9e\xe8\xbb\xa2\xe4\xbd\x93.qzt", sjis("回転体.QZT")},
    };
    EXPECT_EQ(dosNamesOf(root_), expected);

    // Every alias opens its file.
    file("longfigurename.qzt", "long");
    std::string text;
    ASSERT_EQ(readDosFile("longfi~3.qzt", text, 100), 0);
    EXPECT_EQ(text, "long");
    ASSERT_EQ(readDosFile(sjis("回転体.qzt"), text, 100), 0);
    EXPECT_EQ(changeDirectory("ALONGD~1"), 0);
    EXPECT_EQ(currentDirectoryForState(), "T:\\ALONGD~1");
}

TEST_F(DosView, MatchesNamesWithoutRegardToCase) {
    file("Fig.QzT", "old");
    std::string text;
    ASSERT_EQ(readDosFile("FIG.qzt", text, 100), 0);
    EXPECT_EQ(text, "old");
    ASSERT_EQ(replaceDosFile("fig.qzt", "new"), 0);
    EXPECT_EQ(hostNames(), std::vector<std::string>{"Fig.QzT"});
    EXPECT_EQ(contentsOf("Fig.QzT"), "new");
    // A new file keeps the name as it was given.
    ASSERT_EQ(replaceDosFile("abc.qzt", "3"), 0);
    EXPECT_EQ(hostNames(), (std::vector<std::string>{"Fig.QzT", "abc.qzt"}));
}

TEST_F(DosView, ResolvesDrivesAndPathsWithinTheDriveRoot) {
    file("sub/deep/fig.qzt", "deep");
    file("top.qzt", "top");
    std::string text;
    struct Case {
        const char* path;
        int error;
        const char* contents;
    } reads[] = {
        {"SUB\\DEEP\\FIG.QZT", 0, "deep"},
        {"T:SUB\\DEEP\\FIG.QZT", 0, "deep"},
        {"\\SUB\\.\\DEEP\\FIG.QZT", 0, "deep"},
        {"SUB\\..\\TOP.QZT", 0, "top"},
        {"T:\\TOP.QZT", 0, "top"},
        {"..\\TOP.QZT", kErrPathNotFound, ""},
        {"SUB\\..\\..\\TOP.QZT", kErrPathNotFound, ""},
        {"NONE\\TOP.QZT", kErrPathNotFound, ""},
        {"TOP.QZT\\X.QZT", kErrPathNotFound, ""},
        {"MISSING.QZT", kErrFileNotFound, ""},
        {"SUB", kErrFileNotFound, ""},
        {"SUB/DEEP/FIG.QZT", kErrBadFileName, ""},
        {"../etc/passwd", kErrBadFileName, ""},
        {"A.B.QZT", kErrBadFileName, ""},
        {"A B.QZT", kErrBadFileName, ""},
        {"ABCDEFGHI.QZT", kErrBadFileName, ""},
        {".QZT", kErrBadFileName, ""},
        {"1:TOP.QZT", kErrBadFileName, ""},
        {"Q:TOP.QZT", kErrDiskNotReady, ""},
    };
    for (const Case& c : reads) {
        EXPECT_EQ(readDosFile(c.path, text, 100), c.error) << c.path;
        if (c.error == 0) {
            EXPECT_EQ(text, c.contents) << c.path;
        }
    }
    EXPECT_EQ(replaceDosFile("SUB\\NEW.QZT", "n"), 0);
    EXPECT_EQ(contentsOf("sub/NEW.QZT"), "n");
    EXPECT_EQ(replaceDosFile("SUB", "n"), kErrBadFileName);
    EXPECT_EQ(replaceDosFile("A/B.QZT", "n"), kErrBadFileName);
    EXPECT_EQ(hostNames(), (std::vector<std::string>{"sub", "top.qzt"}));

    EXPECT_EQ(changeDirectory(".."), kErrPathNotFound);
    EXPECT_EQ(changeDirectory("NONE"), kErrPathNotFound);
    EXPECT_EQ(changeDirectory("TOP.QZT"), kErrPathNotFound);
    EXPECT_EQ(currentDirectoryForState(), "T:\\");
    ASSERT_EQ(changeDirectory("sub\\deep"), 0);
    EXPECT_EQ(currentDirectoryForState(), "T:\\SUB\\DEEP");
    ASSERT_EQ(changeDirectory(".."), 0);
    EXPECT_EQ(currentDirectoryForState(), "T:\\SUB");
    ASSERT_EQ(changeDirectory("\\"), 0);
    EXPECT_EQ(currentDirectoryForState(), "T:\\");
}

TEST_F(DosView, KeepsEachDrivesCurrentDirectory) {
    dir("sub");
    ASSERT_EQ(changeDirectory("SUB"), 0);
    EXPECT_EQ(changeDrive('Q'), kErrDiskNotReady);
    EXPECT_EQ(currentDrive(), 'T');
    ASSERT_EQ(changeDrive('C'), 0);
    EXPECT_EQ(currentDirectoryForState().substr(0, 3), "C:\\");
    ASSERT_EQ(changeDrive('T'), 0);
    EXPECT_EQ(currentDirectoryForState(), "T:\\SUB");
}

TEST_F(DosView, DriveCStartsInTheHostWorkingDirectory) {
    dir("sub/work");
    fs::path before = fs::current_path();
    fs::current_path(root_ / "sub/work");
    resetDosView();
    std::string state = currentDirectoryForState();
    fs::current_path(before);
    EXPECT_EQ(state, "C:\\TMP\\" + upper(root_.filename()) + "\\SUB\\WORK");
}

TEST_F(DosView, SplitsPathsOnlyBetweenCharacters) {
    // 表 is 0x95 0x5C in CP932: its second byte is a backslash.
    dir("\xe8\xa1\xa8");
    file("\xe8\xa1\xa8/fig.qzt", "x");
    std::string text;
    EXPECT_EQ(readDosFile(sjis("表\\fig.qzt"), text, 10), 0);
    ASSERT_EQ(changeDirectory(sjis("表")), 0);
    EXPECT_EQ(currentDirectoryForState(), sjis("T:\\表"));
    EXPECT_EQ(cutToBytes(sjis("ABCDEFG表"), 8), "ABCDEFG");
    EXPECT_EQ(cutToBytes(sjis("ABCDEF表"), 8), sjis("ABCDEF表"));
}

TEST_F(DosView, ReplacingNeverLeavesAHalfWrittenFile) {
    file("fig.qzt", "old");
    fs::permissions(root_ / "fig.qzt", fs::perms(0640));
    ASSERT_EQ(replaceDosFile("FIG.QZT", "new"), 0);
    EXPECT_EQ(contentsOf("fig.qzt"), "new");
    EXPECT_EQ(fs::status(root_ / "fig.qzt").permissions(), fs::perms(0640));
    EXPECT_EQ(hostNames(), std::vector<std::string>{"fig.qzt"});  // no temporary file left

    // An unwritable directory: the old file stays as it was.
    fs::permissions(root_, fs::perms(0555));
    bool immutable = false;
    if (access(root_.c_str(), W_OK) == 0) {  // root ignores modes; make it immutable
        int fd = open(root_.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        immutable = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                    (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
        if (fd >= 0) close(fd);
        if (!immutable) GTEST_SKIP() << "cannot make a directory unwritable here";
    }
    EXPECT_EQ(replaceDosFile("FIG.QZT", "newer"), kErrWriteProtected);
    EXPECT_EQ(replaceDosFile("OTHER.QZT", "x"), kErrWriteProtected);
    if (immutable) {
        int fd = open(root_.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        ioctl(fd, FS_IOC_GETFLAGS, &flags);
        flags &= ~FS_IMMUTABLE_FL;
        ioctl(fd, FS_IOC_SETFLAGS, &flags);
        close(fd);
    }
    EXPECT_EQ(contentsOf("fig.qzt"), "new");
    EXPECT_EQ(hostNames(), std::vector<std::string>{"fig.qzt"});
}

TEST_F(DosView, ReadsOnlyPlainFiles) {
    dir("dir.qzt");
    ASSERT_EQ(mkfifo((root_ / "pipe.qzt").c_str(), 0600), 0);
    std::string text;
    EXPECT_EQ(readDosFile("DIR.QZT", text, 10), kErrFileNotFound);
    EXPECT_EQ(readDosFile("PIPE.QZT", text, 10), kErrFileNotFound);
    file("big.qzt", std::string(100, 'x'));
    ASSERT_EQ(readDosFile("BIG.QZT", text, 10), 0);
    EXPECT_EQ(text.size(), 10u);
}

}  // namespace
