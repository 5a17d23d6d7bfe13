/*
 * Gives each host entry a DOS 8.3 name and keeps it stable through the caller's names map.
 * giveDosNames works in passes whose order matters: remembered names are claimed first, records of
 * vanished files are dropped or held in reserve, names that already fit take their upper-case form
 * from shortDosName, and the rest get numbered aliases built on aliasPart. The taken set runs
 * through all passes, so a later one yields to an earlier one.
 */
#include "platform/dos/dos_names.h"

#include <set>
#include <string_view>

#include "platform/text/cp932.h"

namespace {

// A character allowed in a DOS file name (the dot is the separator).
bool validNameChar(const std::string& s, std::size_t i) {
    unsigned char c = s[i];
    // Two-byte characters pass before the byte tests, and validNamePart steps over them whole,
    // since a CP932 second byte may equal "\" (0x5C).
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
        auto converted = exactCp932(hostPart.substr(i, n));
        std::string piece = converted && !converted->empty() && validNameChar(*converted, 0) &&
                                    charLength(*converted, 0) == converted->size()
                                ? dosUpperCase(*converted)
                                : "_";
        // Stops at the first piece that does not fit, even if a later one would; a two-byte
        // character is not split.
        if (out.size() + piece.size() > maxBytes) break;
        out += piece;
        i += n;
    }
    return out;
}

}  // namespace

std::string dosUpperCase(const std::string& s) {
    std::string out = s;
    // Stepping by character spares second bytes: the 0x61 in 0x83 0x61 is no "a", and making it
    // 0x41 would give another character.
    for (std::size_t i = 0; i < out.size();) {
        std::size_t n = charLength(out, i);
        if (n == 1 && out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 'a' + 'A');
        i += n;
    }
    return out;
}

std::optional<std::string> shortDosName(const std::string& name) {
    // The first dot splits the name, so "a.b.c" fails on the dot left in its extension, and
    // ".profile" on its empty base. Limits are in bytes: four two-byte characters fill the base.
    std::size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (!validNamePart(base, 8)) return std::nullopt;
    if (dot != std::string::npos && !validNamePart(ext, 3)) return std::nullopt;
    return dosUpperCase(name);
}

std::vector<std::string> giveDosNames(const std::vector<HostEntry>& entries, GivenNames& names) {
    std::vector<std::string> dos(entries.size());
    std::set<std::string> taken;
    auto isTaken = [&](const std::string& n) { return taken.count(n) != 0; };
    std::set<std::string> present;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        present.insert(entries[i].host);
        auto it = names.find(entries[i].host);
        if (it != names.end()) {
            dos[i] = it->second.dos;
            taken.insert(dos[i]);
        }
    }
    // The alias of a vanished file stays reserved: no other file inherits it, and the same host
    // name gets it back on return. A plain name can be worked out again, so its record goes.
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
    // Of "Readme" and "README", both new, the earlier entry takes README and the other goes on to
    // the alias README~1.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!dos[i].empty()) continue;
        auto cp932 = exactCp932(entries[i].host);
        if (!cp932) continue;
        auto name = shortDosName(*cp932);
        if (name && !isTaken(*name)) {
            dos[i] = *name;
            taken.insert(*name);
            names[entries[i].host] = GivenName{*name, false};
        }
    }
    std::map<std::string, int> nextNumber;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!dos[i].empty()) continue;
        const std::string& host = entries[i].host;
        // Here the last dot splits: "archive.tar.gz" gives ARCHIV and GZ, hence ARCHIV~1.GZ.
        std::size_t dot = host.rfind('.');
        std::string prefix = aliasPart(host.substr(0, dot), 6);
        std::string hostExt = dot == std::string::npos ? "" : host.substr(dot + 1);
        std::string ext = dot == std::string::npos || entries[i].directory ? "" : aliasPart(hostExt, 3);
        // Only a name whose extension is "qzt" itself is a figure file; a cut
        // or cleaned-up "qzt~", "qztx" or "q zt" must not look like one.
        if (ext == "QZT" && dosUpperCase(hostExt) != "QZT") ext = "QZ_";
        if (prefix.empty()) prefix = "_";
        // Numbers already tried for this prefix are not tried again.
        int& n = nextNumber[prefix + "." + ext];
        for (;;) {
            std::string number = "~" + std::to_string(++n);
            // From ~10 on the prefix gives way, ARCHIV becoming ARCHI~10. ARCHIT reaches the same
            // name by its own counter, so each candidate is still checked against taken.
            std::string candidate = cutToBytes(prefix, 8 - number.size()) + number + (ext.empty() ? "" : "." + ext);
            if (!isTaken(candidate)) {
                dos[i] = candidate;
                taken.insert(candidate);
                names[host] = GivenName{candidate, true};
                break;
            }
        }
    }
    return dos;
}
