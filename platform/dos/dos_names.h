// The rules of DOS file names, on CP932 text alone: upper case as DOS makes
// it, the characters a name may hold, the 8.3 form, and the names a
// directory's entries are shown under ("LONGNA~1.QZT" for a host name that
// does not fit), kept once given.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// Upper case as DOS makes it: ASCII letters only, never the second byte of a
// two-byte character.
std::string dosUpperCase(const std::string& cp932);

// The 8.3 form of a CP932 name, upper case: a base of 1 to 8 bytes and, after
// a dot, an extension of 1 to 3, of the characters DOS allows; nullopt when
// it does not fit.
std::optional<std::string> shortDosName(const std::string& cp932);

// A DOS name given to a host name in one directory.
struct GivenName {
    std::string dos;     // "BASE.EXT" or "BASE", CP932, upper case
    bool alias = false;  // made up ("PREFIX~N"), not the host name itself
};
// host name -> the name given to it, for one directory.
using GivenNames = std::map<std::string, GivenName>;

struct HostEntry {
    std::string host;  // the host's name (UTF-8 bytes)
    bool directory = false;
};

// The DOS names of a directory's entries (in host name order), in their
// order. A name given before is kept. Otherwise a name that fits 8.3 keeps
// it (the first in host order wins when two differ only in case), and the
// others get "PREFIX~N" (with the extension for files), N a number never
// given in this directory before. An alias of a vanished entry stays
// reserved, so that a newcomer never takes its meaning over; the plain name
// of one is free again. `given` is brought up to date.
std::vector<std::string> giveDosNames(const std::vector<HostEntry>& entries, GivenNames& given);
