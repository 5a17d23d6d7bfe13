/*
 * Turns a directory reading into the text lines of a DOS DIR listing. Both public readers fill a
 * local DosDirectory through the file system layer and hand it, with the error, to one helper that
 * resets the caller's outputs and formats only after a successful read. Formatting sorts pointers
 * to the entries, then builds fixed-width lines whose byte offsets come from the shared column
 * constants, so code that reads the lines back can cut them at those offsets.
 */
#include "platform/dos/dir_listing.h"

#include <algorithm>
#include <cstdio>

namespace {

// A listing's lines are shown on the 80 columns of one text row.
constexpr std::size_t kDirectoryLineBytes = 80;

// "X:\A\B"; the leading directories give way to "…" until it fits in
// maxBytes ("X:\…\PARENT\CURRENT"); the current directory itself always
// stays.
std::string shownPath(const DosDirectory& d, std::size_t maxBytes) {
    const std::string drivePart = std::string(1, d.drive) + ":\\";
    const std::vector<std::string>& parts = d.components;
    auto joined = [&](std::size_t from) {
        std::string out;
        for (std::size_t i = from; i < parts.size(); ++i) out += (i > from ? "\\" : "") + parts[i];
        return out;
    };
    std::string out = drivePart + joined(0);
    // Each pass rebuilds the path with one more leading directory dropped: A\B\C becomes "…\B\C",
    // then "…\C". The bound on from keeps the last component in.
    for (std::size_t from = 1; out.size() > maxBytes && from < parts.size(); ++from)
        out = drivePart + "…\\"_sj + joined(from);
    // Only a host name that has no DOS name (a dot-directory one was started
    // in) can be this long on its own.
    if (out.size() > maxBytes) out = cutToBytes(out, maxBytes);
    return out;
}

// A longer string comes back uncut and would push the later columns right.
std::string pad(const std::string& s, std::size_t width) {
    return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

// Name at 0, extension at 9, size at 13, date at 23: 38 bytes in all. A size of ten digits or more
// overruns its nine and shifts the date.
std::string entryLine(const std::string& base, const std::string& ext, bool directory, long long size,
                      time_t modified) {
    using namespace dirListing;
    char field[32];
    if (directory)
        std::snprintf(field, sizeof field, "%-*s", static_cast<int>(kSizeWidth), kDirectoryMark);
    else
        std::snprintf(field, sizeof field, "%*lld", static_cast<int>(kSizeWidth), size);
    struct tm t {};
    localtime_r(&modified, &t);
    char when[32];
    std::snprintf(when, sizeof when, "%02d-%02d-%02d  %02d:%02d", t.tm_year % 100, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                  t.tm_min);
    // The single blanks joined in below are right only while the column constants leave exactly
    // one byte between fields.
    static_assert(kExtensionColumn == kNameColumn + kNameWidth + 1);
    static_assert(kSizeColumn == kExtensionColumn + kExtensionWidth + 1);
    return pad(base, kNameWidth) + " " + pad(ext, kExtensionWidth) + " " + field + " " + when;
}

std::pair<std::string, std::string> split(const std::string& dos) {
    std::size_t dot = dos.find('.');
    return {dos.substr(0, dot), dot == std::string::npos ? "" : dos.substr(dot + 1)};
}

// Outputs are reset before the error is checked, so a failed read never leaves an earlier listing
// behind.
FileError listed(FileError error, const DosDirectory& d, std::vector<std::string>& lines, bool* leftOutLongPaths) {
    lines.clear();
    if (leftOutLongPaths) *leftOutLongPaths = false;
    if (error != FileError::None) return error;
    lines = dirListingLines(d);
    if (leftOutLongPaths) *leftOutLongPaths = d.leftOutLongPaths;
    return FileError::None;
}

}  // namespace

std::vector<std::string> dirListingLines(const DosDirectory& d) {
    std::vector<const DosEntry*> shown;
    for (const DosEntry& e : d.entries) shown.push_back(&e);
    // Comparing base before extension puts "A.C" ahead of "A-B"; as whole strings "-" would sort
    // before ".".
    std::sort(shown.begin(), shown.end(),
              [](const DosEntry* a, const DosEntry* b) { return split(a->name) < split(b->name); });

    std::vector<std::string> lines;
    lines.push_back(" ドライブ "_sj + d.drive + ": のボリュームラベルはありません"_sj);
    // The directory line fits its screen row, however deep the directory.
    const std::string& directoryLabel = dirListing::directoryLineStart();
    lines.push_back(directoryLabel + shownPath(d, kDirectoryLineBytes - directoryLabel.size()));
    lines.emplace_back();
    long files = 0;
    // The root has no components and so gets neither line; elsewhere both carry the listed
    // directory's own time and count in the total.
    if (!d.components.empty()) {
        lines.push_back(entryLine(".", "", true, 0, d.modified));
        lines.push_back(entryLine("..", "", true, 0, d.modified));
        files += 2;
    }
    for (const DosEntry* e : shown) {
        auto [base, ext] = split(e->name);
        lines.push_back(entryLine(base, ext, e->directory, e->size, e->modified));
        // Directories count here as well as files.
        ++files;
    }
    char totals[80];
    std::snprintf(totals, sizeof totals, " %8ld ", files);
    lines.push_back(totals + "個のファイルがあります"_sj);
    std::snprintf(totals, sizeof totals, " %15llu ", d.freeBytes);
    lines.push_back(totals + "バイトが使用可能です"_sj);
    return lines;
}

FileError listCurrentDirectory(std::vector<std::string>& lines, bool* leftOutLongPaths) {
    DosDirectory d;
    FileError error = readCurrentDirectory(d);
    return listed(error, d, lines, leftOutLongPaths);
}

// Success moves the current drive and directory to the one listed; a failure leaves both as they
// were.
FileError listNearestDirectoryAbove(std::vector<std::string>& lines, bool* leftOutLongPaths) {
    DosDirectory d;
    FileError error = readNearestDirectoryAbove(d);
    return listed(error, d, lines, leftOutLongPaths);
}
