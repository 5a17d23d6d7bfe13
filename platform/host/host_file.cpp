#include "platform/host/host_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#ifndef __EMSCRIPTEN__
#include <sys/xattr.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <random>

namespace {

constexpr std::string_view kTemporaryStart = ".rokuro-";
constexpr std::string_view kTemporaryEnd = ".tmp";
// A temporary file younger than this may belong to a save still under way.
constexpr time_t kStaleSeconds = 60;

// "dir/" of a path ("" for a bare name), and the directory to open for it.
std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}
std::string openable(const std::string& directory) { return directory.empty() ? "." : directory; }

// What stands at the target now, and whether it may be replaced.
struct Existing {
    bool exists = false;
    struct stat st {};
};

int examine(const std::string& target, Existing& out) {
    out = Existing{};
    if (lstat(target.c_str(), &out.st) != 0) return errno == ENOENT ? 0 : errno;
    out.exists = true;
    if (S_ISDIR(out.st.st_mode)) return EISDIR;
    if (!S_ISREG(out.st.st_mode)) return EINVAL;
    // The rename would replace even a file that opening for writing would
    // not. No write bit at all is read-only for everyone, root included, as
    // the DOS attribute is.
    if ((out.st.st_mode & 0222) == 0) return EACCES;
    if (access(target.c_str(), W_OK) != 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) return errno;
    return 0;
}

int writeAll(int fd, std::string_view contents) {
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

HostWriterFaults faults;

int syncFile(int fd) {
#ifdef __EMSCRIPTEN__
    // The page stores each changed path itself, once the program waits; a
    // sync here would have the runtime reconcile the whole drive with the
    // browser's storage, from this tab's copy alone.
    static_cast<void>(fd);
    return 0;
#else
    const int r = faults.fsync ? faults.fsync(fd) : fsync(fd);
    return r == 0 ? 0 : errno;
#endif
}

int removeFile(const std::string& path) {
    const int r = faults.unlink ? faults.unlink(path.c_str()) : unlink(path.c_str());
    return r == 0 || errno == ENOENT ? 0 : errno;
}

int syncDirectory(const std::string& directory) {
    const int fd = open(openable(directory).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int e = syncFile(fd);
    // A directory that cannot be synced at all is not the disk failing.
    if (e == EINVAL || e == EROFS) e = 0;
    close(fd);
    return e;
}

// The old file's extended attributes (its ACLs among them) onto the new one.
// What the saver may not set (a security attribute, a file system without
// them) is left behind, as a copy by hand would leave it.
void copyAttributes(const std::string& from, int to) {
#ifdef __EMSCRIPTEN__
    static_cast<void>(from);
    static_cast<void>(to);
#else
    const ssize_t size = llistxattr(from.c_str(), nullptr, 0);
    if (size <= 0) return;
    std::string names(static_cast<std::size_t>(size), '\0');
    const ssize_t got = llistxattr(from.c_str(), names.data(), names.size());
    if (got <= 0) return;
    names.resize(static_cast<std::size_t>(got));
    std::string value;
    for (std::size_t at = 0; at < names.size();) {
        const char* name = names.c_str() + at;
        at += std::strlen(name) + 1;
        const ssize_t n = lgetxattr(from.c_str(), name, nullptr, 0);
        if (n < 0) continue;
        value.resize(static_cast<std::size_t>(n));
        const ssize_t v = lgetxattr(from.c_str(), name, value.data(), value.size());
        if (v < 0) continue;
        fsetxattr(to, name, value.data(), static_cast<std::size_t>(v), 0);
    }
#endif
}

// A directory whose files are no files: the kernel's views of processes,
// devices and itself, where a name stands for stdout, a terminal or a
// setting.
bool isPseudoPlace(const std::string& path) {
    char real[PATH_MAX];
    if (!realpath(openable(directoryOf(path)).c_str(), real)) return false;
    const std::string_view r = real;
    for (std::string_view top : {"/proc", "/dev", "/sys"})
        if (r == top || (r.starts_with(top) && r[top.size()] == '/')) return true;
    struct statfs fs;
    if (statfs(real, &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0x9fa0:      // proc
        case 0x62656572:  // sysfs
        case 0x1cd1:      // devpts
        case 0x64626720:  // debugfs
        case 0x27e0eb:    // cgroup
        case 0x63677270:  // cgroup2
            return true;
        default: return false;
    }
}

// The path a name finally stands for: its symbolic links followed to the
// last one's target (which need not exist yet), refusing links that lead
// where no file should be written.
int outputTarget(const std::string& path, std::string& target) {
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            if (hops > 0 && isPseudoPlace(p)) return EINVAL;
            target = p;
            return 0;
        }
        if (isPseudoPlace(p)) return EINVAL;
        char link[PATH_MAX];
        const ssize_t n = readlink(p.c_str(), link, sizeof link);
        if (n < 0) return errno;
        if (n == 0) return ENOENT;
        if (static_cast<std::size_t>(n) == sizeof link) return ENAMETOOLONG;
        p = link[0] == '/' ? std::string(link, static_cast<std::size_t>(n))
                           : directoryOf(p) + std::string(link, static_cast<std::size_t>(n));
    }
    return ELOOP;
}

std::string randomPart() {
    static std::random_device device;
    static std::mt19937_64 mix((static_cast<std::uint64_t>(device()) << 32) ^ device() ^
                               static_cast<std::uint64_t>(time(nullptr)));
    static const char digits[] = "0123456789abcdef";
    std::uint64_t bits = mix() ^ (static_cast<std::uint64_t>(device()) << 16);
    std::string out;
    for (int i = 0; i < 16; ++i, bits >>= 4) out += digits[bits & 15];
    return out;
}

// The process id in a temporary file's name, 0 when there is none.
pid_t ownerOf(std::string_view name) {
    if (!isHostTemporaryName(name)) return 0;
    long pid = 0;
    for (std::size_t i = kTemporaryStart.size(); i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
        pid = pid * 10 + (name[i] - '0');
        if (pid > INT_MAX) return 0;
    }
    return static_cast<pid_t>(pid);
}

// Removes the temporary files of saves that never finished: older than a
// minute, and their process gone (this process has none under way when it
// calls this, so one named with its own id is left over from an earlier
// process that had the same id).
void removeStaleTemporaries(const std::string& directory) {
    DIR* dir = opendir(openable(directory).c_str());
    if (!dir) return;
    const time_t now = time(nullptr);
    while (dirent* d = readdir(dir)) {
        const pid_t owner = ownerOf(d->d_name);
        if (owner <= 0) continue;
        struct stat st;
        if (fstatat(dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (now - st.st_mtime < kStaleSeconds) continue;
        const bool alive = owner != getpid() && (kill(owner, 0) == 0 || errno == EPERM);
        if (!alive) unlinkat(dirfd(dir), d->d_name, 0);
    }
    closedir(dir);
}

}  // namespace

bool isHostTemporaryName(std::string_view name) {
    if (!name.starts_with(kTemporaryStart) || !name.ends_with(kTemporaryEnd)) return false;
    std::size_t i = kTemporaryStart.size();
    const std::size_t digitsStart = i;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
    // ".rokuro-PID-X.tmp": the id, a dash and at least one character.
    return i > digitsStart && i < name.size() && name[i] == '-' && i + 1 < name.size() - kTemporaryEnd.size();
}

int readHostFile(const std::string& path, std::string& contents, std::size_t maxBytes) {
    contents.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno;
    auto fail = [&](int e) {
        close(fd);
        contents.clear();
        return e;
    };
    struct stat st;
    if (fstat(fd, &st) != 0) return fail(errno);
    if (S_ISDIR(st.st_mode)) return fail(EISDIR);
    if (!S_ISREG(st.st_mode)) return fail(EINVAL);
    char buffer[65536];
    while (contents.size() < maxBytes) {
        const ssize_t n = read(fd, buffer, std::min(sizeof buffer, maxBytes - contents.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(errno);
        if (n == 0) break;
        contents.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return 0;
}

void setHostWriterFaults(const HostWriterFaults& f) { faults = f; }

bool hostTakesFileOf(std::size_t bytes) {
#ifdef __EMSCRIPTEN__
    return bytes <= kLargestPageFile;
#else
    static_cast<void>(bytes);
    return true;
#endif
}

int checkHostOutput(const std::string& path) {
    std::string target;
    if (int e = outputTarget(path, target)) return e;
    struct stat st;
    if (lstat(target.c_str(), &st) != 0) return 0;
    return S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? 0 : EINVAL;
}

int replaceHostFile(const std::string& path, std::string_view contents, ReplaceNotes* notes, ReplaceOptions options) {
#ifdef __EMSCRIPTEN__
    if (contents.size() > kLargestPageFile) {
        if (notes) {
            *notes = ReplaceNotes{};
            notes->tooLargeForPage = true;
        }
        return EFBIG;
    }
#endif
    return replaceHostFile(
        path, [&](int fd) { return writeAll(fd, contents); }, notes, options);
}

int replaceHostFile(const std::string& path, const std::function<int(int fd)>& write, ReplaceNotes* notesOut,
                    ReplaceOptions options) {
    ReplaceNotes scratch;
    ReplaceNotes& notes = notesOut ? *notesOut : scratch;
    notes = ReplaceNotes{};
    std::string target;
    if (int e = outputTarget(path, target)) return e;
    const std::string directory = directoryOf(target);
    if (options.sweepTemporaries) removeStaleTemporaries(directory);
    Existing old;
    if (int e = examine(target, old)) return e;

    // The temporary file is a dot-file, so no listing ever shows it; the
    // random part keeps names apart even for a process that always has the
    // same id.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        temp = directory + std::string(kTemporaryStart) + std::to_string(getpid()) + "-" + randomPart() +
               std::string(kTemporaryEnd);
        fd = open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, old.exists ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) {
            const int e = errno;
            notes.folderNotWritable = old.exists && (e == EACCES || e == EPERM);
            return e;
        }
    }
    if (fd < 0) return EEXIST;
    // After a failure the temporary file goes; the old file stays as it was.
    auto discard = [&](int e) {
        if (removeFile(temp) != 0) notes.temporaryLeft = temp;
        return e;
    };
    auto fail = [&](int e) {
        close(fd);
        return discard(e);
    };
    if (int e = write(fd)) return fail(e);
    if (options.sync)
        if (int e = syncFile(fd)) return fail(e);

    if (old.exists) {
        struct stat made;
        if (fstat(fd, &made) != 0) return fail(errno);
        // Only root can give a file away: anyone else owns the new file, as
        // careful editors leave it, in the old group where the saver belongs
        // to it.
        if (made.st_uid != old.st.st_uid || made.st_gid != old.st.st_gid) {
            const bool given =
                fchown(fd, old.st.st_uid, old.st.st_gid) == 0 || fchown(fd, static_cast<uid_t>(-1), old.st.st_gid) == 0;
            static_cast<void>(given);  // else the saver's own group
            if (fstat(fd, &made) != 0) return fail(errno);
            notes.ownerNotKept = made.st_uid != old.st.st_uid;
        }
        // After fchown, which clears the set-id bits; the attributes last, as
        // an ACL there sets the permission bits its own way.
        if (fchmod(fd, old.st.st_mode & 07777) != 0) return fail(errno);
        copyAttributes(target, fd);
    }
    if (close(fd) != 0) return discard(errno);
    // Checked again: a file made read-only or a directory put in its place
    // since the first look is left alone. What can still slip in is only a
    // change between this look and the rename, two system calls apart.
    Existing now;
    if (int e = examine(target, now)) return discard(e);
    if (rename(temp.c_str(), target.c_str()) != 0) return discard(errno);
    if (options.sync)
        if (int e = syncDirectory(directory)) {
            notes.mayBeNew = true;
            return e;
        }
    notes.otherLinksKeptOld = old.exists && old.st.st_nlink > 1;
    return 0;
}
