/*
 * Keeps two stacks of whole drawing states, each with the state nearest the present at its back,
 * and carries them as text. Undo and redo take the back of one stack and push the caller's current
 * state on the other; putting the returned state in force is left to the caller. The writers put a
 * blank before each word, and TextReader takes the words in the same order, so one fault anywhere
 * refuses the text whole.
 */
#include "state/history.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace {

// Unlike ==, this tells -0 from +0 and finds a NaN equal to itself.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// ---- the history as text ----------------------------------------------------------
// "rokuro-history-1 <undo states> <redo states>", then each state, oldest
// undo state first, then the redo states in their order. A state is its
// floats (each as the eight hex digits of its bits), its three arrays (a
// count, then the values up to the last one that is not +0) and its two
// strings (their bytes in hex, "-" for none), all separated by one blank.

constexpr std::string_view kTextMark = "rokuro-history-1";
// More than any data name or formula the program keeps.
constexpr std::size_t kMaxTextString = 1 << 16;

constexpr char kHex[] = "0123456789abcdef";

// Goes from the top four bits down: 1.0f is written as 3f800000. Bits instead of decimals bring
// every value back exactly.
void putFloat(std::string& out, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    out += ' ';
    for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(bits >> shift) & 0xf];
}

// An array of 5 followed by +0 throughout becomes "1 40a00000"; one that is all +0 becomes just
// "0".
void putArray(std::string& out, const float (&values)[kMaxPoints + 1]) {
    std::size_t n = kMaxPoints + 1;
    while (n > 0 && sameBits(values[n - 1], 0.0f)) --n;
    out += ' ' + std::to_string(n);
    for (std::size_t i = 0; i < n; ++i) putFloat(out, values[i]);
}

// The dash keeps an empty string from leaving two blanks in a row, which word() refuses.
void putString(std::string& out, const std::string& s) {
    out += ' ';
    if (s.empty()) out += '-';
    // Unsigned, because a CP932 byte above 7f could otherwise be negative and index before kHex.
    for (unsigned char c : s) {
        out += kHex[c >> 4];
        out += kHex[c & 0xf];
    }
}

// The text names no fields, so this order must match TextReader::state() exactly.
void putState(std::string& out, const EditState& s) {
    const Profile& p = s.profile;
    for (float v : {p.pointCount, p.axis.x, p.axis.y, p.axis.dx, p.axis.dy, s.linkPending, s.verticalNext,
                    s.horizontalNext, s.previousVertexX, s.previousVertexY, s.cursorX, s.cursorY})
        putFloat(out, v);
    putArray(out, p.vertexX);
    putArray(out, p.vertexY);
    putArray(out, p.linkFlag);
    putString(out, s.dataName);
    putString(out, s.figureFormula);
}

// Reads the text's blank-separated words in turn; any fault sticks.
class TextReader {
public:
    explicit TextReader(std::string_view text) : rest_(text) {}

    bool ok() const { return ok_; }
    // What is left after the words read.
    std::string_view rest() const { return ok_ ? rest_ : std::string_view{}; }
    bool atEnd() const { return ok_ && rest_.empty(); }

    std::string_view word() {
        if (!ok_) return {};
        if (rest_.empty()) return fail();
        const std::size_t blank = rest_.find(' ');
        const std::string_view w = rest_.substr(0, blank);
        // The last word has no blank after it and leaves the rest empty, which is how atEnd()
        // knows the end.
        rest_ = blank == std::string_view::npos ? std::string_view{} : rest_.substr(blank + 1);
        // Two blanks in a row, or one at the end, are not what text() writes.
        if (w.empty() || (blank != std::string_view::npos && rest_.empty())) return fail();
        return w;
    }

    // A decimal count of at most `most`.
    std::size_t count(std::size_t most) {
        const std::string_view w = word();
        std::size_t n = 0;
        // Nine digits at most keep n from overflowing; a longer word still runs through the loop,
        // but the result is then 0.
        if (w.size() > 9) fail();
        for (char c : w) {
            if (c < '0' || c > '9') return fail(), 0;
            n = n * 10 + static_cast<std::size_t>(c - '0');
        }
        if (n > most) fail();
        return ok_ ? n : 0;
    }

    float number() {
        const std::string_view w = word();
        if (w.size() != 8) fail();
        std::uint32_t bits = 0;
        for (char c : w) {
            const int d = digit(c);
            if (d < 0) return fail(), 0.0f;
            bits = bits << 4 | static_cast<std::uint32_t>(d);
        }
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return ok_ ? v : 0.0f;
    }

    // Values past the count are not touched, so the zeros putArray cut off come back only in an
    // array that starts as +0.
    void array(float (&values)[kMaxPoints + 1]) {
        const std::size_t n = count(kMaxPoints + 1);
        for (std::size_t i = 0; i < n && ok_; ++i) values[i] = number();
    }

    // An empty result can mean a dash or a fault; ok() tells which.
    std::string string() {
        const std::string_view w = word();
        if (w == "-" || !ok_) return {};
        if (w.size() % 2 != 0 || w.size() / 2 > kMaxTextString) return fail(), std::string{};
        std::string s;
        for (std::size_t i = 0; i < w.size(); i += 2) {
            const int high = digit(w[i]), low = digit(w[i + 1]);
            if (high < 0 || low < 0) return fail(), std::string{};
            s += static_cast<char>(high << 4 | low);
        }
        return s;
    }

    EditState state() {
        EditState s;
        Profile& p = s.profile;
        for (float* v : {&p.pointCount, &p.axis.x, &p.axis.y, &p.axis.dx, &p.axis.dy, &s.linkPending, &s.verticalNext,
                         &s.horizontalNext, &s.previousVertexX, &s.previousVertexY, &s.cursorX, &s.cursorY})
            *v = number();
        array(p.vertexX);
        array(p.vertexY);
        array(p.linkFlag);
        s.dataName = string();
        s.figureFormula = string();
        return s;
    }

private:
    // Lower-case hex only, as text() writes it.
    static int digit(char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; }
    // Returns an empty view so that word() can return it directly; after this every further word
    // is empty too.
    std::string_view fail() {
        ok_ = false;
        return {};
    }

    std::string_view rest_;
    bool ok_ = true;
};

}  // namespace

bool sameEditState(const EditState& a, const EditState& b) {
    // The size check rules out padding, whose stray bytes would make memcmp see a difference
    // between equal profiles.
    static_assert(
        std::is_trivially_copyable_v<Profile> && sizeof(Profile) == sizeof(float) * (1 + 3 * (kMaxPoints + 1) + 4),
        "Profile is compared as plain floats");
    // The arrays are compared over their full length, so a vertex beyond pointCount counts as a
    // difference too.
    return std::memcmp(&a.profile, &b.profile, sizeof(Profile)) == 0 && sameBits(a.linkPending, b.linkPending) &&
           sameBits(a.verticalNext, b.verticalNext) && sameBits(a.horizontalNext, b.horizontalNext) &&
           sameBits(a.previousVertexX, b.previousVertexX) && sameBits(a.previousVertexY, b.previousVertexY) &&
           sameBits(a.cursorX, b.cursorX) && sameBits(a.cursorY, b.cursorY) && a.dataName == b.dataName &&
           a.figureFormula == b.figureFormula;
}

// A new edit ends the line of undone states, even with a depth of 0. When full, the oldest goes:
// with depth 3, A B C and then D leaves B C D.
void EditHistory::record(const EditState& before) {
    redo_.clear();
    if (depth_ == 0) return;
    if (undo_.size() == depth_) undo_.pop_front();
    undo_.push_back(before);
}

// With nothing to undo both stacks stay as they are, and current is not kept.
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

// Walks from the present outwards on each side and stops at the first state with another name.
// With undo names A, B, A, renaming A to C gives A, B, C: the older A lies beyond B and keeps its
// name.
void EditHistory::rename(const std::string& from, const std::string& to) {
    for (std::deque<EditState>* side : {&undo_, &redo_})
        for (auto s = side->rbegin(); s != side->rend() && s->dataName == from; ++s) s->dataName = to;
}

void EditHistory::clear() {
    undo_.clear();
    redo_.clear();
}

// An empty history still gives a full text, "rokuro-history-1 0 0".
std::string EditHistory::text() const {
    std::string out(kTextMark);
    out += ' ' + std::to_string(undo_.size()) + ' ' + std::to_string(redo_.size());
    for (const std::deque<EditState>* side : {&undo_, &redo_})
        for (const EditState& s : *side) putState(out, s);
    return out;
}

// The old history is gone even when the text is refused.
bool EditHistory::readText(std::string_view text) {
    clear();
    TextReader in(text);
    const bool marked = in.word() == kTextMark;
    // A text with more states than this history's depth is refused, not shortened.
    const std::size_t undoStates = in.count(depth_);
    // Redo never holds more states than undo can.
    const std::size_t redoStates = in.count(depth_);
    // Read aside first, so that a fault in a late state leaves no half-filled history.
    std::deque<EditState> undo, redo;
    for (std::size_t i = 0; i < undoStates && in.ok(); ++i) undo.push_back(in.state());
    for (std::size_t i = 0; i < redoStates && in.ok(); ++i) redo.push_back(in.state());
    if (!marked || !in.atEnd()) return false;
    undo_ = std::move(undo);
    redo_ = std::move(redo);
    return true;
}

std::string carriedText(const std::string& dataName, const EditHistory& history) {
    std::string out;
    putString(out, dataName);
    // Drops the blank putString puts in front, since the reader refuses a text that starts with
    // one. The name "a" with an empty history gives "61 rokuro-history-1 0 0".
    return out.substr(1) + ' ' + history.text();
}

// The text must not be a view of dataName, which is overwritten while the rest is still to be
// read.
bool readCarriedText(std::string_view text, std::string& dataName, EditHistory& history) {
    TextReader in(text);
    dataName = in.string();
    if (in.ok() && history.readText(in.rest())) return true;
    dataName.clear();
    // Needed when the name itself is faulty, as readText has then not run and cleared anything.
    history.clear();
    return false;
}
