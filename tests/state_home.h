// A state directory of its own for a test, as XDG_STATE_HOME, removed after
// it; the kept drawings lie in its "rokuro" folder.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace harness {

// Redirects the process environment to a fresh temporary directory for the object's lifetime. Keep
// one instance alive at a time, since the destructor unsets the variable and does not restore an
// earlier value.
struct StateHome {
    std::filesystem::path dir;
    StateHome() {
        // mkdtemp fills in the X's in place, so this must be a writable array.
        char pattern[] = "/tmp/rokuro-state-XXXXXX";
        dir = mkdtemp(pattern);
        setenv("XDG_STATE_HOME", dir.c_str(), 1);
    }
    ~StateHome() {
        unsetenv("XDG_STATE_HOME");
        std::error_code ec;
        // With ec a failed removal is not thrown, which in a destructor would end the program.
        std::filesystem::remove_all(dir, ec);
    }
    // A copy's destructor would remove the directory still in use by the other object.
    StateHome(const StateHome&) = delete;
    StateHome& operator=(const StateHome&) = delete;

    std::string path(const std::string& name) const { return (dir / "rokuro" / name).string(); }
    std::filesystem::path last() const { return path("last.qzt"); }
    // A missing file reads as "", just like an empty one.
    std::string read(const std::string& name = "last.qzt") const {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void write(const std::string& text) const {
        // The constructor makes only the top directory, and ofstream creates no folders.
        std::filesystem::create_directories(last().parent_path());
        std::ofstream(last(), std::ios::binary) << text;
    }
    // Rewriting in place keeps the number, renaming another file over it changes it; 0 means stat
    // failed, as with no file yet.
    ino_t inode() const {
        struct stat st;
        return stat(last().c_str(), &st) == 0 ? st.st_ino : 0;
    }
};

}  // namespace harness
