#include "state/history.h"

#include <cstring>
#include <type_traits>
#include <utility>

namespace {

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

bool sameEditState(const EditState& a, const EditState& b) {
    static_assert(std::is_trivially_copyable_v<Profile> && sizeof(Profile) == sizeof(float) * (1 + 3 * (kMaxPoints + 1) + 4),
                  "Profile is compared as plain floats");
    return std::memcmp(&a.profile, &b.profile, sizeof(Profile)) == 0 && sameBits(a.linkPending, b.linkPending) &&
           sameBits(a.verticalNext, b.verticalNext) && sameBits(a.horizontalNext, b.horizontalNext) &&
           sameBits(a.previousVertexX, b.previousVertexX) && sameBits(a.previousVertexY, b.previousVertexY) &&
           sameBits(a.cursorX, b.cursorX) && sameBits(a.cursorY, b.cursorY) && a.dataName == b.dataName &&
           a.figureFormula == b.figureFormula;
}

void EditHistory::record(const EditState& before) {
    redo_.clear();
    if (depth_ == 0) return;
    if (undo_.size() == depth_) undo_.pop_front();
    undo_.push_back(before);
}

std::optional<EditState> EditHistory::undo(const EditState& current) {
    if (undo_.empty()) return std::nullopt;
    EditState back = std::move(undo_.back());
    undo_.pop_back();
    redo_.push_back(current);
    return back;
}

std::optional<EditState> EditHistory::redo(const EditState& current) {
    if (redo_.empty()) return std::nullopt;
    EditState again = std::move(redo_.back());
    redo_.pop_back();
    undo_.push_back(current);
    return again;
}

void EditHistory::rename(const std::string& from, const std::string& to) {
    for (std::deque<EditState>* side : {&undo_, &redo_})
        for (auto s = side->rbegin(); s != side->rend() && s->dataName == from; ++s) s->dataName = to;
}

void EditHistory::clear() {
    undo_.clear();
    redo_.clear();
}
