// The map in docs/architecture.md against the build, and the include graph
// of the sources: what the include roots of the build cannot refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
// The tests read the source tree itself at run time, so the build has to define ROKURO_SOURCE_DIR
// as a path that still exists then.
const fs::path kRoot = ROKURO_SOURCE_DIR;

// A file that cannot be opened gives an empty string, not an error; the size checks in the tests
// turn that into a failure.
std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// (target, folder) -> the modules and libraries it links.
using ModuleMap = std::map<std::pair<std::string, std::string>, std::set<std::string>>;

// The rokuro_module calls of a CMakeLists.txt text, comments dropped.
ModuleMap cmakeModules(const std::string& cmake) {
    std::string text;
    std::istringstream lines(cmake);
    // A line without '#' is kept whole, since find then gives npos. The newline is put back so
    // that words on neighbouring lines stay apart.
    for (std::string line; std::getline(lines, line);) text += line.substr(0, line.find('#')) + "\n";
    const std::map<std::string, std::string> libraries = {
        {"${ROKURO_PNG}", "libpng"}, {"PkgConfig::SDL2", "SDL2"}, {"PkgConfig::CAIRO", "Cairo"}};
    ModuleMap modules;
    // Captures the target, the folder and everything up to the first closing bracket. [^)] also
    // matches newlines, so a call may run over several lines.
    const std::regex call(R"(rokuro_module\(\s*([^\s)]+)\s+([^\s)]+)([^)]*)\))");
    for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
        std::set<std::string> links;
        std::istringstream words((*it)[3].str());
        // Words between the folder and DEPS, such as EXCLUDE x, are no links and are passed over.
        bool inDeps = false;
        for (std::string word; words >> word;) {
            if (word == "DEPS") {
                inDeps = true;
            } else if (inDeps && word.rfind("rokuro_", 0) == 0) {
                // Drops the 7 characters of "rokuro_", as the table's links column names modules
                // without them: rokuro_a becomes a.
                links.insert(word.substr(7));
            } else if (inDeps) {
                links.insert(libraries.count(word) ? libraries.at(word) : word);
            }
        }
        modules[{(*it)[1].str(), (*it)[2].str()}] = links;
    }
    return modules;
}

// The backticks go first, so that a slash just inside the closing one ends up last and is trimmed
// too: " `lib/a/`" becomes "lib/a".
std::string unquoted(std::string cell) {
    std::string out;
    for (char c : cell)
        if (c != '`') out += c;
    while (!out.empty() && (out.back() == ' ' || out.back() == '/')) out.pop_back();
    while (!out.empty() && out.front() == ' ') out.erase(0, 1);
    return out;
}

// The rows of the module table: | `folder/` | `target` | owns | links |.
ModuleMap documentedModules(const std::string& doc) {
    ModuleMap modules;
    std::istringstream lines(doc);
    for (std::string line; std::getline(lines, line);) {
        // Only rows whose first cell opens with a backtick count, which passes over the heading
        // and the |---| line.
        if (line.rfind("| `", 0) != 0) continue;
        std::vector<std::string> cells;
        // Starts behind the row's leading bar. Each cell ends at a space and a bar, and the next
        // search starts after both.
        std::size_t from = 1;
        for (std::size_t bar; (bar = line.find(" |", from)) != std::string::npos; from = bar + 2)
            cells.push_back(line.substr(from, bar - from));
        if (cells.size() != 4) continue;
        std::set<std::string> links;
        std::istringstream names(cells[3]);
        for (std::string name; std::getline(names, name, ',');)
            if (unquoted(name) != "—") links.insert(unquoted(name));
        // The table gives the folder first, while the key has the target first, as in
        // cmakeModules.
        modules[{unquoted(cells[1]), unquoted(cells[0])}] = links;
    }
    return modules;
}

// Compares both ways: each module of the build needs a row with the same links, and each row needs
// a module.
TEST(ArchitectureMap, ModuleTableIsTheBuildsModules) {
    const ModuleMap built = cmakeModules(readFile(kRoot / "CMakeLists.txt"));
    const ModuleMap documented = documentedModules(readFile(kRoot / "docs/architecture.md"));
    // Two empty maps would agree, so a build file that was not read or no longer matches the
    // pattern has to fail here.
    ASSERT_GT(built.size(), 10u);
    for (const auto& [module, links] : built) {
        const std::string name = module.first + " (" + module.second + ")";
        auto row = documented.find(module);
        if (row == documented.end()) {
            ADD_FAILURE() << name << " has no row in docs/architecture.md";
            continue;
        }
        // Sets iterate in sorted order, so the order of the links in either file does not matter.
        std::string linked, told;
        for (const std::string& l : links) linked += " " + l;
        for (const std::string& l : row->second) told += " " + l;
        EXPECT_EQ(told, linked) << name << ": the row's links differ from its DEPS";
    }
    for (const auto& [module, links] : documented)
        EXPECT_TRUE(built.count(module)) << module.first << " (" << module.second
                                         << ") is in docs/architecture.md but no rokuro_module";
}

// Tries both parsers on small samples that must give the same map: a call in a comment, one over
// two lines, words before DEPS and a library under another name.
TEST(ArchitectureMap, ReadsRowsAndCallsAsWritten) {
    const ModuleMap built = cmakeModules(
        "# rokuro_module(NAME FOLDER [DEPS target...])\n"
        "rokuro_module(rokuro_a lib/a)\n"
        "rokuro_module(rokuro_b lib/b EXCLUDE x PRIVATE y\n  DEPS rokuro_a ${ROKURO_PNG})  # b\n");
    const ModuleMap expected = {{{"rokuro_a", "lib/a"}, {}}, {{"rokuro_b", "lib/b"}, {"a", "libpng"}}};
    EXPECT_EQ(built, expected);
    const ModuleMap documented = documentedModules(
        "| folder | target | owns | links |\n|---|---|---|---|\n"
        "| `lib/a/` | `rokuro_a` | the a | — |\n"
        "| `lib/b/` | `rokuro_b` | the b (`b.h`) | a, libpng |\n");
    EXPECT_EQ(documented, expected);
}

// A source file or header as a node: its path without the extension, so a
// header and its source file are one.
std::string nodeOf(const fs::path& relative) {
    return relative.parent_path().string() + "/" + relative.stem().string();
}

TEST(IncludeGraph, NoFilesIncludeEachOtherRound) {
    std::map<std::string, std::set<std::string>> edges;
    // Only quoted includes are followed. The pattern itself contains )" and so needs the re
    // delimiter.
    const std::regex include(R"re(^\s*#\s*include\s+"([^"]+)")re");
    // A folder not listed here goes unchecked, and a listed one that does not exist makes the
    // iterator throw.
    for (const char* top : {"platform", "state", "solid", "screen", "dialogs", "animation", "shading", "files",
                            "measure", "core", "commands", "backends"}) {
        for (const auto& entry : fs::recursive_directory_iterator(kRoot / top)) {
            const fs::path& path = entry.path();
            if (path.extension() != ".h" && path.extension() != ".cpp") continue;
            const std::string from = nodeOf(fs::relative(path, kRoot));
            std::istringstream lines(readFile(path));
            std::smatch m;
            for (std::string line; std::getline(lines, line);) {
                // Names are looked up from the source root only; one not found there adds no edge.
                if (!std::regex_search(line, m, include) || !fs::exists(kRoot / m[1].str())) continue;
                const std::string to = nodeOf(m[1].str());
                // A source file including its own header would otherwise be a circle of one node.
                if (to != from) edges[from].insert(to);
            }
        }
    }
    ASSERT_GT(edges.size(), 50u);
    // Depth-first search; a node met again while still on the path closes a
    // circle.
    std::map<std::string, int> mark;  // 1 on the path, 2 done
    std::vector<std::string> path;
    std::function<void(const std::string&)> visit = [&](const std::string& node) {
        mark[node] = 1;
        path.push_back(node);
        // edges[node] adds an empty set for a file that includes nothing. Inserting into a
        // std::map leaves the iterators of the running loops valid.
        for (const std::string& next : edges[node]) {
            if (mark[next] == 1) {
                std::string circle;
                // The circle is the path from the earlier visit on: with a, b, c on the path and c
                // including b, it reads b -> c -> b.
                for (auto it = std::find(path.begin(), path.end(), next); it != path.end(); ++it)
                    circle += *it + " -> ";
                ADD_FAILURE() << "include circle: " << circle << next;
            } else if (mark[next] == 0) {
                visit(next);
            }
        }
        // The node leaves the path only after all its includes are done. Left at 1, a header
        // reached by two separate routes would be reported as a circle.
        path.pop_back();
        mark[node] = 2;
    };
    // One start need not reach every file, so each node still unmarked begins a search of its own.
    for (const auto& [node, targets] : edges)
        if (mark[node] == 0) visit(node);
}

}  // namespace
