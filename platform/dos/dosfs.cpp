#include "platform/dos/dosfs.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <optional>

#include "platform/dos/dos_names.h"
#include "platform/errors/file_error.h"
#include "platform/host/host_file.h"
#include "platform/text/cp932.h"

namespace {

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
        case EINVAL:  // no regular file
        case EACCES:
        case EPERM:
        case ELOOP: return FileError::FileNotFound;
        case ENAMETOOLONG: return FileError::BadFileName;
        case EIO: return FileError::DeviceUnavailable;
        default: return FileError::DiskNotReady;
    }
}

FileError writeError(int e) {
    switch (e) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return FileError::DiskFull;
        case EACCES:
        case EPERM:
        case EROFS: return FileError::WriteProtected;
        // The name stands for something no file can replace: a directory
        // (also one put there during the save), a device or pipe, a name
        // the host cannot take, or a file that cannot be renamed over
        // (another file system mounted on it).
        case EISDIR:
        case ENOTEMPTY:
        case EINVAL:
        case ENAMETOOLONG:
        case EXDEV: return FileError::BadFileName;
        case ENOENT:
        case ENOTDIR:
        case ELOOP: return FileError::PathNotFound;
        // The disk itself failed.
        case EIO: return FileError::DeviceUnavailable;
        default: return FileError::DiskNotReady;
    }
}

std::string joinHost(const std::string& directory, const std::string& name) {
    return directory == "/" ? "/" + name : directory + "/" + name;
}

// The DOS names handed out so far, per host directory: once a name has been
// shown or used it keeps meaning the same host file while the program runs.
using NamesByDirectory = std::map<std::string, GivenNames>;

// A directory that is gone, or that may not be read, cannot be listed or
// looked into: to DOS both are a path that is not there.
FileError openDirectoryError(int e) {
    return e == ENOENT || e == ENOTDIR || e == EACCES || e == EPERM ? FileError::PathNotFound : readError(e);
}

// Every entry of a host directory under its DOS name (see giveDosNames);
// dot-files are left out altogether. An entry whose path is longer than the
// host allows can be neither opened nor entered: it is left out too, and
// `tooLong` says so.
FileError scanDirectory(const std::string& hostDir, std::vector<Entry>& entries, NamesByDirectory& given,
                        bool* tooLong = nullptr) {
    entries.clear();
    if (tooLong) *tooLong = false;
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
        } else if (errno == ENAMETOOLONG && tooLong) {
            *tooLong = true;
        }
        entries.push_back(std::move(e));
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.host < b.host; });
    std::vector<HostEntry> hostEntries;
    for (const Entry& e : entries) hostEntries.push_back({e.host, e.kind == Kind::Directory});
    std::vector<std::string> names = giveDosNames(hostEntries, given[hostDir]);
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i].dos = names[i];
    return FileError::None;
}

const Entry* findEntry(const std::vector<Entry>& entries, const std::string& dosName) {
    std::string wanted = dosUpperCase(dosName);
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
    NamesByDirectory names;
};

View view;

FileError scanDirectory(const std::string& hostDir, std::vector<Entry>& entries, bool* tooLong = nullptr) {
    return scanDirectory(hostDir, entries, view.names, tooLong);
}

// The host name of a file no longer in host directory `hostDir` that alias
// `dosName` was given to, or null.
const std::string* vanishedHostName(const std::string& hostDir, const std::string& dosName) {
    auto names = view.names.find(hostDir);
    if (names == view.names.end()) return nullptr;
    std::string wanted = dosUpperCase(dosName);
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

char upperLetter(char letter) {
    return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
}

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
        if (FileError error = scanDirectory(hostPathOf(*out.drive, out.directory), entries); error != FileError::None)
            return error;
        const Entry* e = findEntry(entries, part);
        if (!e || e->kind != Kind::Directory) return FileError::PathNotFound;
        out.directory.push_back(e->host);
    }
    if (!lastIsDirectory && !shortDosName(out.last)) return FileError::BadFileName;
    return FileError::None;
}

// The DOS name of host entry `name` in host directory `dir`, for showing paths.
std::string dosNameIn(const std::string& dir, const std::string& name) {
    std::vector<Entry> entries;
    if (scanDirectory(dir, entries) == FileError::None)
        for (const Entry& e : entries)
            if (e.host == name) return e.dos;
    auto cp932 = exactCp932(name);
    return cp932 ? dosUpperCase(*cp932) : "?";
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

// "X:\A\B", or "X:\?" when the current directory is not known.
std::string dosPathOf(char letter, const Drive& d) {
    std::string out = std::string(1, letter) + ":\\";
    if (d.lost) return out + "?";
    std::vector<std::string> parts = dosComponentsOf(d);
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "\\" : "") + parts[i];
    return out;
}

// Reads drive `letter`'s current directory for a listing.
FileError readDirectory(char letter, Drive& d, DosDirectory& out) {
    out = DosDirectory{};
    struct stat st;
    if (stat(d.root.c_str(), &st) != 0) return FileError::DiskNotReady;
    if (d.lost) return FileError::PathNotFound;
    const std::string hostDir = hostPathOf(d, d.path);
    std::vector<Entry> entries;
    if (FileError error = scanDirectory(hostDir, entries, &out.leftOutLongPaths); error != FileError::None)
        return error;
    out.drive = letter;
    out.components = dosComponentsOf(d);
    out.modified = stat(hostDir.c_str(), &st) == 0 ? st.st_mtime : 0;
    struct statvfs fs;
    if (statvfs(hostDir.c_str(), &fs) == 0) out.freeBytes = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
    for (const Entry& e : entries)
        if (e.kind != Kind::Other)
            out.entries.push_back({e.dos, e.kind == Kind::Directory, static_cast<long long>(e.size), e.modified});
    return FileError::None;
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

FileError readCurrentDirectory(DosDirectory& out) {
    Drive* d = drive(currentDrive());
    if (!d) return FileError::DiskNotReady;
    return readDirectory(view.current, *d, out);
}

FileError readNearestDirectoryAbove(DosDirectory& out) {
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
    // A reading that fails moves nothing.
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
    if (FileError error = readDirectory(view.current, view.drives[view.current], out); error != FileError::None) {
        restore();
        out = DosDirectory{};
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
    // Only a plain file is read, and a pipe or device listed under a
    // figure's name cannot hang the program.
    if (int error = readHostFile(joinHost(hostDir, e->host), contents, maxBytes); error != 0) return readError(error);
    return FileError::None;
}

bool dosFileExists(const std::string& dosName) {
    Resolved r;
    if (resolve(dosName, false, r) != FileError::None) return false;
    std::vector<Entry> entries;
    if (scanDirectory(hostPathOf(*r.drive, r.directory), entries) != FileError::None) return false;
    return findEntry(entries, r.last) != nullptr;
}

FileError replaceDosFile(const std::string& dosName, const std::string& contents, ReplaceNotes* notesOut) {
    ReplaceNotes scratch;
    ReplaceNotes& notes = notesOut ? *notesOut : scratch;
    notes = ReplaceNotes{};
    Resolved r;
    if (FileError error = resolve(dosName, false, r); error != FileError::None) return error;
    std::string hostDir = hostPathOf(*r.drive, r.directory);
    std::vector<Entry> entries;
    if (FileError error = scanDirectory(hostDir, entries); error != FileError::None) return error;
    std::string hostName;
    if (const Entry* e = findEntry(entries, r.last)) {
        hostName = e->host;
    } else if (const std::string* vanished = vanishedHostName(hostDir, r.last)) {
        // The alias still means its file, which is written again.
        hostName = *vanished;
    } else {
        auto converted = exactUtf8(r.last);
        if (!converted) return FileError::BadFileName;
        hostName = *converted;
    }
    if (int e = replaceHostFile(joinHost(hostDir, hostName), contents, &notes); e != 0)
        return notes.mayBeNew            ? FileError::MayBeWritten
               : notes.folderNotWritable ? FileError::FolderReadOnly
               : notes.tooLargeForPage   ? FileError::TooLargeForPage
                                         : writeError(e);
    return FileError::None;
}

FileError dosWriteError(int hostError) { return writeError(hostError); }

std::vector<std::pair<std::string, std::string>> dosNamesOf(const std::string& hostDirectory) {
    std::vector<Entry> entries;
    std::vector<std::pair<std::string, std::string>> names;
    scanDirectory(hostDirectory, entries);
    for (const Entry& e : entries) names.emplace_back(e.host, e.dos);
    return names;
}

void resetDosView() { view = View{}; }

void takeStartDirectory() { start(); }
