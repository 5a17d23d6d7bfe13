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

// A listing's lines are shown on the 80 columns of one text row.
constexpr std::size_t kDirectoryLineBytes = 80;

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

// The DOS names handed out so far, per host directory: once a name has been
// shown or used it keeps meaning the same host file while the program runs.
struct GivenName {
    std::string dos;
    bool alias = false;  // made up ("PREFIX~N"), not the host name itself
};
// host directory -> host name -> the name given to it
using GivenNames = std::map<std::string, std::map<std::string, GivenName>>;

// A directory that is gone, or that may not be read, cannot be listed or
// looked into: to DOS both are a path that is not there.
FileError openDirectoryError(int e) {
    return e == ENOENT || e == ENOTDIR || e == EACCES || e == EPERM ? FileError::PathNotFound : readError(e);
}

// Every entry of a host directory under its DOS name; dot-files are left out
// altogether. A name given before is kept. Otherwise a name that fits 8.3
// keeps it (the first in host order wins when two differ only in case), and
// the others get "PREFIX~N" (with the extension for files), N a number never
// given in this directory before. An alias of a vanished file stays reserved,
// so that a newcomer never takes its meaning over; the plain name of one is
// free again.
FileError scanDirectory(const std::string& hostDir, std::vector<Entry>& entries, GivenNames& given) {
    entries.clear();
    DIR* dir = opendir(hostDir.c_str());
    if (!dir) return openDirectoryError(errno);
    while (dirent* d = readdir(dir)) {
        std::string name = d->d_name;
        if (name.empty() || name[0] == '.') continue;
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

    std::map<std::string, GivenName>& names = given[hostDir];
    std::set<std::string> taken;
    auto isTaken = [&](const std::string& n) { return taken.count(n) != 0; };
    std::set<std::string> present;
    for (Entry& e : entries) {
        present.insert(e.host);
        auto it = names.find(e.host);
        if (it != names.end()) {
            e.dos = it->second.dos;
            taken.insert(e.dos);
        }
    }
    for (auto it = names.begin(); it != names.end();) {
        if (present.count(it->first)) {
            ++it;
        } else if (it->second.alias) {
            taken.insert(it->second.dos);
            ++it;
        } else {
            it = names.erase(it);
        }
    }
    for (Entry& e : entries) {
        if (!e.dos.empty()) continue;
        auto cp932 = toCp932(e.host);
        if (!cp932) continue;
        auto dos = shortName(*cp932);
        if (dos && !isTaken(*dos)) {
            e.dos = *dos;
            taken.insert(*dos);
            names[e.host] = GivenName{*dos, false};
        }
    }
    std::map<std::string, int> nextNumber;
    for (Entry& e : entries) {
        if (!e.dos.empty()) continue;
        std::size_t dot = e.host.rfind('.');
        std::string prefix = aliasPart(e.host.substr(0, dot), 6);
        std::string hostExt = dot == std::string::npos ? "" : e.host.substr(dot + 1);
        std::string ext = dot == std::string::npos || e.kind == Kind::Directory ? "" : aliasPart(hostExt, 3);
        // Only a name whose extension is "qzt" itself is a figure file; a cut
        // or cleaned-up "qzt~", "qztx" or "q zt" must not look like one.
        if (ext == "QZT" && upperCase(hostExt) != "QZT") ext = "QZ_";
        if (prefix.empty()) prefix = "_";
        // Numbers already tried for this prefix are not tried again.
        int& n = nextNumber[prefix + "." + ext];
        for (;;) {
            std::string number = "~" + std::to_string(++n);
            std::string candidate = cutToBytes(prefix, 8 - number.size()) + number + (ext.empty() ? "" : "." + ext);
            if (!isTaken(candidate)) {
                e.dos = candidate;
                taken.insert(candidate);
                names[e.host] = GivenName{candidate, true};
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
    // The current directory is not known: drive C: when the directory the
    // program was started in was already gone. Nothing relative to it works.
    bool lost = false;
};

struct View {
    bool started = false;
    char current = 'C';
    std::map<char, Drive> drives;
    GivenNames names;
};

View view;

FileError scanDirectory(const std::string& hostDir, std::vector<Entry>& entries) {
    return scanDirectory(hostDir, entries, view.names);
}

// The host name of a file no longer in host directory `hostDir` that alias
// `dosName` was given to, or null.
const std::string* vanishedHostName(const std::string& hostDir, const std::string& dosName) {
    auto names = view.names.find(hostDir);
    if (names == view.names.end()) return nullptr;
    std::string wanted = upperCase(dosName);
    for (const auto& [host, given] : names->second)
        if (given.alias && given.dos == wanted) return &host;
    return nullptr;
}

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
    // ROKURO_DRIVE_C may give drive C: a root of its own (the web page's
    // storage); the start directory then counts from that root, and is the
    // root when it lies outside.
    const char* rootC = std::getenv("ROKURO_DRIVE_C");
    char resolved[PATH_MAX];
    Drive c{rootC && *rootC && realpath(rootC, resolved) ? resolved : "/", {}};
    // getcwd fails when the directory has been removed; drive C: then has no
    // current directory rather than falling back to the root.
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) && buffer[0] == '/') {
        std::vector<std::string> cwd = splitHost(buffer), root = splitHost(c.root);
        if (cwd.size() >= root.size() && std::equal(root.begin(), root.end(), cwd.begin()))
            c.path.assign(cwd.begin() + static_cast<std::ptrdiff_t>(root.size()), cwd.end());
    } else {
        c.lost = true;
    }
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
    } else if (out.drive->lost) {
        return FileError::PathNotFound;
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

// The DOS names of the directories from the drive's root down to its current
// directory.
std::vector<std::string> dosComponentsOf(const Drive& d) {
    std::vector<std::string> out;
    std::string host = d.root;
    for (const std::string& p : d.path) {
        out.push_back(dosNameIn(host, p));
        host = joinHost(host, p);
    }
    return out;
}

// "X:\A\B"; with maxBytes, the leading directories give way to "…" until it
// fits ("X:\…\PARENT\CURRENT"); the current directory itself always stays.
// "X:\?" when the current directory is not known.
std::string dosPathOf(char letter, const Drive& d, std::size_t maxBytes = std::string::npos) {
    std::string drivePart = std::string(1, letter) + ":\\";
    if (d.lost) return drivePart + "?";
    std::vector<std::string> parts = dosComponentsOf(d);
    auto joined = [&](std::size_t from) {
        std::string out;
        for (std::size_t i = from; i < parts.size(); ++i) out += (i > from ? "\\" : "") + parts[i];
        return out;
    };
    std::string out = drivePart + joined(0);
    for (std::size_t from = 1; out.size() > maxBytes && from < parts.size(); ++from)
        out = drivePart + "…\\"_sj + joined(from);
    // Only a host name that has no DOS name (a dot-directory one was started
    // in) can be this long on its own.
    if (out.size() > maxBytes) out = cutToBytes(out, maxBytes);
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

std::string currentHostDirectory() {
    start();
    const Drive& d = view.drives[view.current];
    return hostPathOf(d, d.path);
}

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
    // The target itself must still be there, and be readable, to be entered:
    // a directory that cannot be listed is of no use as the current one.
    DIR* dir = opendir(hostPathOf(*r.drive, r.directory).c_str());
    if (!dir) return openDirectoryError(errno);
    closedir(dir);
    r.drive->path = r.directory;
    r.drive->lost = false;
    return FileError::None;
}

FileError listCurrentDirectory(std::vector<std::string>& lines) {
    lines.clear();
    Drive* d = drive(currentDrive());
    if (!d) return FileError::DiskNotReady;
    struct stat st;
    if (stat(d->root.c_str(), &st) != 0) return FileError::DiskNotReady;
    if (d->lost) return FileError::PathNotFound;
    std::string hostDir = hostPathOf(*d, d->path);
    std::vector<Entry> entries;
    if (FileError error = scanDirectory(hostDir, entries); error != FileError::None) return error;

    std::vector<const Entry*> shown;
    for (const Entry& e : entries)
        if (e.kind != Kind::Other) shown.push_back(&e);
    auto split = [](const std::string& dos) {
        std::size_t dot = dos.find('.');
        return std::pair(dos.substr(0, dot), dot == std::string::npos ? "" : dos.substr(dot + 1));
    };
    std::sort(shown.begin(), shown.end(), [&](const Entry* a, const Entry* b) { return split(a->dos) < split(b->dos); });

    lines.push_back(" ドライブ "_sj + currentDrive() + ": のボリュームラベルはありません"_sj);
    // The directory line fits its screen row, however deep the directory.
    const std::string& directoryLabel = dirListing::directoryLineStart();
    lines.push_back(directoryLabel + dosPathOf(view.current, *d, kDirectoryLineBytes - directoryLabel.size()));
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

FileError listNearestDirectoryAbove(std::vector<std::string>& lines) {
    start();
    auto listable = [](const std::string& hostDir) {
        DIR* dir = opendir(hostDir.c_str());
        if (dir) closedir(dir);
        return dir != nullptr;
    };
    // The nearest listable directory at or above the drive's current one
    // (its root when that is not known); false when even the root is gone.
    auto above = [&](Drive d, Drive& out) {
        if (d.lost) d.path.clear();
        d.lost = false;
        while (!d.path.empty() && !listable(hostPathOf(d, d.path))) d.path.pop_back();
        out = d;
        return listable(hostPathOf(d, d.path));
    };
    // A listing that fails moves nothing.
    const char currentBefore = view.current;
    const std::map<char, Drive> drivesBefore = view.drives;
    auto restore = [&] {
        view.current = currentBefore;
        view.drives = drivesBefore;
    };
    Drive target;
    Drive* d = drive(view.current);
    if (!d || !above(*d, target)) {
        view.current = 'C';
        if (!above(view.drives['C'], target)) {
            restore();
            return FileError::PathNotFound;
        }
    }
    view.drives[view.current] = target;
    if (FileError error = listCurrentDirectory(lines); error != FileError::None) {
        restore();
        lines.clear();
        return error;
    }
    return FileError::None;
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

namespace {

// Writes `contents` to a temporary file in hostDir and renames it over
// target only once it is complete and synced, so a failure leaves any
// previous file as it was. keepMode: the permission bits the new file gets.
FileError writeThenRename(const std::string& hostDir, const std::string& target, std::optional<mode_t> keepMode,
                          const std::string& contents) {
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

}  // namespace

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
        // it for writing would not. A file without any write bit is read-only
        // as the DOS attribute is, for root too, who may write anything.
        struct stat st;
        if (stat(joinHost(hostDir, hostName).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            if ((st.st_mode & 0222) == 0) return FileError::WriteProtected;
            keepMode = st.st_mode & 07777;
        }
        if (access(joinHost(hostDir, hostName).c_str(), W_OK) != 0 && (errno == EACCES || errno == EPERM))
            return FileError::WriteProtected;
    } else if (const std::string* vanished = vanishedHostName(hostDir, r.last)) {
        // The alias still means its file, which is written again.
        hostName = *vanished;
    } else {
        auto converted = toHost(r.last);
        if (!converted) return FileError::BadFileName;
        hostName = *converted;
    }
    return writeThenRename(hostDir, joinHost(hostDir, hostName), keepMode, contents);
}

FileError replaceHostFile(const std::string& hostPath, const std::string& contents) {
    const std::size_t slash = hostPath.rfind('/');
    const std::string hostDir = slash == std::string::npos ? "." : slash == 0 ? "/" : hostPath.substr(0, slash);
    std::optional<mode_t> keepMode;
    struct stat st;
    if (stat(hostPath.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return FileError::BadFileName;
        if ((st.st_mode & 0222) == 0) return FileError::WriteProtected;
        keepMode = st.st_mode & 07777;
    }
    return writeThenRename(hostDir, hostPath, keepMode, contents);
}

std::vector<std::pair<std::string, std::string>> dosNamesOf(const std::string& hostDirectory) {
    std::vector<Entry> entries;
    std::vector<std::pair<std::string, std::string>> names;
    scanDirectory(hostDirectory, entries);
    for (const Entry& e : entries) names.emplace_back(e.host, e.dos);
    return names;
}

void resetDosView() { view = View{}; }

void takeStartDirectory() { start(); }
