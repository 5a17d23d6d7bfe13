#include "platform/host/host_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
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

// The path a name finally stands for: its symbolic links followed to the
// last one's target (which need not exist yet).
int finalTarget(const std::string& path, std::string& out) {
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            out = p;
            return 0;
        }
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

void syncDirectory(const std::string& directory) {
    const int fd = open(openable(directory).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// A file with other hard links, or with an owner a new file cannot be given,
// is written where it is, from the complete and synced temporary file: its
// new size first reserved, so that a full disk leaves it as it was, then the
// bytes, the end and a sync.
int copyInPlace(const std::string& target, const Existing& old, int source) {
    struct stat from;
    if (fstat(source, &from) != 0) return errno;
    const off_t size = from.st_size;
    const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno;
    auto fail = [&](int e) {
        close(fd);
        return e;
    };
    // Looked at again, as it is opened: still the same file, and writable.
    struct stat st;
    if (fstat(fd, &st) != 0) return fail(errno);
    if (!S_ISREG(st.st_mode)) return fail(EINVAL);
    if (st.st_dev != old.st.st_dev || st.st_ino != old.st.st_ino || (st.st_mode & 0222) == 0) return fail(EACCES);
    if (size > 0) {
        const int reserved = posix_fallocate(fd, 0, size);
        if (reserved == ENOSPC || reserved == EDQUOT || reserved == EFBIG || reserved == EIO) return fail(reserved);
    }
    char buffer[65536];
    for (off_t at = 0; at < size;) {
        const ssize_t n = pread(source, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(n < 0 ? errno : EIO);
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = pwrite(fd, buffer + done, static_cast<std::size_t>(n - done), at + done);
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) return fail(errno);
            done += w;
        }
        at += n;
    }
    if (ftruncate(fd, size) != 0) return fail(errno);
    if (fsync(fd) != 0) return fail(errno);
    if (close(fd) != 0) return errno;
    return 0;
}

std::string randomPart() {
    static std::random_device device;
    static std::mt19937_64 mix(
        (static_cast<std::uint64_t>(device()) << 32) ^ device() ^ static_cast<std::uint64_t>(time(nullptr)));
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

int replaceHostFile(const std::string& path, std::string_view contents) {
    return replaceHostFile(path, [&](int fd) { return writeAll(fd, contents); });
}

int replaceHostFile(const std::string& path, const std::function<int(int fd)>& write) {
    std::string target;
    if (int e = finalTarget(path, target)) return e;
    const std::string directory = directoryOf(target);
    removeStaleTemporaries(directory);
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
        if (fd < 0 && errno != EEXIST) return errno;
    }
    if (fd < 0) return EEXIST;
    // After a failure the temporary file goes; the old file stays as it was.
    auto discard = [&](int e) {
        unlink(temp.c_str());
        return e;
    };
    auto fail = [&](int e) {
        close(fd);
        return discard(e);
    };
    if (int e = write(fd)) return fail(e);
    if (fsync(fd) != 0) return fail(errno);

    bool inPlace = old.exists && old.st.st_nlink > 1;
    if (old.exists && !inPlace) {
        struct stat made;
        if (fstat(fd, &made) != 0) return fail(errno);
        // Only root can give a file away; for anyone else the owner is kept
        // by writing the old file itself.
        if ((made.st_uid != old.st.st_uid || made.st_gid != old.st.st_gid) &&
            fchown(fd, old.st.st_uid, old.st.st_gid) != 0)
            inPlace = true;
    }
    if (inPlace) return fail(copyInPlace(target, old, fd));
    // After fchown, which clears the set-id bits.
    if (old.exists && fchmod(fd, old.st.st_mode & 07777) != 0) return fail(errno);
    if (close(fd) != 0) return discard(errno);
    // Checked again: a file made read-only or a directory put in its place
    // since the first look is left alone. What can still slip in is only a
    // change between this look and the rename, two system calls apart.
    Existing now;
    if (int e = examine(target, now)) return discard(e);
    if (rename(temp.c_str(), target.c_str()) != 0) return discard(errno);
    syncDirectory(directory);
    return 0;
}
