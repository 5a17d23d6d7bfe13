// The edit history behind undo and redo: the drawing state before each edit
// and the states undone since the last one. Pure: it keeps what it is given
// and touches no global.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "state/profile.h"

// Everything an edit can change: the profile (whole arrays, since shortening
// keeps the values beyond pointCount), the link and [V]/[H] state, the
// cursor's start and the data name.
struct EditState {
    Profile profile;
    float linkPending = 0;
    float verticalNext = 0;
    float horizontalNext = 0;
    float previousVertexX = 0;
    float previousVertexY = 0;
    float cursorX = 0;
    float cursorY = 0;
    std::string dataName;       // CP932
    std::string figureFormula;  // the formula the figure was made from (state::figureFormula)
};

// True when the two hold the same values bit for bit (a value that is no
// number equals itself, and 0 and -0 differ).
bool sameEditState(const EditState& a, const EditState& b);

// How many edits can be undone; an older one is forgotten.
constexpr std::size_t kUndoDepth = 100;

class EditHistory {
public:
    explicit EditHistory(std::size_t depth = kUndoDepth) : depth_(depth) {}

    // An edit was made from `before`: it can be undone, and what had been
    // undone can no longer be redone.
    void record(const EditState& before);
    // The state to go back to, with `current` kept for redo; nothing when
    // there is nothing to undo.
    std::optional<EditState> undo(const EditState& current);
    // The state undone last, with `current` kept for undo; nothing when
    // there is nothing to redo.
    std::optional<EditState> redo(const EditState& current);

    // The drawing was saved under a new data name: the states next to the
    // present one on either side that still have the name it had take the
    // new one, so that undo and redo never forget which file the drawing is
    // in. A load or an erase all, which changed the name, stands between
    // them and the states before it, which keep theirs.
    void rename(const std::string& from, const std::string& to);

    // The history as one line of printable ASCII and back, every value bit
    // for bit, so that it can outlive the run that made it (a restart in the
    // same place). readText takes only what text() writes, within this
    // history's depth; for anything else it leaves the history empty and
    // returns false.
    std::string text() const;
    bool readText(std::string_view text);

    std::size_t undoCount() const { return undo_.size(); }
    std::size_t redoCount() const { return redo_.size(); }
    void clear();

private:
    std::size_t depth_;
    std::deque<EditState> undo_;  // oldest first
    std::deque<EditState> redo_;  // the next to redo last
};

// A run's data name and history as one line of printable ASCII, and back
// (false, both left empty, for anything text() and this did not write).
std::string carriedText(const std::string& dataName, const EditHistory& history);
bool readCarriedText(std::string_view text, std::string& dataName, EditHistory& history);
