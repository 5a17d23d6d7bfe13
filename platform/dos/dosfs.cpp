#include "platform/dos/dosfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <set>

#include "platform/dos/dir_listing.h"
#include "platform/errors/file_error.h"
#include "platform/text/cp932.h"

namespace {

// ---- CP932 text ------------------------------------------------------------

// Upper case as DOS makes it: ASCII letters only, never the second byte of a
// two-byte character.
std::string upperCase(const std::string& s) {
    std::string out = s;
    for (std::size_t i = 0; i < out.size();) {
        std::size_t n = charLength(out, i);
        if (n == 1 && out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 'a' + 'A');
        i += n;
    }
    return out;
}

// The host's UTF-8 names and CP932, converted exactly or not at all.
std::optional<std::string> toCp932(const std::string& hostName) { return exactCp932(hostName); }
std::optional<std::string> toHost(const std::string& dosName) { return exactUtf8(dosName); }

// A character allowed in a DOS file name (the dot is the separator).
bool validNameChar(const std::string& s, std::size_t i) {
    unsigned char c = s[i];
    if (charLength(s, i) == 2) return true;
    if (c >= 0xA1 && c <= 0xDF) return true;  // half-width katakana
    if (c <= 0x20 || c >= 0x7F) return false;
    return std::string_view("\"*+,./:;<=>?[\\]|").find(static_cast<char>(c)) == std::string_view::npos;
}

// One to maxBytes bytes of allowed characters.
bool validNamePart(const std::string& s, std::size_t maxBytes) {
    if (s.empty() || s.size() > maxBytes) return false;
    for (std::size_t i = 0; i < s.size(); i += charLength(s, i))
        if (!validNameChar(s, i)) return false;
    return true;
}

// The 8.3 form of a CP932 name, upper case, or nullopt when it does not fit.
std::optional<std::string> shortName(const std::string& name) {
    std::size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (!validNamePart(base, 8)) return std::nullopt;
    if (dot != std::string::npos && !validNamePart(ext, 3)) return std::nullopt;
    return upperCase(name);
}

// The characters an alias is made of: each host character that CP932 has and
// DOS allows, upper case; blanks and dots are dropped, anything else is "_".
// At most maxBytes bytes.
std::string aliasPart(const std::string& hostPart, std::size_t maxBytes) {
    std::string out;
    for (std::size_t i = 0; i < hostPart.size();) {
        unsigned char c = hostPart[i];
        std::size_t n = utf8Length(hostPart, i);
        if (c == ' ' || c == '.') {
            i += n;
            continue;
        }
        auto converted = toCp932(hostPart.substr(i, n));
        std::string piece = converted && !converted->empty() && validNameChar(*converted, 0) &&
                        charLength(*converted, 0) == converted->size()
                    ? upperCase(*converted)
                    : "_";
        if (out.size() + piece.size() > maxBytes) break;
        out += piece;
        i += n;
    }
    return out;
}

// ---- directories -----------------------------------------------------------

enum class Kind { File, Directory, Other };

struct Entry {
    std::string host;  // the host's name (UTF-8 bytes)
    std::string dos;   // "BASE.EXT" or "BASE", CP932, upper case
    Kind kind = Kind::Other;
    off_t size = 0;
    time_t modified = 0;
};

FileError readError(int e) {
    switch (e) {
        case ENOENT:
        case ENOTDIR:
        case EISDIR:
        case EACCES:
        case EPERM:
        case ELOOP:
            return FileError::FileNotFound;
        case ENAMETOOLONG:
            return FileError::BadFileName;
        default:
            return FileError::DiskNotReady;
    }
}

FileError writeError(int e) {
    switch (e) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return FileError::DiskFull;
        case EACCES:
        case EPERM:
        case EROFS:
            return FileError::WriteProtected;
        case ENAMETOOLONG:
        case EINVAL:
            return FileError::BadFileName;
        case ENOENT:
        case ENOTDIR:
            return FileError::PathNotFound;
        default:
            return FileError::DiskNotReady;
    }
}

std::string joinHost(const std::string& directory, const std::string& name) {
    return directory == "/" ? "/" + name : directory + "/" + name;
}

// Every entry of a host directory under its DOS name. Names that fit 8.3 keep
// it (the first in host order wins when two differ only in case); the others
// get "PREFIX~N" (with the extension for files), N the first free number.
FileError scanDirectory(const std::string& hostDir, std::vector<Entry>& entries) {
    entries.clear();
    DIR* dir = opendir(hostDir.c_str());
    if (!dir) return errno == ENOENT || errno == ENOTDIR ? FileError::PathNotFound : readError(errno);
    while (dirent* d = readdir(dir)) {
        std::string name = d->d_name;
        if (name == "." || name == "..") continue;
        Entry e;
        e.host = name;
        struct stat st;
        if (stat(joinHost(hostDir, name).c_str(), &st) == 0) {
            e.kind = S_ISDIR(st.st_mode) ? Kind::Directory : S_ISREG(st.st_mode) ? Kind::File : Kind::Other;
            e.size = st.st_size;
            e.modified = st.st_mtime;
        }
        entries.push_back(std::move(e));
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.host < b.host; });

    std::set<std::string> taken;
    std::map<std::string, int> nextNumber;
    auto isTaken = [&](const std::string& n) { return taken.count(n) != 0; };
    for (Entry& e : entries) {
        if (e.host[0] == '.') continue;
        auto cp932 = toCp932(e.host);
        if (!cp932) continue;
        auto dos = shortName(*cp932);
        if (dos && !isTaken(*dos)) {
            e.dos = *dos;
            taken.insert(*dos);
        }
    }
    for (Entry& e : entries) {
        if (!e.dos.empty()) continue;
        std::size_t start = e.host.find_first_not_of('.');
        std::string stripped = start == std::string::npos ? "" : e.host.substr(start);
        std::size_t dot = stripped.rfind('.');
        std::string prefix = aliasPart(stripped.substr(0, dot), 6);
        std::string ext = dot == std::string::npos || e.kind == Kind::Directory
                              ? ""
                              : aliasPart(stripped.substr(dot + 1), 3);
        if (prefix.empty()) prefix = "_";
        // Numbers already handed out for this prefix are not tried again.
        int& n = nextNumber[prefix + "." + ext];
        for (;;) {
            std::string number = "~" + std::to_string(++n);
            std::string candidate = cutToBytes(prefix, 8 - number.size()) + number + (ext.empty() ? "" : "." + ext);
            if (!isTaken(candidate)) {
                e.dos = candidate;
                taken.insert(candidate);
                break;
            }
        }
    }
    return FileError::None;
}

const Entry* findEntry(const std::vector<Entry>& entries, const std::string& dosName) {
    std::string wanted = upperCase(dosName);
    for (const Entry& e : entries)
        if (e.dos == wanted) return &e;
    return nullptr;
}

// ---- drives ----------------------------------------------------------------

struct Drive {
    std::string root;               // host directory
    std::vector<std::string> path;  // host names below the root
};

struct View {
    bool started = false;
    char current = 'C';
    std::map<char, Drive> drives;
};

View view;

std::vector<std::string> splitHost(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < path.size()) {
        std::size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        if (j > i) parts.push_back(path.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

void start() {
    if (view.started) return;
    view.started = true;
    view.current = 'C';
    Drive c{"/", {}};
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer)) c.path = splitHost(buffer);
    view.drives['C'] = c;
}

char upperLetter(char letter) { return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter; }

// The drive of a letter, set up on first use; null when it is not ready.
Drive* drive(char letter) {
    start();
    letter = upperLetter(letter);
    if (letter < 'A' || letter > 'Z') return nullptr;
    if (letter != 'C') {
        std::string variable = std::string("ROKURO_DRIVE_") + letter;
        const char* root = std::getenv(variable.c_str());
        char resolved[PATH_MAX];
        struct stat st;
        if (!root || !*root || !realpath(root, resolved) || stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode))
            return nullptr;
        auto it = view.drives.find(letter);
        if (it == view.drives.end() || it->second.root != resolved) {
            view.drives[letter] = Drive{resolved, {}};
        }
    }
    return &view.drives[letter];
}

std::string hostPathOf(const Drive& d, const std::vector<std::string>& path) {
    std::string out = d.root;
    for (const std::string& p : path) out = joinHost(out, p);
    return out;
}

// Splits a DOS path at "\", never at the second byte of a two-byte character.
std::vector<std::string> splitDos(const std::string& path) {
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < path.size();) {
        std::size_t n = charLength(path, i);
        if (n == 1 && path[i] == '\\')
            parts.emplace_back();
        else
            parts.back().append(path, i, n);
        i += n;
    }
    return parts;
}

// A DOS name or path taken apart: the drive, the host directory it lies in
// and its last component.
struct Resolved {
    Drive* drive = nullptr;
    std::vector<std::string> directory;
    std::string last;
};

FileError resolve(const std::string& dosPath, bool lastIsDirectory, Resolved& out) {
    start();
    std::string rest = dosPath;
    char letter = view.current;
    if (rest.size() >= 2 && rest[1] == ':' && !isLeadByte(rest[0])) {
        letter = upperLetter(rest[0]);
        if (letter < 'A' || letter > 'Z') return FileError::BadFileName;
        rest.erase(0, 2);
    }
    // "/" and ":" have no place in a DOS name; NUL would cut the host path.
    for (std::size_t i = 0; i < rest.size(); i += charLength(rest, i))
        if (charLength(rest, i) == 1 && (rest[i] == '/' || rest[i] == ':' || rest[i] == '\0'))
            return FileError::BadFileName;
    out.drive = drive(letter);
    if (!out.drive) return FileError::DiskNotReady;

    std::vector<std::string> parts = splitDos(rest);
    out.directory = out.drive->path;
    if (parts.size() > 1 && parts[0].empty()) {
        out.directory.clear();
        parts.erase(parts.begin());
    }
    out.last = parts.back();
    parts.pop_back();
    if (lastIsDirectory) {
        if (!out.last.empty()) parts.push_back(out.last);
        out.last.clear();
    }
    std::vector<Entry> entries;
    for (const std::string& part : parts) {
        if (part == ".") continue;
        if (part == "..") {
            if (out.directory.empty()) return FileError::PathNotFound;
            out.directory.pop_back();
            continue;
        }
        if (FileError error = scanDirectory(hostPathOf(*out.drive, out.directory), entries); error != FileError::None) return error;
        const Entry* e = findEntry(entries, part);
        if (!e || e->kind != Kind::Directory) return FileError::PathNotFound;
        out.directory.push_back(e->host);
    }
    if (!lastIsDirectory && !shortName(out.last)) return FileError::BadFileName;
    return FileError::None;
}

// The DOS name of host entry `name` in host directory `dir`, for showing paths.
std::string dosNameIn(const std::string& dir, const std::string& name) {
    std::vector<Entry> entries;
    if (scanDirectory(dir, entries) == FileError::None)
        for (const Entry& e : entries)
            if (e.host == name) return e.dos;
    auto cp932 = toCp932(name);
    return cp932 ? upperCase(*cp932) : "?";
}

std::string dosPathOf(char letter, const Drive& d) {
    std::string out = std::string(1, letter) + ":\\";
    std::string host = d.root;
    for (std::size_t i = 0; i < d.path.size(); ++i) {
        if (i) out += '\\';
        out += dosNameIn(host, d.path[i]);
        host = joinHost(host, d.path[i]);
    }
    return out;
}

std::string pad(const std::string& s, std::size_t width) {
    return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

std::string entryLine(const std::string& base, const std::string& ext, bool directory, off_t size,
                      time_t modified) {
    using namespace dirListing;
    char field[32];
    if (directory)
        std::snprintf(field, sizeof field, "%-*s", static_cast<int>(kSizeWidth), kDirectoryMark);
    else
        std::snprintf(field, sizeof field, "%*lld", static_cast<int>(kSizeWidth), static_cast<long long>(size));
    struct tm t {};
    localtime_r(&modified, &t);
    char when[32];
    std::snprintf(when, sizeof when, "%02d-%02d-%02d  %02d:%02d", t.tm_year % 100, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min);
    static_assert(kExtensionColumn == kNameColumn + kNameWidth + 1);
    static_assert(kSizeColumn == kExtensionColumn + kExtensionWidth + 1);
    return pad(base, kNameWidth) + " " + pad(ext, kExtensionWidth) + " " + field + " " + when;
}

}  // namespace

std::string currentDirectoryForState() {
    start();
    return dosPathOf(view.current, view.drives[view.current]);
}

char currentDrive() {
    start();
    return view.current;
}

FileError changeDrive(char letter) {
    if (!drive(letter)) return FileError::DiskNotReady;
    view.current = upperLetter(letter);
    return FileError::None;
}

FileError changeDirectory(const std::string& dosPath) {
    Resolved r;
    if (FileError error = resolve(dosPath, true, r); error != FileError::None) return error;
    // The target itself must still be there to be entered.
    struct stat st;
    if (stat(hostPathOf(*r.drive, r.directory).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return FileError::PathNotFound;
    r.drive->path = r.directory;
    return FileError::None;
}

FileError listCurrentDirectory(std::vector<std::string>& lines) {
    lines.clear();
    Drive* d = drive(currentDrive());
    if (!d) return FileError::DiskNotReady;
    struct stat st;
    if (stat(d->root.c_str(), &st) != 0) return FileError::DiskNotReady;
    std::string hostDir = hostPathOf(*d, d->path);
    std::vector<Entry> entries;
    if (FileError error = scanDirectory(hostDir, entries); error != FileError::None) return error;

    std::vector<const Entry*> shown;
    for (const Entry& e : entries)
        if (e.host[0] != '.' && e.kind != Kind::Other) shown.push_back(&e);
    auto split = [](const std::string& dos) {
        std::size_t dot = dos.find('.');
        return std::pair(dos.substr(0, dot), dot == std::string::npos ? "" : dos.substr(dot + 1));
    };
    std::sort(shown.begin(), shown.end(), [&](const Entry* a, const Entry* b) { return split(a->dos) < split(b->dos); });

    lines.push_back(" ドライブ "_sj + currentDrive() + ": のボリュームラベルはありません"_sj);
    lines.push_back(dirListing::directoryLineStart() + currentDirectoryForState());
    lines.emplace_back();
    long files = 0;
    if (!d->path.empty()) {
        time_t now = st.st_mtime;
        if (stat(hostDir.c_str(), &st) == 0) now = st.st_mtime;
        lines.push_back(entryLine(".", "", true, 0, now));
        lines.push_back(entryLine("..", "", true, 0, now));
        files += 2;
    }
    for (const Entry* e : shown) {
        auto [base, ext] = split(e->dos);
        lines.push_back(entryLine(base, ext, e->kind == Kind::Directory, e->size, e->modified));
        ++files;
    }
    char totals[80];
    std::snprintf(totals, sizeof totals, " %8ld ", files);
    lines.push_back(totals + "個のファイルがあります"_sj);
    struct statvfs fs;
    unsigned long long freeBytes = 0;
    if (statvfs(hostDir.c_str(), &fs) == 0) freeBytes = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
    std::snprintf(totals, sizeof totals, " %15llu ", freeBytes);
    lines.push_back(totals + "バイトが使用可能です"_sj);
    return FileError::None;
}

void leaveUnlistableDirectory() {
    start();
    auto listable = [](const std::string& hostDir) {
        DIR* dir = opendir(hostDir.c_str());
        if (dir) closedir(dir);
        return dir != nullptr;
    };
    auto retreat = [&](Drive& d) {
        while (!d.path.empty() && !listable(hostPathOf(d, d.path))) d.path.pop_back();
        return listable(d.root);
    };
    Drive* d = drive(view.current);
    if (d && retreat(*d)) return;
    view.current = 'C';
    retreat(view.drives['C']);
}

FileError readDosFile(const std::string& dosName, std::string& contents, std::size_t maxBytes) {
    contents.clear();
    Resolved r;
    if (FileError error = resolve(dosName, false, r); error != FileError::None) return error;
    std::string hostDir = hostPathOf(*r.drive, r.directory);
    std::vector<Entry> entries;
    if (FileError error = scanDirectory(hostDir, entries); error != FileError::None) return error;
    const Entry* e = findEntry(entries, r.last);
    if (!e) return FileError::FileNotFound;
    // Non-blocking, so that a pipe or device listed under a figure's name
    // cannot hang the program; only a plain file is read.
    int fd = open(joinHost(hostDir, e->host).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return readError(errno);
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return FileError::FileNotFound;
    }
    char buffer[65536];
    while (contents.size() < maxBytes) {
        ssize_t n = read(fd, buffer, std::min(sizeof buffer, maxBytes - contents.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            contents.clear();
            return FileError::DiskNotReady;
        }
        if (n == 0) break;
        contents.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return FileError::None;
}

FileError replaceDosFile(const std::string& dosName, const std::string& contents) {
    Resolved r;
    if (FileError error = resolve(dosName, false, r); error != FileError::None) return error;
    std::string hostDir = hostPathOf(*r.drive, r.directory);
    std::vector<Entry> entries;
    if (FileError error = scanDirectory(hostDir, entries); error != FileError::None) return error;
    std::string hostName;
    std::optional<mode_t> keepMode;
    if (const Entry* e = findEntry(entries, r.last)) {
        if (e->kind == Kind::Directory) return FileError::BadFileName;
        hostName = e->host;
        // The rename below would replace even a read-only file, which opening
        // it for writing would not.
        if (access(joinHost(hostDir, hostName).c_str(), W_OK) != 0 && (errno == EACCES || errno == EPERM))
            return FileError::WriteProtected;
        struct stat st;
        if (stat(joinHost(hostDir, hostName).c_str(), &st) == 0 && S_ISREG(st.st_mode)) keepMode = st.st_mode & 07777;
    } else {
        auto converted = toHost(r.last);
        if (!converted) return FileError::BadFileName;
        hostName = *converted;
    }
    std::string target = joinHost(hostDir, hostName);

    // The temporary file is a dot-file, so no listing ever shows it.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = joinHost(hostDir, ".rokuro-" + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp");
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return writeError(errno);
    }
    if (fd < 0) return FileError::DiskNotReady;
    // After a failure the temporary file goes; the old file stays as it was.
    auto discard = [&](int e) {
        unlink(temp.c_str());
        return writeError(e);
    };
    auto fail = [&](int e) {
        close(fd);
        return discard(e);
    };
    std::size_t written = 0;
    while (written < contents.size()) {
        ssize_t n = write(fd, contents.data() + written, contents.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(errno);
        written += static_cast<std::size_t>(n);
    }
    if (keepMode && fchmod(fd, *keepMode) != 0) return fail(errno);
    if (fsync(fd) != 0) return fail(errno);
    if (close(fd) != 0) return discard(errno);
    if (rename(temp.c_str(), target.c_str()) != 0) return discard(errno);
    int dirFd = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return FileError::None;
}

std::vector<std::pair<std::string, std::string>> dosNamesOf(const std::string& hostDirectory) {
    std::vector<Entry> entries;
    std::vector<std::pair<std::string, std::string>> names;
    scanDirectory(hostDirectory, entries);
    for (const Entry& e : entries) names.emplace_back(e.host, e.dos);
    return names;
}

void resetDosView() { view = View{}; }
