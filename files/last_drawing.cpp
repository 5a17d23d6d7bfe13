/*
 * Keeps each window's current drawing in a file of its own and finds the newest of these at a
 * start. A store takes texts through keep, which outside a burst writes at once and otherwise
 * parks the text for a helper thread. Both paths go through State::write, which claims a free file
 * by its lock on first use; the `writing` flag, guarded by the mutex, lets one thread at a time in
 * there. flush waits until nothing is pending or being written, so the file name and the problem
 * are settled once it returns.
 */
#include "files/last_drawing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "files/figure_file.h"
#include "platform/host/host_file.h"

namespace {

using Clock = std::chrono::steady_clock;
// Edits closer together than this are a burst: only the newest is written.
constexpr auto kWriteGap = std::chrono::milliseconds(100);
// The windows one state directory keeps drawings for at once.
constexpr int kSlots = 64;

// Makes every missing directory of `dir` (mode 0700, as state directories
// are); 0 when it exists afterwards, else an errno value.
int makeDirectories(const std::string& dir) {
    // Goes from the top down, as mkdir makes only one level: /a/b gives /a, then the whole path
    // once no slash is left. The search starts at 1 to skip the root's slash.
    for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        const std::string part = dir.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
        if (slash == std::string::npos) break;
    }
    // EEXIST also comes back when a plain file has the name, so the result is checked to be a
    // directory.
    struct stat st;
    if (stat(dir.c_str(), &st) != 0) return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

std::string directoryOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// Window n's file beside last.qzt: last.qzt itself for the first,
// last-n.qzt for the others; its lock a dot-file beside it.
std::string slotPath(const std::string& first, int n) {
    if (n == 1) return first;
    // The path must end in a four-character suffix: /s/last.qzt with n = 3 gives /s/last-3.qzt.
    const std::string stem = first.substr(0, first.size() - 4);  // without ".qzt"
    return stem + "-" + std::to_string(n) + ".qzt";
}
std::string lockPath(const std::string& file) {
    // /s/last.qzt gives /s/.last.qzt.lock. A lock on the drawing itself would stay with the old
    // file when a write renames a new one over it.
    const std::size_t slash = file.rfind('/');
    return file.substr(0, slash + 1) + "." + file.substr(slash + 1) + ".lock";
}

// Nanoseconds since the epoch of the file's last change, -1 when absent.
long long modified(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

}  // namespace

std::string lastDrawingPath(bool homeDefault) {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + "/rokuro/last.qzt";
    const char* home = std::getenv("HOME");
    if (homeDefault && home && home[0] == '/') return std::string(home) + "/.local/state/rokuro/last.qzt";
    return "";
}

// Meant for when lastDrawingPath returned "" with the same flag: a value set in a variable is
// reported as relative without a look at its first character.
std::string noLastDrawingPlace(bool homeDefault) {
    const char* state = std::getenv("XDG_STATE_HOME");
    const std::string relative =
        state && state[0] != '\0' ? "XDG_STATE_HOME (" + std::string(state) + ") is no absolute path" : "";
    if (!homeDefault)
        return relative.empty() ? "XDG_STATE_HOME is not set (a scripted run keeps its drawing only there)"
                                : relative + " (a scripted run keeps its drawing only there)";
    const char* home = std::getenv("HOME");
    const std::string noHome =
        home && home[0] != '\0' ? "HOME (" + std::string(home) + ") is no absolute path" : "HOME is not set";
    return (relative.empty() ? "XDG_STATE_HOME is not set" : relative) + " and " + noHome;
}

bool usableLastDrawing(const std::string& text) {
    // A count below 2 can parse without error but reads no vertex from the text, hence the extra
    // test.
    Profile check;
    return parseFigureFile(text, check) == FileError::None && check.pointCount >= 2;
}

std::string readLastDrawing(const std::string& path, std::string& problem) {
    problem.clear();
    std::string text;
    if (int error = readHostFile(path, text, kFigureFileCap + 1)) {
        problem = error == ENOENT
                      ? "no last drawing kept in " + path + "; starting with an empty drawing"
                      : "cannot read " + path + " (" + std::strerror(error) + "); starting with an empty drawing";
        return "";
    }
    if (!usableLastDrawing(text)) {
        problem = path + " is no figure file; starting with an empty drawing";
        return "";
    }
    return text;
}

std::string newestLastDrawing(const std::string& path) {
    std::string newest = path;
    long long newestTime = modified(path);
    // Looks at every slot, as closed windows can leave gaps. An absent file counts as -1 and so
    // loses to a present one; on equal times the lower number stays.
    for (int n = 2; n <= kSlots; ++n) {
        const std::string other = slotPath(path, n);
        const long long t = modified(other);
        if (t > newestTime) {
            newest = other;
            newestTime = t;
        }
    }
    return newest;
}

std::string lastDrawingToStart(const std::string& path, const std::string& why) {
    std::string problem = "no place for the last drawing: " + why;
    const std::string text = path.empty() ? "" : readLastDrawing(newestLastDrawing(path), problem);
    if (text.empty()) std::fprintf(stderr, "rokuro: %s\n", problem.c_str());
    return text;
}

// ---- one window's store -------------------------------------------------------------

struct LastDrawingStore::State {
    std::string first;  // last.qzt

    // Touched only by the one writing (under `writing`).
    bool directoryMade = false;
    // Stays open as long as the store: closing it frees the slot for other windows.
    int lock = -1;       // this window's lock, once taken
    std::string mine;    // this window's file, once it has one
    bool swept = false;  // the directory's left-over temporaries removed

    mutable std::mutex m;
    std::condition_variable changed;
    std::string pending;
    bool hasPending = false;
    bool writing = false;
    bool flushing = false;
    bool stopping = false;
    Clock::time_point lastWrite{};
    std::string problem;  // of the last drawing written
    std::string told;     // the last problem told on stderr
    std::thread worker;

    // Writes one drawing; "" or why not. Called by one thread at a time.
    std::string write(const std::string& text) {
        const std::string dir = directoryOf(first);
        if (!directoryMade) {
            if (int error = makeDirectories(dir)) return "cannot make " + dir + " (" + std::strerror(error) + ")";
            directoryMade = true;
        }
        if (mine.empty()) {
            // The first free slot: a lock held for the run says a window uses it.
            for (int n = 1; n <= kSlots && mine.empty(); ++n) {
                const std::string candidate = slotPath(first, n);
                // O_CLOEXEC keeps the lock from passing to programs started from here, which could
                // otherwise hold the slot after this window ends.
                const int fd = open(lockPath(candidate).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
                if (fd < 0) return "cannot lock " + lockPath(candidate) + " (" + std::strerror(errno) + ")";
                // LOCK_NB makes a slot in use fail at once, so the search goes on to the next
                // instead of waiting for that window to close.
                if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
                    lock = fd;
                    mine = candidate;
                } else {
                    close(fd);
                }
            }
            if (mine.empty()) return "every one of the " + std::to_string(kSlots) + " places in " + dir + " is in use";
        }
        ReplaceOptions options;
        options.sweepTemporaries = !swept;
        ReplaceNotes notes;
        if (int error = replaceHostFile(mine, text, &notes, options)) {
            std::string why = "cannot write " + mine + " (" + std::strerror(error) + ")";
            if (notes.mayBeNew) why += "; it may hold the drawing all the same";
            return why;
        }
        swept = true;
        return "";
    }

    // After a write, under m: the problem kept and told.
    void record(std::string why) {
        problem = std::move(why);
        if (!problem.empty() && problem != told) std::fprintf(stderr, "rokuro: %s\n", problem.c_str());
        // A success resets this to "", so the same reason is told again if it returns after a good
        // write.
        told = problem;
    }

    void work() {
        std::unique_lock<std::mutex> hold(m);
        for (;;) {
            if (!hasPending) {
                // Stopping counts only with nothing pending, so a waiting drawing is still written
                // before the thread ends.
                if (stopping) return;
                changed.wait(hold);
                continue;
            }
            // With the last write ending at 0 ms and texts at 20, 50 and 80 ms, only the one from
            // 80 is written, at about 100. Each wake goes back to the top, so an early wake or a
            // flush is judged afresh.
            const Clock::time_point due = lastWrite + kWriteGap;
            if (!flushing && !stopping && Clock::now() < due) {
                changed.wait_until(hold, due);
                continue;
            }
            std::string text = std::move(pending);
            hasPending = false;
            // Set before the mutex is released: keep then queues instead of writing itself, and
            // flush goes on waiting, while the slow disk work blocks neither from taking the
            // mutex.
            writing = true;
            hold.unlock();
            std::string why = write(text);
            hold.lock();
            lastWrite = Clock::now();
            writing = false;
            record(std::move(why));
            changed.notify_all();
        }
    }
};

LastDrawingStore::LastDrawingStore(std::string path) : s_(std::make_unique<State>()) { s_->first = std::move(path); }

LastDrawingStore::~LastDrawingStore() {
    {
        std::lock_guard<std::mutex> hold(s_->m);
        s_->stopping = true;
    }
    s_->changed.notify_all();
    // The join comes before the close, so that a last drawing is written while the slot is still
    // locked.
    if (s_->worker.joinable()) s_->worker.join();
    if (s_->lock >= 0) close(s_->lock);
}

bool LastDrawingStore::keep(const std::string& text) {
    std::unique_lock<std::mutex> hold(s_->m);
#ifndef __EMSCRIPTEN__
    // In a burst the newest drawing waits for the helper thread.
    if (s_->writing || s_->hasPending || Clock::now() - s_->lastWrite < kWriteGap) {
        s_->pending = text;
        s_->hasPending = true;
        if (!s_->worker.joinable()) s_->worker = std::thread([this] { s_->work(); });
        hold.unlock();
        s_->changed.notify_all();
        // True here means only queued; a failure shows later through flush and problem.
        return true;
    }
#endif
    s_->writing = true;
    hold.unlock();
    std::string why = s_->write(text);
    hold.lock();
    s_->lastWrite = Clock::now();
    s_->writing = false;
    s_->record(std::move(why));
    s_->changed.notify_all();
    return s_->problem.empty();
}

bool LastDrawingStore::flush() {
    std::unique_lock<std::mutex> hold(s_->m);
    s_->flushing = true;
    s_->changed.notify_all();
    s_->changed.wait(hold, [this] { return !s_->hasPending && !s_->writing; });
    s_->flushing = false;
    return s_->problem.empty();
}

std::string LastDrawingStore::path() const {
    std::lock_guard<std::mutex> hold(s_->m);
    return s_->mine;
}

std::string LastDrawingStore::problem() const {
    std::lock_guard<std::mutex> hold(s_->m);
    return s_->problem;
}

std::function<bool(const std::string&)> lastDrawingKeeper(const std::shared_ptr<LastDrawingStore>& store) {
    // The copied shared pointer keeps the store alive as long as the keeper exists.
    return [store](const std::string& text) { return store->keep(text); };
}

std::string LastDrawingStore::endMessage(bool unsaved) {
    // Runs even when there is nothing to say, so that a waiting drawing is written and path and
    // problem are settled.
    const bool kept = flush();
    if (!unsaved) return "";
    if (!kept) return "rokuro: the drawing was not saved, and it could not be kept: " + problem();
    const std::string mine = path();
    const std::string newest = newestLastDrawing(s_->first);
    if (newest == mine)
        return "rokuro: the drawing was not saved; \"rokuro --last\" starts with it again (kept in " + mine + ")";
    return "rokuro: the drawing was not saved; it is kept in " + mine + " (\"rokuro --last\" starts with " + newest +
           ", another window's newer drawing)";
}
