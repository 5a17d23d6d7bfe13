// The last drawing kept on the host: a figure file in the user's state
// directory, rewritten whenever the drawing changes, so that a quit or a
// closed window loses nothing; `--last` starts with it. Each window keeps its
// own: the first holds last.qzt (a lock on it while it runs), one started
// beside it last-2.qzt, the next last-3.qzt, and so on.
#pragma once

#include <functional>
#include <memory>
#include <string>

// $XDG_STATE_HOME/rokuro/last.qzt (XDG_STATE_HOME counts only as an absolute
// path); without it ~/.local/state/rokuro/last.qzt when homeDefault is set.
// "" when there is no such place.
std::string lastDrawingPath(bool homeDefault);

// Why lastDrawingPath(homeDefault) gives no place, in a few words.
std::string noLastDrawingPlace(bool homeDefault);

// True for a figure file's text that can be started with: one the reader
// takes, of at least two vertices (one with fewer holds no vertex).
bool usableLastDrawing(const std::string& text);

// The figure kept at path when it is usable; otherwise "" with a one-line
// reason in `problem`.
std::string readLastDrawing(const std::string& path, std::string& problem);

// The newest of the windows' files beside last.qzt at path (path itself
// when there is none, or it is as new as any).
std::string newestLastDrawing(const std::string& path);

// For a program's start with --last: the newest figure kept beside path
// (path "" when there is no place, `why` then saying so), or "" after one
// line on stderr saying why there is none.
std::string lastDrawingToStart(const std::string& path, const std::string& why);

// One window's kept drawing. Each drawing is written the way saving writes a
// figure (complete, synced, renamed over the old one), the directories made
// once (private to the user). Edits faster than one per 100 ms (a burst of
// typed digits) are not each written: the newest waits until 100 ms after
// the last write and is then written by a helper thread, so the file always
// holds a whole drawing and, at most 100 ms later, the newest.
class LastDrawingStore {
public:
    // `path`: where the first window keeps its drawing (lastDrawingPath).
    explicit LastDrawingStore(std::string path);
    ~LastDrawingStore();
    LastDrawingStore(const LastDrawingStore&) = delete;
    LastDrawingStore& operator=(const LastDrawingStore&) = delete;

    // Hands over a figure file's text; false when it could not be kept. A
    // failure is told in one line on stderr, unless the one before it was
    // told with the same reason.
    bool keep(const std::string& text);
    // Writes a drawing still waiting, and waits for it; true when the last
    // drawing handed over is kept.
    bool flush();
    // After flush: the file that holds this window's drawing ("" before the
    // first one), and why the last drawing handed over could not be kept
    // ("" when it was).
    std::string path() const;
    std::string problem() const;

    // What the window says as it ends (after a flush), "" for nothing: when
    // the drawing is `unsaved` (changed during the run and in no figure file
    // saved or loaded since), where it is kept, or that it could not be kept
    // and why.
    std::string endMessage(bool unsaved);

private:
    struct State;
    std::unique_ptr<State> s_;
};

// A keeper for the program (setDrawingKeeper) that hands each drawing to
// `store`.
std::function<bool(const std::string&)> lastDrawingKeeper(const std::shared_ptr<LastDrawingStore>& store);
