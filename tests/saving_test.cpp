// Saving and writing files: what a name means is kept (links, owner, mode),
// outputs never destroy a figure or a device, temporary files never collide
// or stay, and every reader takes figures alike.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/cli.h"
#include "files/browser.h"
#include "files/save_dialog.h"
#include "platform/display/screen_model.h"
#include "platform/dos/dir_listing.h"
#include "platform/dos/dosfs.h"
#include "platform/host/host_file.h"
#include "platform/services/platform.h"
#include "screen/mouse.h"
#include "state/globals.h"
#include "tests/harness.h"
#include "tests/scratch.h"

namespace fs = std::filesystem;

namespace {

// A cylinder of radius 30 and height 50 standing on the axis.
const char* const kCylinderFigure = "4\r\n0,0,1\r\n30,0,1\r\n30,50,1\r\n0,50,0\r\n";

// A scratch directory, served as drive T: too.
class Saving : public Scratch {
protected:
    Saving() : Scratch("rksave") {}
    void SetUp() override {
        Scratch::SetUp();
        if (HasFatalFailure()) return;
        setenv("ROKURO_DRIVE_T", dir_.c_str(), 1);
        resetDosView();
        ASSERT_EQ(changeDrive('t'), FileError::None);
    }
    void TearDown() override {
        unsetenv("ROKURO_DRIVE_T");
        resetDosView();
        Scratch::TearDown();
    }
    void write(const std::string& name, const std::string& contents, mode_t mode = 0644) const {
        Scratch::write(name, contents);
        chmod(path(name).c_str(), mode);
    }
    struct stat statOf(const std::string& name) const {
        struct stat st {};
        lstat(path(name).c_str(), &st);
        return st;
    }
    // Every entry below the directory, dot-files included: its type, and
    // the contents of a file or the target of a link.
    std::map<std::string, std::string> tree() const {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir_)) {
            const std::string name = fs::relative(e.path(), dir_).string();
            if (e.is_symlink())
                out[name] = "-> " + fs::read_symlink(e.path()).string();
            else if (e.is_regular_file())
                out[name] = "file " + read(name);
            else
                out[name] = e.is_directory() ? "dir" : "other";
        }
        return out;
    }
    std::vector<std::string> temporaries(const std::string& sub = "") const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_ / sub))
            if (isHostTemporaryName(e.path().filename().string())) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    // The exit status of a command run in a child that is stopped after ten
    // seconds (128 + the signal then), for a command that might block.
    int commandInChild(const std::vector<std::string>& args) const {
        const pid_t child = fork();
        if (child == 0) {
            alarm(10);
            std::freopen("/dev/null", "w", stderr);
            std::vector<std::string> a = args;
            a.insert(a.begin(), "rokuro");
            std::vector<char*> argv;
            for (std::string& s : a) argv.push_back(s.data());
            _exit(runSolidCommand(static_cast<int>(argv.size()), argv.data()));
        }
        int status = 0;
        if (waitpid(child, &status, 0) != child) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

// The exit status of f run in a child process as "nobody" (when the tests
// run as root) or as this user.
int asAnotherUser(const std::function<int()>& f) {
    const pid_t child = fork();
    if (child == 0) {
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
        _exit(f());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace

// ---- outputs of the command line ---------------------------------------------------

TEST_F(Saving, CommandsRefuseOutputsThatAreTheInputOrNoRegularFile) {
    write("fig.qzt", kCylinderFigure);
    write("other.qzt", kCylinderFigure);
    write("f.stl", kCylinderFigure);  // a figure that happens to be named .stl
    ASSERT_EQ(link(path("fig.qzt").c_str(), path("hard.stl").c_str()), 0);
    ASSERT_EQ(symlink("fig.qzt", path("link.stl").c_str()), 0);
    fs::create_directory(dir_ / "dir.stl");
    fs::create_directory(dir_ / "dir.png");
    ASSERT_EQ(mkfifo(path("fifo.stl").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/null", path("null.png").c_str()), 0);
    const std::map<std::string, std::string> before = tree();
    const struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"render", path("fig.qzt"), path("other.qzt")}, "must end in .png"},
        {{"export", path("f.stl"), path("f.stl")}, "is the figure itself"},
        {{"export", path("fig.qzt"), path("hard.stl")}, "is the figure itself"},
        {{"export", path("fig.qzt"), path("link.stl")}, "is the figure itself"},
        {{"export", path("fig.qzt"), path("dir.stl")}, "is a directory"},
        {{"render", path("fig.qzt"), path("dir.png")}, "is a directory"},
        {{"export", path("fig.qzt"), path("fifo.stl")}, "not a regular file"},
        {{"render", path("fig.qzt"), path("null.png")}, "not a regular file"},
    };
    for (const Case& c : cases) {
        const Outcome o = command(c.args);
        EXPECT_EQ(o.status, 2) << c.args[2] << ": " << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(tree(), before) << c.args[2];
    }
    struct stat null {};
    ASSERT_EQ(stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));
}

TEST_F(Saving, TheCommandLineWriterKeepsTheModeAndRefusesAReadOnlyFile) {
    write("fig.qzt", kCylinderFigure);
    write("private.stl", "old", 0600);
    ASSERT_EQ(command({"export", path("fig.qzt"), path("private.stl")}).status, 0);
    EXPECT_EQ(statOf("private.stl").st_mode & 07777, 0600u);
    EXPECT_NE(read("private.stl"), "old");

    // No write bit: read-only for every user, root included.
    write("kept.stl", "old", 0444);
    write("kept.png", "old", 0444);
    for (const auto& [args, out] :
         {std::pair{std::vector<std::string>{"export", path("fig.qzt"), path("kept.stl")}, "kept.stl"},
          std::pair{std::vector<std::string>{"render", path("fig.qzt"), path("kept.png")}, "kept.png"}}) {
        const Outcome o = command(args);
        EXPECT_EQ(o.status, 1) << o.err;
        EXPECT_NE(o.err.find("cannot write"), std::string::npos) << o.err;
        EXPECT_EQ(read(out), "old");
        EXPECT_EQ(statOf(out).st_mode & 07777, 0444u);
    }
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

TEST_F(Saving, TheCommandLineWriterSyncsTheFileBeforeTheRenameAndTheDirectoryAfter) {
    const std::string exe = fs::path(ROKURO_HEADLESS_EXE).parent_path() / "rokuro";
    if (!fs::exists(exe) || std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no window build or strace";
    write("fig.qzt", kCylinderFigure);
    const std::string log = path("strace.log");
    // LeakSanitizer does not run under ptrace.
    const std::string run =
        "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -e trace=fsync,fdatasync,rename,renameat,renameat2 -o " + log + " " +
        exe + " export " + path("fig.qzt") + " " + path("out.stl") + " 2>/dev/null";
    if (std::system(run.c_str()) != 0) GTEST_SKIP() << "strace cannot trace here";
    std::vector<std::string> calls;
    std::istringstream lines(read("strace.log"));
    for (std::string line; std::getline(lines, line);) {
        for (const char* call : {"fsync(", "fdatasync(", "rename"})
            if (line.find(call) != std::string::npos) calls.push_back(call[0] == 'r' ? "rename" : "sync");
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"sync", "rename", "sync"})) << read("strace.log");
    EXPECT_GT(read("out.stl").size(), 84u);
}

// ---- what a name means -----------------------------------------------------------

TEST_F(Saving, ASymlinkedFigureIsReplacedWhereItPoints) {
    write("real/fig.qzt", "old", 0640);
    write("real/model.stl", "old", 0640);
    fs::create_directory(dir_ / "figs");
    ASSERT_EQ(symlink("../real/fig.qzt", path("figs/link.qzt").c_str()), 0);
    ASSERT_EQ(symlink("../real/model.stl", path("figs/model.stl").c_str()), 0);
    ASSERT_EQ(changeDirectory("FIGS"), FileError::None);

    // The program's save, and the command line's export.
    ASSERT_EQ(replaceDosFile("LINK.QZT", kCylinderFigure), FileError::None);
    ASSERT_EQ(command({"export", path("figs/link.qzt"), path("figs/model.stl")}).status, 0);

    for (const char* name : {"figs/link.qzt", "figs/model.stl"}) EXPECT_TRUE(fs::is_symlink(dir_ / name)) << name;
    EXPECT_EQ(fs::read_symlink(dir_ / "figs/link.qzt"), "../real/fig.qzt");
    EXPECT_EQ(read("real/fig.qzt"), kCylinderFigure);
    EXPECT_EQ(read("real/model.stl").size(), 84 + 50 * (180 * 4u));
    EXPECT_EQ(statOf("real/fig.qzt").st_mode & 07777, 0640u);
    EXPECT_EQ(statOf("real/model.stl").st_mode & 07777, 0640u);
    EXPECT_EQ(temporaries("figs"), std::vector<std::string>{});
    EXPECT_EQ(temporaries("real"), std::vector<std::string>{});
}

TEST_F(Saving, NoFileIsWrittenInPlace) {
    // A hard-linked figure: this name gets the new contents, the other name
    // keeps the old; the save says so.
    write("a.qzt", "old", 0640);
    ASSERT_EQ(link(path("a.qzt").c_str(), path("b.qzt").c_str()), 0);
    const ino_t inode = statOf("a.qzt").st_ino;
    ReplaceNotes notes;
    ASSERT_EQ(replaceDosFile("A.QZT", "new", &notes), FileError::None);
    EXPECT_TRUE(notes.otherLinksKeptOld);
    EXPECT_EQ(read("a.qzt"), "new");
    EXPECT_EQ(read("b.qzt"), "old");
    EXPECT_NE(statOf("a.qzt").st_ino, inode);
    EXPECT_EQ(statOf("b.qzt").st_ino, inode);
    EXPECT_EQ(statOf("a.qzt").st_mode & 07777, 0640u);
    ASSERT_EQ(replaceDosFile("A.QZT", "newer", &notes), FileError::None);
    EXPECT_FALSE(notes.otherLinksKeptOld);

    // Another user's figure: given back to its owner by root; saved by anyone
    // else, the saver owns the new file, with the old mode.
    chmod(dir_.c_str(), 0777);
    write("theirs.qzt", "old", 0666);
    if (getuid() != 0) return;
    ASSERT_EQ(chown(path("theirs.qzt").c_str(), 65534, 65534), 0);
    ASSERT_EQ(replaceDosFile("THEIRS.QZT", "root", &notes), FileError::None);
    EXPECT_FALSE(notes.ownerNotKept);
    EXPECT_EQ(read("theirs.qzt"), "root");
    EXPECT_EQ(statOf("theirs.qzt").st_uid, 65534u);
    EXPECT_EQ(statOf("theirs.qzt").st_gid, 65534u);
    EXPECT_EQ(statOf("theirs.qzt").st_mode & 07777, 0666u);
    write("roots.qzt", "old", 0666);
    ASSERT_EQ(chown(path("roots.qzt").c_str(), 0, 0), 0);
    EXPECT_EQ(asAnotherUser([] {
                  ReplaceNotes n;
                  return static_cast<int>(replaceDosFile("ROOTS.QZT", "nobody", &n)) + (n.ownerNotKept ? 0 : 100);
              }),
              0);
    EXPECT_EQ(read("roots.qzt"), "nobody");
    EXPECT_EQ(statOf("roots.qzt").st_uid, 65534u);
    EXPECT_EQ(statOf("roots.qzt").st_mode & 07777, 0666u);

    // Where the saver cannot make the new file (root's mode-666 figure in a
    // mode-755 folder), the save is refused, saying why, and nothing changes.
    write("shut/fig.qzt", "old", 0666);
    chmod(path("shut").c_str(), 0755);
    EXPECT_EQ(
        asAnotherUser([] { return replaceDosFile("SHUT\\FIG.QZT", "nobody") == FileError::FolderReadOnly ? 0 : 1; }),
        0);
    EXPECT_EQ(read("shut/fig.qzt"), "old");
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
    EXPECT_EQ(temporaries("shut"), std::vector<std::string>{});
}

TEST_F(Saving, ExtendedAttributesGoToTheNewFile) {
    write("fig.qzt", "old", 0640);
    const std::string value = "teacher's note";
    if (setxattr(path("fig.qzt").c_str(), "user.rokuro.note", value.data(), value.size(), 0) != 0)
        GTEST_SKIP() << "no user attributes on this file system";
    // An ACL entry as it is stored: header, owner, one named user, group,
    // mask, other.
    const struct {
        uint16_t tag, perm;
        uint32_t id;
    } acl[] = {{1, 6, ~0u}, {2, 6, 65534}, {4, 4, ~0u}, {0x10, 6, ~0u}, {0x20, 0, ~0u}};
    std::string aclBytes =
        std::string("\x02\x00\x00\x00", 4) + std::string(reinterpret_cast<const char*>(acl), sizeof acl);
    const bool withAcl =
        setxattr(path("fig.qzt").c_str(), "system.posix_acl_access", aclBytes.data(), aclBytes.size(), 0) == 0;
    ASSERT_EQ(replaceDosFile("FIG.QZT", "new"), FileError::None);
    char got[64] = {};
    ASSERT_EQ(getxattr(path("fig.qzt").c_str(), "user.rokuro.note", got, sizeof got),
              static_cast<ssize_t>(value.size()));
    EXPECT_EQ(std::string(got), value);
    if (withAcl) {
        std::string back(aclBytes.size(), '\0');
        EXPECT_EQ(getxattr(path("fig.qzt").c_str(), "system.posix_acl_access", back.data(), back.size()),
                  static_cast<ssize_t>(aclBytes.size()));
        EXPECT_EQ(back, aclBytes);
    }
}

TEST_F(Saving, LinksIntoTheKernelsFilesAreRefused) {
    // ln -s /proc/self/fd/1 so.png; rokuro render fig.qzt so.png >> log
    write("fig.qzt", kCylinderFigure);
    write("log", "build log\n");
    ASSERT_EQ(symlink("/proc/self/fd/1", path("so.png").c_str()), 0);
    ASSERT_EQ(symlink("/proc/self/fd/1", path("so.stl").c_str()), 0);
    ASSERT_EQ(symlink("/dev/stdout", path("out.stl").c_str()), 0);
    ASSERT_EQ(symlink("so.stl", path("twice.stl").c_str()), 0);
    const int saved = dup(1);
    const int log = open(path("log").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(log, 0);
    dup2(log, 1);
    close(log);
    const std::vector<std::vector<std::string>> runs = {
        {"render", path("fig.qzt"), path("so.png")},
        {"export", path("fig.qzt"), path("so.stl")},
        {"export", path("fig.qzt"), path("out.stl")},
        {"export", path("fig.qzt"), path("twice.stl")},
    };
    std::vector<int> statuses;
    for (const auto& args : runs) statuses.push_back(commandInChild(args));
    dup2(saved, 1);
    close(saved);
    for (int status : statuses) EXPECT_EQ(status, 2);
    EXPECT_EQ(read("log"), "build log\n");
    // The program's save and export the same: no name through a link into /proc.
    EXPECT_EQ(replaceDosFile("SO.STL", "x"), FileError::BadFileName);
    EXPECT_EQ(checkHostOutput("/proc/self/fd/1"), EINVAL);
    EXPECT_EQ(checkHostOutput(path("fig.qzt")), 0);
    EXPECT_EQ(read("log"), "build log\n");
}

TEST_F(Saving, FailuresAfterTheDataAreReported) {
    write("fig.qzt", "old");
    // The directory's sync after the rename fails: the file may be new
    // already, and the save says it failed.
    setHostWriterFaults({.fsync = [](int fd) {
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            errno = EIO;
            return -1;
        }
        return ::fsync(fd);
    }});
    ReplaceNotes notes;
    EXPECT_EQ(replaceDosFile("FIG.QZT", "new", &notes), FileError::MayBeWritten);
    EXPECT_TRUE(notes.mayBeNew);
    write("cyl.qzt", kCylinderFigure);
    const Outcome o = command({"export", path("cyl.qzt"), path("out.stl")});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("may already be the new one"), std::string::npos) << o.err;

    // A temporary file that cannot be removed after a failed write is named.
    setHostWriterFaults({.unlink = [](const char*) {
        errno = EPERM;
        return -1;
    }});
    EXPECT_EQ(replaceHostFile(
                  path("fig.qzt"), [](int) { return ENOSPC; }, &notes),
              ENOSPC);
    ASSERT_EQ(temporaries().size(), 1u);
    EXPECT_EQ(notes.temporaryLeft, path(temporaries()[0]));
    setHostWriterFaults({});
    fs::remove(notes.temporaryLeft);
    EXPECT_EQ(read("fig.qzt"), "new");
}

// A small file system of its own (root only): tmpfs with a size gives
// ENOSPC part-way, as a full disk does.
class FullDisk : public Saving {
protected:
    void SetUp() override {
        Saving::SetUp();
        if (HasFatalFailure()) return;
        if (getuid() != 0 ||
            std::system(("mount -t tmpfs -o size=256k tmpfs " + dir_.string() + " 2>/dev/null").c_str()) != 0)
            GTEST_SKIP() << "cannot mount a small file system here";
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) std::system(("umount " + dir_.string()).c_str());
        Saving::TearDown();
    }
    bool mounted_ = false;
};

TEST_F(FullDisk, EveryLevelOfFreeSpaceLeavesTheOldFigureOrTheWholeNewOne) {
    // An old model, hard-linked, then the disk filled to each level and a
    // new model exported over it: the old or the whole new, never a mix.
    write("fig.qzt", kCylinderFigure);
    const Outcome first = command({"export", path("fig.qzt"), path("out.stl"), "--steps", "90"});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string old = read("out.stl");
    ASSERT_EQ(link(path("out.stl").c_str(), path("other.stl").c_str()), 0);
    int failed = 0, written = 0;
    for (int level = 0; level < 40; ++level) {
        fs::remove(dir_ / "fill");
        write("fill", std::string(static_cast<std::size_t>(level) * 8192, 'x'));
        const Outcome o = command({"export", path("fig.qzt"), path("out.stl"), "--steps", "180"});
        const std::string now = read("out.stl");
        if (o.status == 0) {
            ++written;
            EXPECT_EQ(now.size(), 84 + 50 * (180 * 4u)) << level;
            fs::remove(dir_ / "out.stl");
            ASSERT_EQ(link(path("other.stl").c_str(), path("out.stl").c_str()), 0);
        } else {
            ++failed;
            EXPECT_EQ(now, old) << level << ": " << o.err;
            EXPECT_NE(o.err.find("No space left"), std::string::npos) << o.err;
        }
        EXPECT_EQ(read("other.stl"), old) << level;
        EXPECT_EQ(temporaries(), std::vector<std::string>{}) << level;
    }
    EXPECT_GT(failed, 0);
    EXPECT_GT(written, 0);

    // The program's save the same: ERR=61 and the old figure.
    fs::remove(dir_ / "fill");
    write("FIG.QZT", kCylinderFigure);
    std::system(("dd if=/dev/zero of=" + path("fill") + " bs=4k 2>/dev/null").c_str());
    EXPECT_EQ(replaceDosFile("FIG.QZT", std::string(64 * 1024, '1')), FileError::DiskFull);
    EXPECT_EQ(read("FIG.QZT"), kCylinderFigure);
}

TEST_F(Saving, TwoSavesAtOnceOntoAHardLinkNeverTearIt) {
    const std::string a(48 * 1024, 'a'), b(40 * 1024, 'b');
    write("fig.qzt", a);
    ASSERT_EQ(link(path("fig.qzt").c_str(), path("link.qzt").c_str()), 0);
    int torn = 0;
    for (int round = 0; round < 300; ++round) {
        pid_t children[2];
        for (int c = 0; c < 2; ++c) {
            children[c] = fork();
            if (children[c] == 0) _exit(replaceHostFile(path("fig.qzt"), c == 0 ? a : b, nullptr, {.sync = false}));
        }
        for (pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const std::string now = read("fig.qzt");
        torn += now != a && now != b;
    }
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(read("link.qzt"), a);
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

// ---- temporary files ---------------------------------------------------------------

TEST_F(Saving, TemporaryNamesNeverCollideAndLeftOversOfDeadSavesGo) {
    // A hundred left-overs named as a process with this id would name them.
    for (int n = 0; n < 100; ++n) write(".rokuro-" + std::to_string(getpid()) + "-" + std::to_string(n) + ".tmp", "x");
    ASSERT_EQ(replaceDosFile("FIG.QZT", "new"), FileError::None);
    EXPECT_EQ(read("FIG.QZT"), "new");
    EXPECT_EQ(temporaries().size(), 100u);  // young: perhaps a save under way

    // Old ones go when their process has gone (or has this one's id, which
    // has no save under way); young ones and those of a live process stay.
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    auto age = [&](const std::string& name, int seconds) {
        write(name, "x");
        const timespec times[2] = {{time(nullptr) - seconds, 0}, {time(nullptr) - seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path(name).c_str(), times, 0), 0);
    };
    const std::string deadOld = ".rokuro-" + std::to_string(dead) + "-0.tmp";
    const std::string deadYoung = ".rokuro-" + std::to_string(dead) + "-1.tmp";
    const std::string liveOld = ".rokuro-" + std::to_string(getppid()) + "-0.tmp";
    const std::string ownOld = ".rokuro-" + std::to_string(getpid()) + "-0.tmp";
    const std::string notOurs = ".rokuro-notes.tmp";
    age(deadOld, 120);
    age(deadYoung, 10);
    age(liveOld, 120);
    age(ownOld, 120);
    age(notOurs, 120);
    ASSERT_EQ(replaceDosFile("FIG.QZT", "newer"), FileError::None);
    EXPECT_FALSE(fs::exists(dir_ / deadOld));
    EXPECT_FALSE(fs::exists(dir_ / ownOld));
    EXPECT_TRUE(fs::exists(dir_ / deadYoung));
    EXPECT_TRUE(fs::exists(dir_ / liveOld));
    EXPECT_TRUE(fs::exists(dir_ / notOurs));

    // Never listed, matched or loaded.
    std::vector<std::string> lines;
    ASSERT_EQ(listCurrentDirectory(lines), FileError::None);
    for (const std::string& line : lines) EXPECT_EQ(line.find("ROKURO"), std::string::npos) << line;
    std::string text;
    EXPECT_NE(readDosFile(deadYoung, text, 10), FileError::None);
}

// ---- the last look before the rename, and the errors -----------------------------------

TEST_F(Saving, TheTargetIsCheckedAgainJustBeforeTheRename) {
    write("fig.qzt", "old", 0644);
    const std::string target = path("fig.qzt");
    // Made read-only while the new contents are written.
    EXPECT_EQ(replaceHostFile(target,
                              [&](int fd) {
                                  chmod(target.c_str(), 0444);
                                  return ::write(fd, "new", 3) == 3 ? 0 : errno;
                              }),
              EACCES);
    EXPECT_EQ(read("fig.qzt"), "old");
    // Turned into a directory.
    chmod(target.c_str(), 0644);
    EXPECT_EQ(replaceHostFile(target,
                              [&](int) {
                                  unlink(target.c_str());
                                  mkdir(target.c_str(), 0755);
                                  return 0;
                              }),
              EISDIR);
    EXPECT_TRUE(fs::is_directory(dir_ / "fig.qzt"));
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
    EXPECT_EQ(dosWriteError(EISDIR), FileError::BadFileName);
}

TEST(DosWriteError, EachHostFailureGetsTheClosestDosMessage) {
    const std::pair<int, FileError> cases[] = {
        {EISDIR, FileError::BadFileName},    {EXDEV, FileError::BadFileName},   {EINVAL, FileError::BadFileName},
        {EIO, FileError::DeviceUnavailable}, {ENOSPC, FileError::DiskFull},     {EACCES, FileError::WriteProtected},
        {EROFS, FileError::WriteProtected},  {ENOENT, FileError::PathNotFound}, {ELOOP, FileError::PathNotFound},
        {EBUSY, FileError::DiskNotReady},
    };
    for (const auto& [host, dos] : cases) EXPECT_EQ(dosWriteError(host), dos) << host;
}

// ---- figure inputs ---------------------------------------------------------------

TEST_F(Saving, FigureInputsAreRegularFilesReadWithoutBlocking) {
    ASSERT_EQ(mkfifo(path("fifo.qzt").c_str(), 0600), 0);
    fs::create_directory(dir_ / "dir.qzt");
    for (const char* input : {"fifo.qzt", "dir.qzt"}) {
        EXPECT_EQ(commandInChild({"measure", path(input)}), 1) << input;
        EXPECT_EQ(commandInChild({"export", path(input), path("out.stl")}), 1) << input;
        EXPECT_EQ(commandInChild({"render", path(input), path("out.png")}), 1) << input;
    }
    if (HasFailure()) return;  // the command would block this process too
    const Outcome o = command({"measure", path("fifo.qzt")});
    EXPECT_NE(o.err.find("not a regular file"), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(dir_ / "out.stl"));
}

TEST_F(Saving, EveryReaderTakesAFigureWithinTheSameCap) {
    // Two vertices, but only after more than a mebibyte of blank lines:
    // every reader stops at the cap, where the figure ends early.
    std::string big = "2\r\n";
    while (big.size() <= (1u << 20)) big += "\r\n";
    big += "10,20,1\r\n30,40,0\r\n";
    write("big.qzt", big);

    const Outcome o = command({"measure", path("big.qzt")});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("ends early"), std::string::npos) << o.err;

    harness::RunOptions options;
    options.extraArgs = {"--figure", path("big.qzt")};
    const harness::RunResult r = harness::runHeadless("idle 1\n", options);
    EXPECT_EQ(r.state.number("pointCount"), 0);
    EXPECT_EQ(r.row(23).substr(0, std::string("ファイルの終わりに達しました(ERR=62)").size()),
              "ファイルの終わりに達しました(ERR=62)");
}

// ---- the browser and the name prompt ---------------------------------------------------

namespace {

// Removes a directory tree too deep for whole paths, one level at a time.
void removeDeep(int parent, const char* name) {
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd >= 0) {
        std::vector<std::string> children;
        if (DIR* d = fdopendir(dup(fd))) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") children.push_back(e->d_name);
            closedir(d);
        }
        for (const std::string& c : children)
            if (unlinkat(fd, c.c_str(), 0) != 0) removeDeep(fd, c.c_str());
        close(fd);
    }
    unlinkat(parent, name, AT_REMOVEDIR);
}

std::string trimmedRow(int r) { return harness::trimmed(screenModel().rowUtf8(r - 1)); }

}  // namespace

TEST_F(Saving, TheBrowserSaysWhenPathsTooLongLeaveEntriesOut) {
    // Fifteen levels of 255-byte names: inside, a figure fits the host's
    // path limit, a directory with a long name does not.
    const std::string level(255, 'a');
    int fd = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    const int top = dup(fd);
    for (int i = 0; i < 15; ++i) {
        ASSERT_EQ(mkdirat(fd, level.c_str(), 0755), 0);
        const int next = openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
        ASSERT_GE(fd, 0);
    }
    ASSERT_EQ(mkdirat(fd, std::string(250, 'b').c_str(), 0755), 0);
    const int figure = openat(fd, "c.qzt", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(figure, 0);
    close(figure);
    close(fd);
    for (int i = 0; i < 15; ++i) ASSERT_EQ(changeDirectory("AAAAAA~1"), FileError::None);

    {
        harness::InProcess screen("key Enter\nidle 1\n");
        ASSERT_EQ(screen.run([] {
            mouseReset();
            directoryBrowser();
        }),
                  -1);
        EXPECT_EQ(trimmedRow(23), "パス名が長すぎます。表示できない分は処理しません。");
        EXPECT_EQ(screenModel().text[22][0].colour, 4);
        EXPECT_NE(trimmedRow(1).find("  3…C"), std::string::npos);  // the figure, after ".."
    }
    resetDosView();
    removeDeep(top, level.c_str());
    close(top);
}

TEST_F(Saving, ARefusedNameLeavesOnlyTheMessageOnItsRow) {
    state::profile.pointCount = 2;
    state::dataName.clear();
    harness::InProcess screen("type a,b\nkey Enter\ntype abc\nkey Enter\nidle 1\n");
    ASSERT_EQ(screen.run([] {
        mouseReset();
        saveFigureDialog();
    }),
              -1);
    // The hint row under the prompt held "　　（リターンキーのみで保存中止）".
    EXPECT_EQ(trimmedRow(4), "再入力してください");
    EXPECT_EQ(trimmedRow(5), "データ名を入れて下さい。? abc");
    EXPECT_EQ(read("abc.qzt").substr(0, 3), "2\r\n");
    state::profile = Profile{};
    state::dataName.clear();
}
