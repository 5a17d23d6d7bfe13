// Figure files and the DOS view of the host file system.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/browser.h"
#include "files/figure_file.h"
#include "files/figure_io.h"
#include "files/save_dialog.h"
#include "platform/display/screen_model.h"
#include "platform/dos/dir_listing.h"
#include "platform/dos/dosfs.h"
#include "platform/services/platform.h"
#include "screen/mouse.h"
#include "state/globals.h"
#include "tests/anim_session.h"
#include "tests/harness.h"

namespace fs = std::filesystem;

namespace {

std::string upper(std::string s) {
    // toupper is undefined for negative values, which a plain char holding a non-ASCII byte can
    // have, hence the cast.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// ---- number text and file format -------------------------------------------

TEST(FigureNumberText, WritesSevenSignificantDigitsInBasicForm) {
    // Plain notation is used while seven digits are enough, without a zero before the point. So
    // .0000015, with seven decimals, stays plain, while .00000015 would need eight and becomes
    // 1.5E-07; likewise 9999999 stays and 10000000 becomes 1E+07. Negative zero loses its sign.
    // The largest float is written as 3.402823E+38, slightly below its real value, so reading it
    // back does not overflow.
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
        {1234567.5f, "1234568"},  // exact half: up
        {1234568.5f, "1234569"},  // exact half: up, not to even
        {9999999.5f, "1E+07"},    // the carry adds a digit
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

TEST(FigureFileText, IsTheCountThenOneCrLfLinePerVertex) {
    std::string text = figureFileText(profileOf({{100, 50, 1}, {100, -50, 1}, {40, -50, 0}}));
    EXPECT_EQ(text, "3\r\n100,50,1\r\n100,-50,1\r\n40,-50,0\r\n");
    // 3 + 10 + 11 + 10 bytes: each line end counts as two, and no end-of-file mark follows.
    EXPECT_EQ(text.size(), 34u);
    // Link flags are written whatever they hold.
    EXPECT_EQ(figureFileText(profileOf({{.5f, 12.5f, 1}, {-1, 0, 0.25f}})), "2\r\n.5,12.5,1\r\n-1,0,.25\r\n");
}

// ---- reader ------------------------------------------------------------------

TEST(ParseFigureText, ReadsNumbersWhateverTheLinesAre) {
    // Commas, CR, LF and blank lines all separate values, and whatever follows the last value
    // needed is ignored. D works as an exponent letter, so 2.5D1 is 25. A value too small for a
    // float, such as 1e-50, reads as zero and is no error.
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
        ASSERT_EQ(parseFigureText(c.text, p), FileError::None) << c.text;
        ASSERT_EQ(p.pointCount, c.expected[0]) << c.text;
        for (int k = 1; k <= p.pointCount; ++k) {
            // Entry 0 is the count, so vertex k starts at 3k - 2: vertex 1 uses entries 1 to 3,
            // vertex 2 entries 4 to 6.
            EXPECT_EQ(p.vertexX[k], c.expected[3 * k - 2]) << c.text;
            EXPECT_EQ(p.vertexY[k], c.expected[3 * k - 1]) << c.text;
            EXPECT_EQ(p.linkFlag[k], c.expected[3 * k]) << c.text;
        }
    }
}

TEST(ParseFigureText, SmallCountsReadNoVertex) {
    // Below a count of 2 parsing stops after the count, so the abc in the last text is not looked
    // at.
    for (const char* text : {"1\r\n", "0\r\n", "-3\r\n9,9,9\r\n", "1,abc"}) {
        // Starts from a filled profile to show that the old vertices stay in the arrays.
        Profile p = profileOf({{7, 8, 1}, {9, 10, 0}});
        ASSERT_EQ(parseFigureText(text, p), FileError::None) << text;
        // stof also stops at the first character that is no number. The parser hands on -3 as it
        // is; turning it into an empty profile happens later, in the program.
        EXPECT_EQ(p.pointCount, std::stof(text)) << text;
        EXPECT_EQ(p.vertexX[1], 7) << text;  // vertex 1 keeps its place
        EXPECT_EQ(p.vertexY[2], 10) << text;
    }
}

TEST(ParseFigureText, RefusesShortAndMalformedFiles) {
    // Exactly 500 vertices is the largest file that loads.
    std::string full500 = "500\r\n";
    for (int k = 0; k < 500; ++k) full500 += "1,2,0\r\n";
    Profile big;
    EXPECT_EQ(parseFigureText(full500, big), FileError::None);
    EXPECT_EQ(big.pointCount, 500);

    // The count is judged before any vertex is read: 501 alone gives TooManyPoints, not
    // ReadPastEnd. A 0x1A byte ends the file even with numbers behind it; its literal is split
    // because the hex escape would otherwise swallow the 4 that follows. An empty field, or two
    // numbers parted by a blank in one field, is no number, unlike blank lines between values.
    struct Case {
        const char* text;
        FileError error;
    } cases[] = {
        {"", FileError::ReadPastEnd},
        {"\r\n\r\n", FileError::ReadPastEnd},
        {"2\r\n1,2,3\r\n4,5\r\n", FileError::ReadPastEnd},
        {"2\r\n1,2,3\r\n\x1a"
         "4,5,6\r\n",
         FileError::ReadPastEnd},
        {"501\r\n", FileError::TooManyPoints},
        {"1E+07\r\n", FileError::TooManyPoints},
        {"2.5\r\n1,2,3\r\n4,5,6\r\n", FileError::CountNotWhole},
        {"-1.5\r\n", FileError::CountNotWhole},
        {"abc\r\n", FileError::NotNumber},
        {"2\r\n1,x,3\r\n4,5,6\r\n", FileError::NotNumber},
        {"2\r\n1,,3\r\n4,5,6\r\n", FileError::NotNumber},
        {"2\r\n1,2 3,4\r\n5,6,7\r\n", FileError::NotNumber},
        {"2\r\n1,2,3\r\n4,1E+39,6\r\n", FileError::NumberTooLarge},
        {"2\r\n1,2,3\r\n4,-9D+38,6\r\n", FileError::NumberTooLarge},
        {"2\r\n1,nan,3\r\n4,5,6\r\n", FileError::NotNumber},
        {"2\r\n1,.,3\r\n4,5,6\r\n", FileError::NotNumber},
        {"2\r\n1,1E,3\r\n4,5,6\r\n", FileError::NotNumber},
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
    // A fixed seed, so a failure comes back with the same values on the next run.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> whole(-9999999, 9999999);
    std::uniform_int_distribution<int> mantissa(-9999999, 9999999);
    // With up to seven digits in front, these exponents span the float range: 9999999E31 is about
    // 1e38, still below the limit, while 1E-51 underflows to zero.
    std::uniform_int_distribution<int> scale(-51, 31);
    for (int round = 0; round < 400; ++round) {
        Profile p;
        p.pointCount = 500;
        for (int k = 1; k <= 500; ++k) {
            float* slots[] = {&p.vertexX[k], &p.vertexY[k], &p.linkFlag[k]};
            for (float* slot : slots) {
                // Even rounds take whole numbers, the early ones cut to -399..399, about the size
                // of the sheet; odd rounds take decimals.
                if (round % 2 == 0) {
                    *slot = static_cast<float>(whole(random) % (round < 100 ? 400 : 10000000));
                } else {
                    std::string text = std::to_string(mantissa(random)) + "E" + std::to_string(scale(random));
                    Profile one;
                    // The parser itself makes the float, so the value is one that a file can
                    // really bring in. The count is 2 because a count of 1 would read no vertex,
                    // and two vertices need six numbers: the value and five zeros.
                    ASSERT_EQ(parseFigureText("2," + text + ",0,0,0,0,0", one), FileError::None) << text;
                    *slot = one.vertexX[1];
                }
            }
        }
        Profile back;
        // Seven digits do not identify every float, but they do for these. Each value came from a
        // text of at most seven digits, and the text written is at least as close to the float as
        // that one was, so it reads back as the same float.
        ASSERT_EQ(parseFigureText(figureFileText(p), back), FileError::None);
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
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/rkXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        setenv("ROKURO_DRIVE_T", root_.c_str(), 1);
        resetDosView();
        // The drive letter is given in lower case here and in upper case elsewhere; both name the
        // same drive.
        ASSERT_EQ(changeDrive('t'), FileError::None);
    }
    void TearDown() override {
        unsetenv("ROKURO_DRIVE_T");
        resetDosView();
        // Has to come before the removal, since nothing can be deleted from a directory that is
        // still unwritable. This also covers tests that stopped half-way.
        makeWritable();
        fs::remove_all(root_);
    }
    // Makes the drive's root unwritable: by its mode, or for root (who
    // ignores modes) with the immutable attribute. False when neither works.
    bool makeUnwritable() {
        fs::permissions(root_, fs::perms(0555));
        // Asks what the user running the tests may really do, rather than trusting that the mode
        // change was enough.
        if (access(root_.c_str(), W_OK) != 0) return true;
        immutable_ = setImmutable(true);
        return immutable_;
    }
    void makeWritable() {
        // The attribute goes first: an immutable directory refuses a change of mode. Calling this
        // twice does no harm, and TearDown does so after tests that already called it.
        if (immutable_) setImmutable(false);
        immutable_ = false;
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
    }
    bool setImmutable(bool on) {
        int fd = open(root_.c_str(), O_RDONLY | O_DIRECTORY);
        // Reads the present flags and changes one bit, so other attributes of the directory
        // survive. Setting the bit needs a privilege and a file system that supports it; without
        // either the answer is false.
        int flags = 0;
        bool ok = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0) close(fd);
        return ok;
    }
    void file(const std::string& relative, const std::string& contents = "") {
        fs::create_directories(fs::path(root_ / relative).parent_path());
        // The temporary stream is closed at the end of the statement, so the contents are in the
        // file when this returns. An existing file is overwritten.
        std::ofstream(root_ / relative, std::ios::binary) << contents;
    }
    void dir(const std::string& relative) { fs::create_directories(root_ / relative); }
    std::string contentsOf(const std::string& relative) {
        // A missing file reads as an empty string. A test that must tell missing from empty has to
        // look at hostNames or fs::exists as well.
        std::ifstream in(root_ / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> hostNames(const std::string& relative = "") {
        std::vector<std::string> names;
        // The iterator gives entries in no fixed order, hence the sort. Dot files are included, so
        // temporary files left behind would show up too.
        for (const auto& e : fs::directory_iterator(root_ / relative)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The entry lines of the listing (those not starting with a blank).
    std::vector<std::string> entryLines() {
        std::vector<std::string> lines, entries;
        EXPECT_EQ(listCurrentDirectory(lines), FileError::None);
        // Header and summary lines start with a blank. Of an entry, the first 12 columns are kept:
        // eight for the name, a blank and three for the extension; of the rest just the <DIR> mark
        // is noted.
        for (const std::string& l : lines)
            if (!l.empty() && l[0] != ' ')
                entries.push_back(utf8(l.substr(0, 12)) + (l.find("<DIR>") != std::string::npos ? " <DIR>" : ""));
        return entries;
    }
    fs::path root_;
    // True while the attribute is set, so makeWritable knows whether it has to be taken off.
    bool immutable_ = false;
};

TEST_F(DosView, ListsEntriesAsDirLinesInNameOrder) {
    file("b.qzt", "x");
    file("A.QZT");
    // Must not appear in the listing below.
    file(".hidden.qzt");
    file("notes.txt");
    dir("sub");
    dir("sub.dir");
    std::vector<std::string> lines;
    ASSERT_EQ(listCurrentDirectory(lines), FileError::None);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0][0], ' ');
    EXPECT_EQ(utf8(lines[1]), " ディレクトリは T:\\");
    EXPECT_EQ(entryLines(), (std::vector<std::string>{"A        QZT", "B        QZT", "NOTES    TXT",
                                                      "SUB          <DIR>", "SUB      DIR <DIR>"}));
    EXPECT_EQ(utf8(lines.back()).find(' '), 0u);

    ASSERT_EQ(changeDirectory("sub"), FileError::None);
    // The root's listing has no dot entries, but a sub-directory's has both.
    EXPECT_EQ(entryLines(), (std::vector<std::string>{".            <DIR>", "..           <DIR>"}));
    ASSERT_EQ(listCurrentDirectory(lines), FileError::None);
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
    file("caf\xc3\xa9.qzt");                           // é: CP932 has none
    file("\xe5\x9b\x9e\xe8\xbb\xa2\xe4\xbd\x93.qzt");  // 回転体: fits in 6 bytes
    file("LONGFI~1.QZT");                              // a real name wins over an alias
    dir("a long directory.d");
    // Sorted by the bytes of the host name, which puts capitals before small letters and is also
    // the order in which numbers are given. An alias takes up to six characters, then ~ and a
    // number; blanks and extra dots drop out, and é becomes _. LONGFI~1 is taken by a real file,
    // so longfigure2 gets ~2 and longfigurename ~3. abc.qzt differs from ABC.QZT by case alone and
    // so needs an alias too.
    std::vector<std::pair<std::string, std::string>> expected = {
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
    ASSERT_EQ(readDosFile("longfi~3.qzt", text, 100), FileError::None);
    EXPECT_EQ(text, "long");
    ASSERT_EQ(readDosFile(sjis("回転体.qzt"), text, 100), FileError::None);
    EXPECT_EQ(changeDirectory("ALONGD~1"), FileError::None);
    EXPECT_EQ(currentDirectoryForState(), "T:\\ALONGD~1");
}

TEST_F(DosView, MatchesNamesWithoutRegardToCase) {
    file("Fig.QzT", "old");
    std::string text;
    ASSERT_EQ(readDosFile("FIG.qzt", text, 100), FileError::None);
    EXPECT_EQ(text, "old");
    // Replacing goes to the file that matches, and its spelling on the host stays Fig.QzT.
    ASSERT_EQ(replaceDosFile("fig.qzt", "new"), FileError::None);
    EXPECT_EQ(hostNames(), std::vector<std::string>{"Fig.QzT"});
    EXPECT_EQ(contentsOf("Fig.QzT"), "new");
    // A new file keeps the name as it was given.
    ASSERT_EQ(replaceDosFile("abc.qzt", "3"), FileError::None);
    EXPECT_EQ(hostNames(), (std::vector<std::string>{"Fig.QzT", "abc.qzt"}));
}

TEST_F(DosView, ResolvesDrivesAndPathsWithinTheDriveRoot) {
    file("sub/deep/fig.qzt", "deep");
    file("top.qzt", "top");
    std::string text;
    // Stepping above the drive's root is an error; it does not stop quietly at the root. A slash
    // is not a separator but a bad character, which also refuses ../etc/passwd. A file used as a
    // directory gives PathNotFound, a directory used as a file FileNotFound. 1: is no drive letter
    // and so a bad name, while Q: is a proper letter without a drive behind it.
    struct Case {
        const char* path;
        FileError error;
        const char* contents;
    } reads[] = {
        {"SUB\\DEEP\\FIG.QZT", FileError::None, "deep"},
        {"T:SUB\\DEEP\\FIG.QZT", FileError::None, "deep"},
        {"\\SUB\\.\\DEEP\\FIG.QZT", FileError::None, "deep"},
        {"SUB\\..\\TOP.QZT", FileError::None, "top"},
        {"T:\\TOP.QZT", FileError::None, "top"},
        {"..\\TOP.QZT", FileError::PathNotFound, ""},
        {"SUB\\..\\..\\TOP.QZT", FileError::PathNotFound, ""},
        {"NONE\\TOP.QZT", FileError::PathNotFound, ""},
        {"TOP.QZT\\X.QZT", FileError::PathNotFound, ""},
        {"MISSING.QZT", FileError::FileNotFound, ""},
        {"SUB", FileError::FileNotFound, ""},
        {"SUB/DEEP/FIG.QZT", FileError::BadFileName, ""},
        {"../etc/passwd", FileError::BadFileName, ""},
        {"A.B.QZT", FileError::BadFileName, ""},
        {"A B.QZT", FileError::BadFileName, ""},
        {"ABCDEFGHI.QZT", FileError::BadFileName, ""},
        {".QZT", FileError::BadFileName, ""},
        {"1:TOP.QZT", FileError::BadFileName, ""},
        {"Q:TOP.QZT", FileError::DiskNotReady, ""},
    };
    for (const Case& c : reads) {
        EXPECT_EQ(readDosFile(c.path, text, 100), c.error) << c.path;
        if (c.error == FileError::None) {
            EXPECT_EQ(text, c.contents) << c.path;
        }
    }
    EXPECT_EQ(replaceDosFile("SUB\\NEW.QZT", "n"), FileError::None);
    EXPECT_EQ(contentsOf("sub/NEW.QZT"), "n");
    // Writing to a directory's name gives BadFileName, where reading it gave FileNotFound.
    EXPECT_EQ(replaceDosFile("SUB", "n"), FileError::BadFileName);
    EXPECT_EQ(replaceDosFile("A/B.QZT", "n"), FileError::BadFileName);
    EXPECT_EQ(hostNames(), (std::vector<std::string>{"sub", "top.qzt"}));

    // None of the three refused changes may move the current directory, which the check of the
    // state then confirms.
    EXPECT_EQ(changeDirectory(".."), FileError::PathNotFound);
    EXPECT_EQ(changeDirectory("NONE"), FileError::PathNotFound);
    EXPECT_EQ(changeDirectory("TOP.QZT"), FileError::PathNotFound);
    EXPECT_EQ(currentDirectoryForState(), "T:\\");
    ASSERT_EQ(changeDirectory("sub\\deep"), FileError::None);
    EXPECT_EQ(currentDirectoryForState(), "T:\\SUB\\DEEP");
    ASSERT_EQ(changeDirectory(".."), FileError::None);
    EXPECT_EQ(currentDirectoryForState(), "T:\\SUB");
    ASSERT_EQ(changeDirectory("\\"), FileError::None);
    EXPECT_EQ(currentDirectoryForState(), "T:\\");
}

TEST_F(DosView, KeepsEachDrivesCurrentDirectory) {
    dir("sub");
    ASSERT_EQ(changeDirectory("SUB"), FileError::None);
    // A refused change of drive leaves T: current.
    EXPECT_EQ(changeDrive('Q'), FileError::DiskNotReady);
    EXPECT_EQ(currentDrive(), 'T');
    ASSERT_EQ(changeDrive('C'), FileError::None);
    // Where C: stands depends on the directory the tests run in, so only the drive part is
    // compared.
    EXPECT_EQ(currentDirectoryForState().substr(0, 3), "C:\\");
    ASSERT_EQ(changeDrive('T'), FileError::None);
    EXPECT_EQ(currentDirectoryForState(), "T:\\SUB");
}

TEST_F(DosView, DriveCStartsInTheHostWorkingDirectory) {
    dir("sub/work");
    fs::path before = fs::current_path();
    fs::current_path(root_ / "sub/work");
    resetDosView();
    // Read before the working directory is put back, so that the start directory can only be
    // sub/work.
    std::string state = currentDirectoryForState();
    fs::current_path(before);
    // The temporary directory's name has eight characters, so it fits a DOS name once in capitals.
    // A longer pattern in SetUp would turn up here as an alias.
    EXPECT_EQ(state, "C:\\TMP\\" + upper(root_.filename()) + "\\SUB\\WORK");
}

TEST_F(DosView, SplitsPathsOnlyBetweenCharacters) {
    // 表 is 0x95 0x5C in CP932: its second byte is a backslash.
    dir("\xe8\xa1\xa8");
    file("\xe8\xa1\xa8/fig.qzt", "x");
    std::string text;
    // The bytes are 95 5C 5C: the first 5C belongs to the character, and only the second one
    // separates.
    EXPECT_EQ(readDosFile(sjis("表\\fig.qzt"), text, 10), FileError::None);
    ASSERT_EQ(changeDirectory(sjis("表")), FileError::None);
    EXPECT_EQ(currentDirectoryForState(), sjis("T:\\表"));
    // Seven letters and a two-byte character make nine bytes. Cutting at eight would split the
    // character, so it goes as a whole; with six letters it just fits.
    EXPECT_EQ(cutToBytes(sjis("ABCDEFG表"), 8), "ABCDEFG");
    EXPECT_EQ(cutToBytes(sjis("ABCDEF表"), 8), sjis("ABCDEF表"));
}

TEST_F(DosView, ReplacingNeverLeavesAHalfWrittenFile) {
    file("fig.qzt", "old");
    // A mode that a new file would not normally get, to show that the replacement takes it over
    // from the old file.
    fs::permissions(root_ / "fig.qzt", fs::perms(0640));
    ASSERT_EQ(replaceDosFile("FIG.QZT", "new"), FileError::None);
    EXPECT_EQ(contentsOf("fig.qzt"), "new");
    EXPECT_EQ(fs::status(root_ / "fig.qzt").permissions(), fs::perms(0640));
    EXPECT_EQ(hostNames(), std::vector<std::string>{"fig.qzt"});  // no temporary file left

    // An unwritable directory: the old file stays as it was (a save makes a
    // new file, which the folder does not take).
    if (!makeUnwritable()) GTEST_SKIP() << "cannot make a directory unwritable here";
    // Two different errors for the same folder: FolderReadOnly when the file already exists,
    // WriteProtected when it would be a new one.
    EXPECT_EQ(replaceDosFile("FIG.QZT", "newer"), FileError::FolderReadOnly);
    EXPECT_EQ(replaceDosFile("OTHER.QZT", "x"), FileError::WriteProtected);
    makeWritable();
    EXPECT_EQ(contentsOf("fig.qzt"), "new");
    EXPECT_EQ(hostNames(), std::vector<std::string>{"fig.qzt"});
}

TEST_F(DosView, AFullDiskLeavesThePreviousFile) {
    file("fig.qzt", "old");
    // A file size limit stands in for the full disk: writes past it fail
    // with EFBIG, as they do with ENOSPC on a full one.
    pid_t child = fork();
    if (child == 0) {
        // By default this signal kills the process; ignored, the write returns an error that
        // replaceDosFile can report.
        signal(SIGXFSZ, SIG_IGN);
        // Eight bytes against the hundred to be written, so the write fails part of the way.
        rlimit limit{8, 8};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(99);
        // _exit leaves without the clean-up inherited from the test program. The error code
        // travels as the exit status, and 99 stands for a failed set-up.
        _exit(static_cast<int>(replaceDosFile("FIG.QZT", std::string(100, '1'))));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(FileError::DiskFull));
    EXPECT_EQ(contentsOf("fig.qzt"), "old");
    EXPECT_EQ(hostNames(), std::vector<std::string>{"fig.qzt"});  // the partial temporary file is gone
    EXPECT_EQ(utf8(errorMessage(FileError::DiskFull)), "ディスクに書き込むスペースがありません(ERR=61)");
}

// The exit status of f run in a child process without privileges (as
// "nobody" when the tests run as root, whom file modes do not bind).
int withoutPrivileges(const std::function<int()>& f) {
    pid_t child = fork();
    if (child == 0) {
        if (getuid() == 0 && setuid(65534) != 0) _exit(99);
        // Whatever f changes in memory, such as the current directory, is lost with the child;
        // only the exit status and changes on disk reach the caller.
        _exit(f());
    }
    int status = 0;
    // -1 means that the child did not end normally, which no exit status can be mistaken for.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_F(DosView, LeavesAReadOnlyFileAlone) {
    file("fig.qzt", "old");
    // Opens the folder to everybody: mkdtemp makes it private to its owner, and the other user
    // would then fail on the folder instead of on the file.
    fs::permissions(root_, fs::perms::all);
    // No write bit at all is the DOS read-only attribute, for every user
    // (root included, whom the mode alone would not stop); a write bit for
    // the owner only still keeps another user out.
    for (auto mode : {fs::perms(0444), fs::perms(0000), fs::perms(0644)}) {
        if (mode == fs::perms(0644) && getuid() != 0) break;  // the child would be the owner
        fs::permissions(root_ / "fig.qzt", mode);
        // With 0644 the parent is root and could write, so that mode is tried only in the child.
        if (mode != fs::perms(0644)) {
            EXPECT_EQ(replaceDosFile("FIG.QZT", "new"), FileError::WriteProtected) << static_cast<int>(mode);
        }
        EXPECT_EQ(withoutPrivileges([] { return static_cast<int>(replaceDosFile("FIG.QZT", "new")); }),
                  static_cast<int>(FileError::WriteProtected));
        EXPECT_EQ(contentsOf("fig.qzt"), "old");
        EXPECT_EQ(hostNames(), std::vector<std::string>{"fig.qzt"});
    }
    EXPECT_EQ(utf8(errorMessage(FileError::WriteProtected)), "ディスクが書き込み禁止です(ERR=70)");
}

TEST_F(DosView, ReadsOnlyPlainFiles) {
    dir("dir.qzt");
    // Opening a pipe for reading normally blocks until somebody writes to it, so code that simply
    // opened this entry would hang the test.
    ASSERT_EQ(mkfifo((root_ / "pipe.qzt").c_str(), 0600), 0);
    std::string text;
    EXPECT_EQ(readDosFile("DIR.QZT", text, 10), FileError::FileNotFound);
    EXPECT_EQ(readDosFile("PIPE.QZT", text, 10), FileError::FileNotFound);
    file("big.qzt", std::string(100, 'x'));
    // The last argument is the most bytes to read. A longer file is cut there, and that is not an
    // error.
    ASSERT_EQ(readDosFile("BIG.QZT", text, 10), FileError::None);
    EXPECT_EQ(text.size(), 10u);
}

// A name once shown keeps its file, whatever appears or goes next to it.
TEST_F(DosView, KeepsEveryNameItHasGivenForTheRun) {
    file("longfigure_b.qzt", "b");
    file("abc.qzt", "abc");
    // This call hands out the names. It has to come before the newcomers are created, or there
    // would be nothing to keep.
    EXPECT_EQ(dosNamesOf(root_), (std::vector<std::pair<std::string, std::string>>{
                                     {"abc.qzt", "ABC.QZT"}, {"longfigure_b.qzt", "LONGFI~1.QZT"}}));
    // Newcomers sort first, yet get new numbers, and a twin in case gets
    // the alias instead of taking the plain name over.
    file("longfigure_a.qzt", "a");
    file("ABC.QZT", "twin");
    EXPECT_EQ(dosNamesOf(root_),
              (std::vector<std::pair<std::string, std::string>>{{"ABC.QZT", "ABC~1.QZT"},
                                                                {"abc.qzt", "ABC.QZT"},
                                                                {"longfigure_a.qzt", "LONGFI~2.QZT"},
                                                                {"longfigure_b.qzt", "LONGFI~1.QZT"}}));
    ASSERT_EQ(replaceDosFile("LONGFI~1.QZT", "b2"), FileError::None);
    ASSERT_EQ(replaceDosFile("abc.qzt", "abc2"), FileError::None);
    EXPECT_EQ(contentsOf("longfigure_b.qzt"), "b2");
    EXPECT_EQ(contentsOf("longfigure_a.qzt"), "a");
    EXPECT_EQ(contentsOf("abc.qzt"), "abc2");
    EXPECT_EQ(contentsOf("ABC.QZT"), "twin");
    // A vanished file's alias is not handed on; saving under it brings the
    // same file back.
    fs::remove(root_ / "longfigure_b.qzt");
    file("longfigure_c.qzt", "c");
    // longfigure_c sorts last here. It gets ~3 although ~1 has no file at the moment.
    EXPECT_EQ(dosNamesOf(root_).back(), (std::pair<std::string, std::string>{"longfigure_c.qzt", "LONGFI~3.QZT"}));
    // The alias still stands for longfigure_b.qzt, so the new file gets that long name and not
    // LONGFI~1.QZT.
    ASSERT_EQ(replaceDosFile("LONGFI~1.QZT", "b3"), FileError::None);
    EXPECT_EQ(contentsOf("longfigure_b.qzt"), "b3");
    EXPECT_EQ(contentsOf("longfigure_c.qzt"), "c");
    // A plain name of a vanished file is free again for a new one.
    fs::remove(root_ / "abc.qzt");
    ASSERT_EQ(replaceDosFile("ABC.QZT", "new"), FileError::None);
    EXPECT_EQ(contentsOf("ABC.QZT"), "new");
}

TEST_F(DosView, NeverTouchesDotFiles) {
    file(".hidden.qzt", "hidden");
    // Would compete for the same alias; the visible file gets ~1, so hidden names use up no
    // number.
    file(".longfigure.qzt", "hidden");
    file("longfigure.qzt", "shown");
    dir(".git");
    EXPECT_EQ(dosNamesOf(root_),
              (std::vector<std::pair<std::string, std::string>>{{"longfigure.qzt", "LONGFI~1.QZT"}}));
    std::string text;
    EXPECT_EQ(readDosFile("HIDDEN~1.QZT", text, 100), FileError::FileNotFound);
    EXPECT_EQ(readDosFile(".HIDDEN.QZT", text, 100), FileError::BadFileName);
    EXPECT_EQ(changeDirectory(".GIT"), FileError::PathNotFound);
    // The name a hidden file might have had is free: saving makes a new file and leaves
    // .hidden.qzt as it was.
    ASSERT_EQ(replaceDosFile("HIDDEN~1.QZT", "saved"), FileError::None);
    EXPECT_EQ(contentsOf(".hidden.qzt"), "hidden");
    EXPECT_EQ(contentsOf("HIDDEN~1.QZT"), "saved");
    std::vector<std::string> lines;
    ASSERT_EQ(listCurrentDirectory(lines), FileError::None);
    // The last line but one holds the file count: longfigure.qzt and the file just saved, without
    // the hidden ones.
    EXPECT_EQ(utf8(lines[lines.size() - 2]), "        2 個のファイルがあります");
}

TEST_F(DosView, OnlyTheExtensionQztMakesAFigureFile) {
    // Cut to three letters, or with the blank dropped, three of these extensions would read QZT.
    // Their third letter becomes _ instead, so they cannot pass for figure files. qz is a proper
    // short extension and stays.
    for (const char* name : {"fig.qzt", "fig.qzt~", "fig.qztx", "fig.q zt", "Other.QzT", "x.qz"}) file(name);
    EXPECT_EQ(entryLines(), (std::vector<std::string>{"FIG      QZT", "FIG~1    QZ_", "FIG~2    QZ_", "FIG~3    QZ_",
                                                      "OTHER    QZT", "X        QZ "}));
}

// Starts the DOS view in a directory below ROOT that is removed before the
// start directory is taken.
void startInAGoneDirectory(const fs::path& root) {
    fs::create_directories(root / "start");
    fs::path before = fs::current_path();
    fs::current_path(root / "start");
    // Linux lets a process remove the directory it stands in. The view is reset and takes its
    // start directory while the process is still there; afterwards the process moves back to a
    // place that exists.
    fs::remove(root / "start");
    resetDosView();
    takeStartDirectory();
    fs::current_path(before);
}

// Drive C: while the directory the program starts in is already gone.
TEST_F(DosView, AStartDirectoryThatIsGoneIsNeverTheRoot) {
    startInAGoneDirectory(root_);
    // Checked beforehand, so that a file left over from something else is not taken for one
    // written by this test.
    ASSERT_FALSE(fs::exists("/GONETEST.QZT"));
    // The reset made C: current again, and the question mark stands where its lost directory would
    // be.
    EXPECT_EQ(currentDirectoryForState(), "C:\\?");
    std::string text;
    EXPECT_EQ(replaceDosFile("GONETEST.QZT", "x"), FileError::PathNotFound);
    EXPECT_EQ(readDosFile("GONETEST.QZT", text, 10), FileError::PathNotFound);
    EXPECT_EQ(changeDirectory(".."), FileError::PathNotFound);
    std::vector<std::string> lines;
    EXPECT_EQ(listCurrentDirectory(lines), FileError::PathNotFound);
    EXPECT_FALSE(fs::exists("/GONETEST.QZT"));
    // Clears up in case the check above failed.
    fs::remove("/GONETEST.QZT");
    // A path from the root still means what it says.
    file("f.qzt", "f");
    ASSERT_EQ(readDosFile("\\TMP\\" + upper(root_.filename()) + "\\F.QZT", text, 10), FileError::None);
    EXPECT_EQ(text, "f");
}

TEST_F(DosView, AnUnreadableDirectoryIsAPathNotFound) {
    file("sub/fig.qzt", "x");
    dir("wx");
    fs::permissions(root_, fs::perms::all);
    // 0311 and 0333 allow entering but not listing. Matching a name without regard to case takes a
    // listing, so even an existing name cannot be found there.
    fs::permissions(root_ / "sub", fs::perms(0311));
    fs::permissions(root_ / "wx", fs::perms(0333));
    int entered = withoutPrivileges([] {
        int error = static_cast<int>(changeDirectory("SUB"));
        // An error code is passed on as it is. Without an error the answer is 0 or 1, depending on
        // whether the directory stayed at the root.
        return error ? error : currentDirectoryForState() == "T:\\" ? 0 : 1;
    });
    EXPECT_EQ(entered, static_cast<int>(FileError::PathNotFound));
    EXPECT_EQ(withoutPrivileges([] { return static_cast<int>(replaceDosFile("WX\\FIG.QZT", "x")); }),
              static_cast<int>(FileError::PathNotFound));
    EXPECT_EQ(withoutPrivileges([] {
                  std::string text;
                  return static_cast<int>(readDosFile("SUB\\FIG.QZT", text, 10));
              }),
              static_cast<int>(FileError::PathNotFound));
    // A current directory that becomes unreadable: a save says the same.
    fs::permissions(root_ / "wx", fs::perms(0777));
    if (getuid() == 0) {
        // Only the owner may change a directory's mode, and the child that does so below runs as
        // this user.
        ASSERT_EQ(chown((root_ / "wx").c_str(), 65534, 65534), 0);
    }
    std::string wx = root_ / "wx";
    EXPECT_EQ(withoutPrivileges([&] {
                  // Enters the directory while it is still readable and then takes the read
                  // permission away, so the save meets a current directory it can no longer list.
                  if (changeDirectory("WX") != FileError::None || chmod(wx.c_str(), 0333) != 0) return 1;
                  return static_cast<int>(replaceDosFile("FIG.QZT", "x"));
              }),
              static_cast<int>(FileError::PathNotFound));
    // makeWritable looks after the drive's root alone, and removing sub has to list it first.
    fs::permissions(root_ / "sub", fs::perms(0755));
    EXPECT_TRUE(fs::is_empty(root_ / "wx"));
}

// ---- save dialogue and directory browser -----------------------------------

const char* const kTriangleFile = "3\r\n100,50,1\r\n100,-50,1\r\n40,-50,0\r\n";

// Runs one command on the headless screen, fed by a script, in drive T:.
class FileCommands : public DosView {
protected:
    // Figure files f000.qzt, f001.qzt, ... in the current directory.
    void figures(int count) {
        for (int i = 0; i < count; ++i) {
            char name[16];
            // Three digits each, so name order is also number order.
            std::snprintf(name, sizeof name, "f%03d.qzt", i);
            file(name);
        }
    }
    void SetUp() override {
        DosView::SetUp();
        // The same three vertices as in kTriangleFile, so a saved file can be compared with that
        // text.
        state::profile = profileOf({{100, 50, 1}, {100, -50, 1}, {40, -50, 0}});
        state::dataName.clear();
    }
    void TearDown() override {
        state::profile = Profile{};
        state::dataName.clear();
        DosView::TearDown();
    }
    // True when the command returned by itself before the script ran out.
    bool run(void (*command)(), const std::string& script) {
        // The closing idle line ends the script: a command that still waits for input runs out of
        // it there, and the status is then not -1.
        harness::InProcess screen(script + "\nidle 1\n");
        int status = screen.run([&] {
            mouseReset();
            // Drops what the session and the mouse reset have traced, leaving the command's own
            // output.
            screen.clearTrace();
            command();
        });
        // Copied out because the session ends with this function. The screen model can still be
        // read afterwards, which the row and colour checks rely on.
        trace_ = screen.trace();
        return status == -1;
    }
    // Text row r (1-based) without trailing blanks, and a cell's colour.
    static std::string row(int r) {
        std::string s = screenModel().rowUtf8(r - 1);
        // On a blank row the search gives npos, and npos + 1 is 0, so the whole string is erased.
        return s.erase(s.find_last_not_of(' ') + 1);
    }
    // Both arguments are 1-based like text positions; the model counts from 0.
    static int colourAt(int r, int c) { return screenModel().text[r - 1][c - 1].colour; }
    bool traced(const std::string& line) const { return std::find(trace_.begin(), trace_.end(), line) != trace_.end(); }
    std::vector<std::string> trace_;
};

TEST_F(FileCommands, SaveAsksForANameAndWritesTheFile) {
    ASSERT_TRUE(run(saveFigureDialog, "type abc\nkey Enter"));
    EXPECT_EQ(state::dataName, "abc");
    EXPECT_EQ(contentsOf("abc.qzt"), kTriangleFile);
    EXPECT_EQ(row(4), "　　（リターンキーのみで保存中止）");
    EXPECT_EQ(colourAt(4, 1), 10);
    EXPECT_EQ(row(3).substr(0, std::string("データ名を入れて下さい。? abc").size()), "データ名を入れて下さい。? abc");
    EXPECT_EQ(colourAt(3, 1), 11);
    // Clears rows 3 and 4, the question and the hint below it.
    EXPECT_TRUE(traced("fillBox 0 30 319 63 0"));
}

TEST_F(FileCommands, SaveTakesTheNameAsTyped) {
    // A name is trimmed of blanks and cut to eight bytes, but not inside a character: the last one
    // of ABCDEFG表 would need bytes 8 and 9. A comma refuses the whole reply and the question comes
    // again. The file gets the extension .qzt in small letters.
    struct Case {
        const char* typed;
        const char* name;
        const char* file;
    } cases[] = {
        {"type ABCDEFGHIJ\nkey Enter", "ABCDEFGH", "ABCDEFGH.qzt"}, {"type    fig   \nkey Enter", "fig", "fig.qzt"},
        {"type a,b\nkey Enter\ntype c\nkey Enter", "c", "c.qzt"},  // refused, asked again
        {"type ABCDEFG表\nkey Enter", "ABCDEFG", "ABCDEFG.qzt"},   // no half character
        {"type sub\\deep\nkey Enter", "sub\\deep", "sub/deep.qzt"},
    };
    dir("sub");
    for (const Case& c : cases) {
        // Without a name the dialog asks for one directly; with one it would first ask whether to
        // keep it.
        state::dataName.clear();
        ASSERT_TRUE(run(saveFigureDialog, c.typed)) << c.typed;
        EXPECT_EQ(utf8(state::dataName), c.name) << c.typed;
        EXPECT_EQ(contentsOf(c.file), kTriangleFile) << c.typed;
    }
}

TEST_F(FileCommands, SaveUnderTheOldNameOrANewOne) {
    state::dataName = "OLD";
    // yes is not an accepted answer, so the question comes twice and the single letter settles it.
    ASSERT_TRUE(run(saveFigureDialog, "type yes\nkey Enter\ntype y\nkey Enter"));
    EXPECT_EQ(contentsOf("OLD.qzt"), kTriangleFile);
    // Printed and then written over by the question, so only the trace can show it.
    EXPECT_TRUE(traced("printLine \" by Xerbo Talmic\""));
    EXPECT_EQ(row(4).find("by Xerbo"), std::string::npos);  // overwritten at once

    // N leads to the name prompt, where Enter alone cancels the save.
    ASSERT_TRUE(run(saveFigureDialog, "type N\nkey Enter\nkey Enter"));  // cancelled
    EXPECT_EQ(state::dataName, "OLD");
    // In kana mode the N key types ﾐ and the Y key ﾝ, so both count as answers.
    ASSERT_TRUE(run(saveFigureDialog, "type ﾐ\nkey Enter\ntype new\nkey Enter"));
    EXPECT_EQ(state::dataName, "new");
    EXPECT_EQ(row(4), "（リターンキーのみで保存中止）");
    EXPECT_EQ(hostNames(), (std::vector<std::string>{"OLD.qzt", "new.qzt"}));
}

TEST_F(FileCommands, SaveWritesNothingWhenCancelledOrTooShort) {
    ASSERT_TRUE(run(saveFigureDialog, "key Enter"));
    EXPECT_EQ(state::dataName, "");
    // One vertex is too few to save: the command returns before it draws or asks anything, hence
    // the empty trace.
    state::profile.pointCount = 1;
    state::dataName = "KEEP";
    ASSERT_TRUE(run(saveFigureDialog, "type x\nkey Enter"));
    EXPECT_TRUE(trace_.empty());
    EXPECT_EQ(state::dataName, "KEEP");
    EXPECT_TRUE(hostNames().empty());
}

TEST_F(FileCommands, SaveKeepsAskingUntilOneOfTheSixAnswers) {
    // Accepted are Y, y, ﾝ and N, n, ﾐ, with blanks around them ignored. Enter alone is no answer
    // here and repeats the question, whereas at the name prompt that follows N it cancels.
    struct Case {
        const char* replies;
        int questions;
        bool written;
    } cases[] = {
        {"type yes\nkey Enter\ntype Y\nkey Enter", 2, true},
        {"type ﾝ\nkey Enter", 1, true},
        {"type YN\nkey Enter\ntype  y \nkey Enter", 2, true},
        {"key Enter\ntype ﾐ\nkey Enter\nkey Enter", 2, false},  // "N", then Enter alone
        {"type n\nkey Enter\nkey Enter", 1, false},
    };
    for (const Case& c : cases) {
        // The file of the previous round would otherwise make this one look written.
        fs::remove(root_ / "OLD.qzt");
        state::dataName = "OLD";
        ASSERT_TRUE(run(saveFigureDialog, c.replies)) << c.replies;
        // The line is printed once for each question, so counting it counts the questions.
        EXPECT_EQ(std::count(trace_.begin(), trace_.end(), "printLine \" by Xerbo Talmic\""), c.questions) << c.replies;
        EXPECT_EQ(fs::exists(root_ / "OLD.qzt"), c.written) << c.replies;
        EXPECT_EQ(state::dataName, "OLD") << c.replies;
    }
    EXPECT_FALSE(run(saveFigureDialog, ""));  // waits for the answer
    EXPECT_EQ(row(4), "同じデータ名で保存しますか(Y?, N?)?");
    EXPECT_EQ(colourAt(4, 40), 11);
}

TEST_F(FileCommands, TheSameNameQuestionTakesNoMoreThanItsRow) {
    state::dataName = "OLD";
    // Uses its own session instead of run, because the rows below the question must be filled
    // before the dialog starts.
    harness::InProcess screen("type " + std::string(100, 'y') + "\nkey Enter\ntype y\nkey Enter\nidle 1\n");
    ASSERT_EQ(screen.run([] {
        mouseReset();
        // Filled with marks, so a reply running over its row would leave a gap in them.
        for (int r = 5; r <= 7; ++r) {
            moveTextCursor(r, 1);
            printText(std::string(40, '#'));
        }
        saveFigureDialog();
    }),
              -1);
    // The long reply was cut at the row's end, refused, and asked again.
    for (int r = 5; r <= 7; ++r) EXPECT_EQ(row(r), std::string(40, '#')) << r;
    EXPECT_EQ(row(4).find("yyyy"), std::string::npos) << row(4);
    EXPECT_EQ(contentsOf("OLD.qzt").substr(0, 3), "3\r\n");
}

TEST_F(FileCommands, ASaveOverAHardLinkSaysTheOtherNamesKeepTheOldFigure) {
    state::dataName = "OLD";
    file("OLD.qzt", "old");
    // A save puts a new file in place of the old one instead of writing into it. COPY.qzt
    // therefore keeps the old file and its contents, which the message tells the user.
    ASSERT_EQ(link((root_ / "OLD.qzt").c_str(), (root_ / "COPY.qzt").c_str()), 0);
    ASSERT_TRUE(run(saveFigureDialog, "type y\nkey Enter\nkey x"));
    EXPECT_EQ(row(23), "保存しました。このファイルの別名（ハードリンク）は前の内容のままです");
    EXPECT_EQ(contentsOf("COPY.qzt"), "old");
    EXPECT_EQ(contentsOf("OLD.qzt").substr(0, 3), "3\r\n");
}

TEST_F(FileCommands, SaveErrorIsShownAndTheOldNameKept) {
    state::dataName = "OLD";
    // The slash gets past the prompt and is refused by the file system view. The closing key
    // dismisses the message.
    ASSERT_TRUE(run(saveFigureDialog, "type n\nkey Enter\ntype a/b\nkey Enter\nkey x"));
    EXPECT_EQ(state::dataName, "OLD");
    EXPECT_EQ(row(23), "ファイル名が不適切です(ERR=64)");
    EXPECT_EQ(colourAt(23, 1), 4);
    EXPECT_TRUE(traced("fillBox 0 352 639 367 0"));  // clear of the panel buttons below
    // The same without a closing key: the dialog is still showing its error when the script ends.
    EXPECT_FALSE(run(saveFigureDialog, "type n\nkey Enter\ntype Q:FIG\nkey Enter"));  // waits for a key
    EXPECT_EQ(row(23), "ディスクが準備されていません(ERR=71)");
    EXPECT_EQ(state::dataName, "OLD");
    EXPECT_TRUE(hostNames().empty());

    // A directory that cannot be written: the old file and name are kept.
    file("OLD.qzt", "old");
    if (!makeUnwritable()) GTEST_SKIP() << "cannot make a directory unwritable here";
    // A click dismisses the message just as a key does.
    ASSERT_TRUE(run(saveFigureDialog, "type y\nkey Enter\nclick 5 5"));
    makeWritable();
    EXPECT_EQ(row(23), "フォルダに新しいファイルを作れないので、保存できません(ERR=70)");
    EXPECT_EQ(state::dataName, "OLD");
    EXPECT_EQ(contentsOf("OLD.qzt"), "old");
    EXPECT_EQ(hostNames(), std::vector<std::string>{"OLD.qzt"});
}

TEST_F(FileCommands, BrowserShowsTheFixedCellsOfAnEmptyDirectory) {
    // Enter with nothing typed counts as 0, back to the drawing screen.
    ASSERT_TRUE(run(directoryBrowser, "key Enter"));
    EXPECT_EQ(row(1), "  0…描画画面へ   1…ﾄﾞﾗｲﾌﾞ変更");
    EXPECT_EQ(row(2), "");
    EXPECT_EQ(row(21), " ディレクトリは T:\\");
    EXPECT_EQ(row(22), "…の前の番号を入れて下さい ( 0 で描画画面へ戻る) ?");
    // The coloured band of the prompt ends at column 70.
    EXPECT_EQ(colourAt(22, 70), 11);
    EXPECT_EQ(colourAt(22, 71), 7);
    EXPECT_TRUE(traced("mouseSetPosition 1 1"));
    EXPECT_TRUE(traced("fillBox 0 0 639 335 5"));
    // Cells are 16 columns or 128 pixels wide, so 512 is the line before the fifth and last
    // column. The line at 320 closes the 20 rows of cells.
    EXPECT_TRUE(traced("drawLine 512 0 512 319 7"));
    EXPECT_TRUE(traced("drawLine 0 320 639 320 7"));
    EXPECT_EQ(screenModel().plane[8][8], 5);
    EXPECT_EQ(state::dataName, "");
    EXPECT_EQ(state::pointCount, 3);
}

TEST_F(FileCommands, BrowserWalksDirectoriesAndLoads) {
    file("top.qzt", "2\r\n1,2,1\r\n3,4,0\r\n");
    file("sub/abc.qzt", kTriangleFile);
    file("sub/readme.txt");
    dir("sub/deeper");
    // Differs from both files, so a load that did nothing would be noticed.
    state::profile = profileOf({{5, 5, 0}, {6, 6, 0}});
    // Cells: 2 SUB, 3 TOP; in SUB: 2 .., 3 ABC, 4 DEEPER.
    ASSERT_TRUE(run(directoryBrowser, "type 2\nkey Enter\ntype 3\nkey Enter"));
    EXPECT_EQ(row(1), "  0…描画画面へ   1…ﾄﾞﾗｲﾌﾞ変更   2…[親Dir]      3…ABC          4…[DEEPER]");
    EXPECT_EQ(row(21), " ディレクトリは T:\\SUB");
    EXPECT_EQ(state::dataName, "ABC");
    EXPECT_EQ(figureFileText(state::profile), kTriangleFile);

    // Up again with [親Dir], then a click on cell 3 (TOP).
    ASSERT_TRUE(run(directoryBrowser, "type 2\nkey Enter\nclick 400 5"));
    EXPECT_EQ(row(1), "  0…描画画面へ   1…ﾄﾞﾗｲﾌﾞ変更   2…[SUB]        3…TOP");
    EXPECT_EQ(state::dataName, "TOP");
    EXPECT_EQ(state::pointCount, 2);
    EXPECT_EQ(state::vertexX[2], 3);
    EXPECT_EQ(currentDirectoryForState(), "T:\\");
}

TEST_F(FileCommands, BrowserRepeatsTheChoiceWhenOutOfRange) {
    file("a.qzt", kTriangleFile);
    // 3 is past the last cell, a click on the header row is too; 12 BS BS
    // leaves nothing typed, which is 0.
    ASSERT_TRUE(run(directoryBrowser, "type 3\nkey Enter\nclick 10 330\ntype 12\nkey BS\nkey BS\nkey Enter"));
    EXPECT_EQ(state::dataName, "");
    std::size_t prompts =
        std::count(trace_.begin(), trace_.end(), "printText \"…の前の番号を入れて下さい ( 0 で描画画面へ戻る) ?\"");
    // One prompt at the start and one after each of the two refused choices.
    EXPECT_EQ(prompts, 3u);
    EXPECT_TRUE(traced("printText \"                  \""));
}

TEST_F(FileCommands, BrowserTakesTheTypedNumberOrTheCellOfTheRelease) {
    file("a.qzt", "2\r\n1,1,0\r\n2,2,0\r\n");
    file("b.qzt", kTriangleFile);
    // Cells: 2 A, 3 B.
    struct Case {
        const char* script;
        const char* name;  // dataName afterwards, "" when nothing was loaded
    } cases[] = {
        {"type 0003\nkey Enter", "B"},
        {"type 0\nkey Enter", ""},
        {"type 99999999999999999999\nkey Enter\ntype 2\nkey Enter", "A"},
        {"type 2\nclick 400 5", "B"},                                     // typed digits give way to a click
        {"move 260 5\ndown left\nmove 400 5\nmove 300 5\nup left", "A"},  // where the button comes up
    };
    for (const Case& c : cases) {
        state::dataName.clear();
        ASSERT_TRUE(run(directoryBrowser, c.script)) << c.script;
        EXPECT_EQ(state::dataName, c.name) << c.script;
    }
}

TEST_F(FileCommands, BrowserListsAtMost98Entries) {
    figures(120);
    // 100 is one past the last cell and is refused; Enter alone then leaves.
    ASSERT_TRUE(run(directoryBrowser, "type 100\nkey Enter\nkey Enter"));
    // 20 rows of five make cells 0 to 99, and the first two are fixed, which leaves 98 entries.
    // The first file, F000, is cell 2, so cell 99 is F097.
    EXPECT_EQ(row(20).substr(row(20).rfind(' ') + 1), "99…F097");
    EXPECT_EQ(row(23), "ファイルが多すぎます。表示からあふれた分は処理しません。");
    EXPECT_EQ(colourAt(23, 1), 4);
}

TEST_F(FileCommands, BrowserListsNinetyEightEntriesWithoutComplaint) {
    figures(98);
    ASSERT_TRUE(run(directoryBrowser, "key Enter"));
    EXPECT_EQ(row(20).substr(row(20).rfind(' ') + 1), "99…F097");
    EXPECT_EQ(row(23), "");
    file("f098.qzt");  // one more is one too many
    ASSERT_TRUE(run(directoryBrowser, "key Enter"));
    EXPECT_EQ(row(20).substr(row(20).rfind(' ') + 1), "99…F097");
    EXPECT_EQ(row(23), "ファイルが多すぎます。表示からあふれた分は処理しません。");
}

TEST_F(FileCommands, BrowserFindsFilesByAliasAndCase) {
    file("Long Figure Name.qzt", kTriangleFile);
    file("small.QZT", "2\r\n1,2,1\r\n3,4,0\r\n");
    ASSERT_TRUE(run(directoryBrowser, "type 2\nkey Enter"));
    EXPECT_EQ(row(1), "  0…描画画面へ   1…ﾄﾞﾗｲﾌﾞ変更   2…LONGFI~1     3…SMALL");
    // The alias is kept as the data name, and through it the save below finds the long-named file
    // again.
    EXPECT_EQ(state::dataName, "LONGFI~1");
    EXPECT_EQ(state::pointCount, 3);
    // Saving under the listed name replaces the same file.
    state::profile = profileOf({{7, 7, 0}, {8, 8, 0}});
    ASSERT_TRUE(run(saveFigureDialog, "type Y\nkey Enter"));
    EXPECT_EQ(contentsOf("Long Figure Name.qzt"), "2\r\n7,7,0\r\n8,8,0\r\n");
    ASSERT_TRUE(run(directoryBrowser, "type 3\nkey Enter"));
    EXPECT_EQ(state::dataName, "SMALL");
    // No third file: the save went through the alias into the existing one.
    EXPECT_EQ(hostNames(), (std::vector<std::string>{"Long Figure Name.qzt", "small.QZT"}));
}

// Only the first MiB of a file is read; a value cut there must not load as a
// shorter number.
TEST_F(FileCommands, LoadNeverTakesANumberCutAtTheReadLimit) {
    const std::size_t limit = 1 << 20;
    std::string head = "2\r\n1,2,3\r\n4,5,";
    // Head and padding together are two bytes short of the limit, so the limit falls inside 12345
    // after its 12. Taken as it stands, the link flag would load as 12.
    std::string cut = head + std::string(limit - 2 - head.size(), '\n') + "12345\r\n";
    file("cut.qzt", cut);
    std::string before = figureFileText(state::profile);
    EXPECT_EQ(readFigureFile("CUT.QZT"), FileError::ReadPastEnd);
    // A failed read leaves the profile untouched.
    EXPECT_EQ(figureFileText(state::profile), before);
    // What follows the values may run past the limit.
    file("long.qzt", head + "12345\r\n" + std::string(limit, '\n'));
    ASSERT_EQ(readFigureFile("LONG.QZT"), FileError::None);
    EXPECT_EQ(state::linkFlag[2], 12345);
}

TEST_F(FileCommands, BrowserFailuresKeepTheDrawing) {
    file("short.qzt", "3\r\n1,2,1\r\n");
    file("many.qzt", "501\r\n");
    file("half.qzt", "2.5\r\n");
    file("text.qzt", "2\r\nA,B,C\r\nD,E,F\r\n");
    // A directory with this extension is listed like a figure, and choosing it fails when it is
    // opened as a file.
    dir("dir.qzt");
    // The cell shows SUB without the extension, and no directory has that name, so the change
    // fails.
    dir("sub.ext");
    // Cells: 2 DIR(figure) 3 HALF 4 MANY 5 SHORT 6 [SUB] 7 TEXT.
    struct Case {
        const char* choice;
        const char* message;
    } cases[] = {
        {"5", "ファイルの終わりに達しました(ERR=62)"},     {"4", "図形ファイルの点の数が多すぎます(最大500点)"},
        {"3", "図形ファイルの点の数が整数ではありません"}, {"7", "図形ファイルに数値でないデータがあります"},
        {"2", "ファイルが見つかりません(ERR=53)"},         {"6", "パス名が見つかりません(ERR=76)"},
    };
    state::dataName = "MINE";
    std::string before = figureFileText(state::profile);
    for (const Case& c : cases) {
        // The closing Space dismisses the error message.
        ASSERT_TRUE(run(directoryBrowser, std::string("type ") + c.choice + "\nkey Enter\nkey Space")) << c.choice;
        EXPECT_EQ(row(23), c.message) << c.choice;
        EXPECT_EQ(colourAt(23, 1), 4);
        EXPECT_EQ(state::dataName, "MINE");
        EXPECT_EQ(figureFileText(state::profile), before);
    }
}

// Load SUB\FIG, then SUB vanishes: nothing may move the next save to the
// parent's own FIG.QZT unless a listing has shown the user where they are.
TEST_F(FileCommands, AVanishedDirectoryNeverMovesASaveSilently) {
    file("FIG.qzt", "parent");
    file("sub/FIG.qzt", kTriangleFile);
    // Cells: 2 FIG, 3 [SUB]; in SUB: 2 [親Dir], 3 FIG.
    ASSERT_TRUE(run(directoryBrowser, "type 3\nkey Enter\ntype 3\nkey Enter"));
    ASSERT_EQ(state::dataName, "FIG");
    fs::remove_all(root_ / "sub");

    // Y saves under FIG in the directory that is gone. It must fail there and not reach the
    // parent's file of the same name.
    ASSERT_TRUE(run(saveFigureDialog, "type Y\nkey Enter\nkey Space"));
    EXPECT_EQ(row(23), "パス名が見つかりません(ERR=76)");
    // [R]: the message, then the listing of the directory above, which is
    // the one current from now on.
    EXPECT_FALSE(run(directoryBrowser, "key Space"));  // waits for a choice
    // The listing has since been drawn over the message, so the trace is the place to look for it.
    EXPECT_TRUE(traced("printText \"パス名が見つかりません(ERR=76)\""));
    EXPECT_EQ(row(21), " ディレクトリは T:\\");
    EXPECT_EQ(row(1), "  0…描画画面へ   1…ﾄﾞﾗｲﾌﾞ変更   2…FIG");
    EXPECT_EQ(currentDirectoryForState(), "T:\\");
    EXPECT_EQ(contentsOf("FIG.qzt"), "parent");
}

TEST_F(FileCommands, ALostStartDirectoryIsLeftOnlyByAShownListing) {
    // Leaves C: as the current drive instead of T:.
    startInAGoneDirectory(root_);
    // With C: lost, [R] reports the error and then lists C:'s root, saying so.
    EXPECT_FALSE(run(directoryBrowser, "key Space"));
    EXPECT_TRUE(traced("printText \"パス名が見つかりません(ERR=76)\""));
    EXPECT_EQ(row(21), " ディレクトリは C:\\");
    EXPECT_EQ(currentDirectoryForState(), "C:\\");
}

TEST_F(FileCommands, ADeepDirectoryLineKeepsItsRowAndItsEnd) {
    struct Case {
        int depth;
        const char* format;
        const char* line;
    } cases[] = {
        {5, "DIRECT%02d", " ディレクトリは T:\\DIRECT01\\DIRECT02\\DIRECT03\\DIRECT04\\DIRECT05"},
        {10, "DIRECT%02d", " ディレクトリは T:\\…\\DIRECT05\\DIRECT06\\DIRECT07\\DIRECT08\\DIRECT09\\DIRECT10"},
        {110, "D%03d",  // over 500 bytes
         " ディレクトリは T:\\…\\D100\\D101\\D102\\D103\\D104\\D105\\D106\\D107\\D108\\D109\\D110"},
    };
    for (const Case& c : cases) {
        std::string path;
        for (int i = 1; i <= c.depth; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, c.format, i);
            path += (i > 1 ? "\\" : "") + std::string(name);
        }
        ASSERT_EQ(changeDirectory("\\"), FileError::None);
        // DOS paths use backslashes, and the host path needs slashes.
        std::string hostPath = path;
        std::replace(hostPath.begin(), hostPath.end(), '\\', '/');
        fs::create_directories(root_ / hostPath);
        ASSERT_EQ(changeDirectory(path), FileError::None) << path;
        // A line that ran past its row could push the screen up, so the scroll count starts from
        // zero.
        screenModel().scrolls = 0;
        ASSERT_TRUE(run(directoryBrowser, "key Enter")) << path;
        EXPECT_EQ(row(21), c.line);
        EXPECT_EQ(row(1), "  0…描画画面へ   1…ﾄﾞﾗｲﾌﾞ変更   2…[親Dir]");
        EXPECT_EQ(row(22), "…の前の番号を入れて下さい ( 0 で描画画面へ戻る) ?");
        EXPECT_EQ(screenModel().scrolls, 0u);
        EXPECT_EQ(currentDirectoryForState().size(), 3 + path.size());  // the state keeps it whole
    }
}

TEST_F(FileCommands, BrowserListsOnlyQztFilesAsFigures) {
    file("fig.qzt", kTriangleFile);
    file("fig.qzt~", kTriangleFile);
    file("fig.qztx", kTriangleFile);
    ASSERT_TRUE(run(directoryBrowser, "key Enter"));
    EXPECT_EQ(row(1), "  0…描画画面へ   1…ﾄﾞﾗｲﾌﾞ変更   2…FIG");
}

TEST_F(FileCommands, BrowserChangesTheDrive) {
    char pattern[] = "/tmp/rkXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fs::path other = pattern;
    // One figure in a second directory, which becomes drive U:.
    std::ofstream(other / "u.qzt", std::ios::binary) << kTriangleFile;
    setenv("ROKURO_DRIVE_U", other.c_str(), 1);
    // No letter follows, so the browser is left waiting at the drive prompt.
    EXPECT_FALSE(run(directoryBrowser, "type 1\nkey Enter"));  // waits for the letter
    EXPECT_EQ(row(23), "ドライブ名(A～Z)を入れて下さい：?");
    EXPECT_EQ(colourAt(23, 80), 11);
    // "1" is no letter and is asked again; Enter alone keeps the drive; then U.
    ASSERT_TRUE(run(directoryBrowser,
                    "type 1\nkey Enter\ntype 1\nkey Enter\nkey Enter\ntype 1\nkey Enter\ntype  u\nkey Enter\n"
                    "type 2\nkey Enter"));
    // The letter was typed in lower case with a blank before it, and still names the drive.
    EXPECT_EQ(currentDirectoryForState(), "U:\\");
    EXPECT_EQ(state::dataName, "U");
    // A letter that is no drive: the message, and the drawing stays.
    state::profile = profileOf({{1, 1, 0}, {2, 2, 0}});
    ASSERT_TRUE(run(directoryBrowser, "type 1\nkey Enter\ntype q\nkey Enter\nkey Enter"));
    EXPECT_EQ(row(23), "ディスクが準備されていません(ERR=71)");
    EXPECT_EQ(colourAt(23, 40), 7);  // the prompt's band is gone
    EXPECT_EQ(state::pointCount, 2);
    EXPECT_EQ(state::dataName, "U");
    EXPECT_EQ(currentDrive(), 'U');
    // The drive vanishes: after the message the browser lists drive C:.
    fs::remove_all(other);
    EXPECT_FALSE(run(directoryBrowser, "key Enter"));  // waits for a choice
    EXPECT_TRUE(traced("printText \"ディスクが準備されていません(ERR=71)\""));
    // Compared up to the root, as the rest depends on where the tests were started.
    EXPECT_EQ(row(21).substr(0, std::string(" ディレクトリは C:\\").size()), " ディレクトリは C:\\");
    EXPECT_EQ(currentDrive(), 'C');
    // TearDown clears the variable of drive T: alone.
    unsetenv("ROKURO_DRIVE_U");
}

// ---- the whole program --------------------------------------------------------

// Three clicks on the sheet draw the triangle of the example file.
const char* const kDrawTriangle = "click 220 150\nclick 220 250\nclick 280 250\n";

TEST(FigureFilesInTheProgram, SavedDrawingLoadsInANewRun) {
    harness::RunResult first =
        harness::runHeadless(std::string(kDrawTriangle) + "key w\ntype tri\nkey Enter\nkey ESC\n");
    ASSERT_EQ(first.status, 0) << first.stderrText;
    // Clicks become x = 320 - column and y = 200 - row, so the click at (220, 150) is the vertex
    // 100,50.
    EXPECT_EQ(first.file("tri.qzt"), kTriangleFile);
    EXPECT_EQ(first.state.text("dataName"), "tri");

    // A new run in a sub-directory: up with [親Dir], then cell 2 (TRI).
    fs::create_directories(fs::path(first.dir) / "work");
    harness::RunOptions options;
    options.cwd = first.dir + "/work";
    // In work, cell 2 leads up. The parent directory lists its own [親Dir] as cell 2 as well, so
    // TRI is cell 3.
    harness::RunResult second = harness::runHeadless("key r\ntype 2\nkey Enter\ntype 3\nkey Enter\nidle 1\n", options);
    ASSERT_EQ(second.status, 0) << second.stderrText;
    EXPECT_EQ(second.state.number("pointCount"), 3);
    // The state arrays include the unused element 0, hence the leading zero.
    EXPECT_EQ(second.state.array("vertexX"), (std::vector<double>{0, 100, 100, 40}));
    EXPECT_EQ(second.state.array("vertexY"), (std::vector<double>{0, 50, -50, -50}));
    EXPECT_EQ(second.state.array("linkFlag"), (std::vector<double>{0, 1, 1, 0}));
    // The name comes from the listing and is in capitals, although the file on the host is
    // tri.qzt.
    EXPECT_EQ(second.state.text("dataName"), "TRI");
    EXPECT_EQ(second.state.number("linkPending"), 0);
    std::string dosDir = second.state.text("currentDirectory");
    EXPECT_EQ(dosDir.substr(0, 3), "C:\\");
    EXPECT_EQ(dosDir.find("WORK"), std::string::npos);
}

TEST(FigureFilesInTheProgram, TheLastVertexKeepsItsLinkFlagInTheFile) {
    // Deleting the third vertex leaves the flag that joined vertex 2 to it.
    harness::RunResult run =
        harness::runHeadless(std::string(kDrawTriangle) + "key BS\nkey w\ntype two\nkey Enter\nkey ESC\n");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    // The last line ends in 1 although no vertex follows: the flag is saved as it stands.
    EXPECT_EQ(run.file("two.qzt"), "2\r\n100,50,1\r\n100,-50,1\r\n");
}

TEST(FigureFilesInTheProgram, AFileErrorKeepsTheDrawingAndTheProgramRunning) {
    // The first run leaves a file that ends early next to the triangle.
    harness::RunResult first =
        harness::runHeadless(std::string(kDrawTriangle) + "key w\ntype ok\nkey Enter\nkey ESC\n");
    ASSERT_EQ(first.status, 0) << first.stderrText;
    // Promises three vertices and holds one.
    std::ofstream(fs::path(first.dir) / "cut.qzt", std::ios::binary) << "3\r\n1,2,1\r\n";
    harness::RunOptions options;
    options.cwd = first.dir;
    // Cells: 2 [親Dir], 3 CUT, 4 OK. The error waits for a key; then the program goes on
    // and one more vertex starts a new piece.
    harness::RunResult second = harness::runHeadless(
        std::string(kDrawTriangle) +
            "key r\ntype 3\nkey Enter\nidle 1\ntext error.txt\nkey Space\nidle 1\nclick 300 300\nidle 1\n",
        options);
    ASSERT_EQ(second.status, 0) << second.stderrText;
    // The text screen was written out before Space dismissed the message.
    std::vector<std::string> errorScreen = second.textFile("error.txt");
    ASSERT_GE(errorScreen.size(), 23u);
    EXPECT_EQ(errorScreen[22].substr(0, std::string("ファイルの終わりに達しました(ERR=62)").size()),
              "ファイルの終わりに達しました(ERR=62)");
    EXPECT_EQ(second.state.number("pointCount"), 4);
    // The click at column 300 adds x = 20 behind the untouched triangle. Both its flag and that of
    // vertex 4 are 0, so it is not joined to it.
    EXPECT_EQ(second.state.array("vertexX"), (std::vector<double>{0, 100, 100, 40, 20}));
    EXPECT_EQ(second.state.array("linkFlag"), (std::vector<double>{0, 1, 1, 0, 0}));
    // The failed load must not leave CUT as the data name.
    EXPECT_EQ(second.state.text("dataName"), "");
    EXPECT_EQ(first.file("cut.qzt"), "3\r\n1,2,1\r\n");
}

TEST(FigureFilesInTheProgram, SmallCountsKeepVertexOneOrEmptyTheProfile) {
    // The count decides what is left of the drawing: with 1 the first vertex of the triangle
    // remains, since the file brings none of its own. The parser passes -3 on, and the program
    // makes it an empty profile.
    struct Case {
        const char* contents;
        double pointCount, hintVisible;
        std::vector<double> vertexX;
    } cases[] = {
        {"1\r\n", 1, 0, {0, 100}},  // vertex 1 keeps its place
        {"-3\r\n", 0, 1, {0}},      // nothing left: the hint page comes back
    };
    for (const Case& c : cases) {
        harness::RunOptions options;
        options.files["small.qzt"] = c.contents;
        // Hide the hint page, draw, then load cell 3 (SMALL; 2 is [親Dir]).
        harness::RunResult run = harness::runHeadless(
            std::string("key Help\n") + kDrawTriangle + "key r\ntype 3\nkey Enter\nidle 1\n", options);
        ASSERT_EQ(run.status, 0) << run.stderrText;
        EXPECT_EQ(run.state.number("pointCount"), c.pointCount) << c.contents;
        EXPECT_EQ(run.state.array("vertexX"), c.vertexX) << c.contents;
        // The last element is the x of the last vertex left, 100, or the unused element 0 when the
        // profile is empty.
        EXPECT_EQ(run.state.number("previousVertexX"), c.vertexX.back()) << c.contents;
        EXPECT_EQ(run.state.number("hintVisible"), c.hintVisible) << c.contents;
        EXPECT_EQ(run.state.number("linkPending"), 0) << c.contents;
        EXPECT_EQ(run.state.text("dataName"), "SMALL") << c.contents;
    }
}

}  // namespace
