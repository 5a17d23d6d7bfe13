// rokuro in a web page. Drive C: is the page's own storage (IndexedDB,
// mounted at /rokuro by the page before the program starts); the first start
// leaves a few sample figures there. A figure handed over in the page's link
// (#fig=) is loaded at start. The drawing is kept in the page's storage
// whenever it changes, and the page can start with it; once the program has
// ended, with its data name and undo history as well.
#include <dirent.h>
#include <emscripten.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "backends/web/web_backend.h"
#include "core/last_drawing.h"
#include "core/program.h"
#include "files/figure_file.h"
#include "files/figure_io.h"
#include "files/last_drawing.h"
#include "platform/dos/dosfs.h"
#include "platform/host/host_file.h"
#include "platform/services/backend_support.h"
#include "platform/text/cp932.h"
#include "state/globals.h"
#include "state/profile.h"
#include "texts/language.h"

namespace {

constexpr const char* kDriveC = "/rokuro";
// Present once the samples have been made: a student who deletes them does
// not get them back.
constexpr const char* kSamplesMade = "/rokuro/.samples";

WebBackend* web = nullptr;
// The figure the page started with (the link's, or the last drawing kept).
std::string startedWith;

using Point = std::pair<float, float>;

// One linked piece through the points (x left of the axis, y up).
std::string figureOf(std::initializer_list<Point> points) {
    Profile p;
    int i = 0;
    for (const Point& point : points) {
        ++i;
        p.vertexX[i] = point.first;
        p.vertexY[i] = point.second;
        p.linkFlag[i] = 1;
    }
    p.linkFlag[i] = 0;
    p.pointCount = static_cast<float>(i);
    return figureFileText(p);
}

void makeSamples() {
    struct stat st;
    if (stat(kSamplesMade, &st) == 0) return;
    const std::pair<const char*, std::string> samples[] = {
        {"VASE.qzt",
         figureOf({{0, -120}, {60, -120}, {80, -90}, {100, -30}, {90, 20}, {60, 60}, {40, 90}, {50, 120}, {70, 140}})},
        {"CONE.qzt", figureOf({{0, 120}, {100, -100}, {0, -100}})},
        {"BOWL.qzt",
         figureOf({{0, -60}, {40, -60}, {50, -50}, {100, 0}, {140, 60}, {130, 60}, {90, 10}, {40, -40}, {0, -40}})},
        // A closed profile: its last point is its first, so it sweeps a ring.
        {"RING.qzt", figureOf({{90, 0}, {105, 30}, {135, 30}, {150, 0}, {135, -30}, {105, -30}, {90, 0}})},
    };
    for (const auto& [name, text] : samples) replaceDosFile(name, text);
    if (std::FILE* f = std::fopen(kSamplesMade, "wb")) std::fclose(f);
}

// The figure a file's text gives, as the program would write it; empty when
// the text is no figure.
std::string canonicalFigure(std::string_view text) {
    Profile p;
    if (parseFigureText(text, p) != FileError::None) return {};
    return figureFileText(p);
}

// Whether a figure file in `dir` or below holds `figure`.
bool keptBelow(const std::string& dir, const std::string& figure, int depth) {
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    bool found = false;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = dir + "/" + name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            found = depth < 16 && keptBelow(path, figure, depth + 1);
        } else if (S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= kFigureFileCap && name.size() > 4 &&
                   strcasecmp(name.c_str() + name.size() - 4, ".qzt") == 0) {
            std::string text;
            readHostFile(path, text, kFigureFileCap);  // empty after a failure
            found = canonicalFigure(text) == figure;
        }
        if (found) break;
    }
    closedir(d);
    return found;
}

}  // namespace

// The page's events (backends/web/page/input.js).
extern "C" {
EMSCRIPTEN_KEEPALIVE int rokuro_key_down(int scan, int modifiers, int repeat) {
    return web ? web->keyDown(scan, modifiers, repeat != 0) : 0;
}
EMSCRIPTEN_KEEPALIVE void rokuro_text(const char* utf8) {
    if (web) web->text(utf8);
}
EMSCRIPTEN_KEEPALIVE void rokuro_other_event() {
    if (web) web->otherEvent();
}
EMSCRIPTEN_KEEPALIVE void rokuro_motion(int x, int y) {
    if (web) web->motion(x, y);
}
EMSCRIPTEN_KEEPALIVE void rokuro_button(int x, int y, int right, int down) {
    if (web) web->button(x, y, right != 0, down != 0);
}
EMSCRIPTEN_KEEPALIVE int rokuro_screen_key(int index) { return web && web->pressScreenKey(index) ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int rokuro_kana_lock() { return web && web->kanaLock() ? 1 : 0; }

// Whether leaving the page loses nothing of the drawing: there is none, or a
// figure file on drive C: or what the page started with holds the same figure.
EMSCRIPTEN_KEEPALIVE int rokuro_drawing_kept() {
    if (state::pointIndex() == 0) return 1;
    const std::string figure = figureFileText(state::profile);
    return canonicalFigure(startedWith) == figure || keptBelow(kDriveC, figure, 0) ? 1 : 0;
}
}

// The page's JavaScript below is not C++: the formatter keeps out of it.
// clang-format off
EM_JS(char*, rokuro_start_figure, (), {
    var text = Module.rokuroStartFigure || "";
    var size = lengthBytesUTF8(text) + 1;
    var p = _malloc(size);
    stringToUTF8(text, p, size);
    return p;
});

// `figure`: the drawing the program ended with ("" for none a figure file
// holds); `carried`: its data name and undo history, for the page's restart
// with it.
EM_JS(void, rokuro_ended, (int status, const char* figure, const char* carried), {
    Module.rokuroLast.ended(UTF8ToString(figure), UTF8ToString(carried));
    Module.rokuroEnded(status);
});

// The page's language (page/texts.js): 1 for English.
EM_JS(int, rokuro_page_english, (), { return Module.rokuroLanguage === "en" ? 1 : 0; });

// The last drawing in the browser's storage, outside drive C:.
EM_JS(int, rokuro_keep_last, (const char* text), { return Module.rokuroLast.keep(UTF8ToString(text)) ? 1 : 0; });
// The kept drawing when the page was asked to start with it, else null.
EM_JS(char*, rokuro_last_to_start, (), {
    var text = Module.rokuroLast.toStart();
    if (text === null) return 0;
    var size = lengthBytesUTF8(text) + 1;
    var p = _malloc(size);
    stringToUTF8(text, p, size);
    return p;
});

// What the page's restart with the drawing the program ended with carries
// over ("" for nothing).
EM_JS(char*, rokuro_carried, (), {
    var text = Module.rokuroLast.carried();
    var size = lengthBytesUTF8(text) + 1;
    var p = _malloc(size);
    stringToUTF8(text, p, size);
    return p;
});
// clang-format on

// The figure to start with: the kept drawing when asked for (a bad or
// missing one is one line on the console and an empty start), else the
// link's.
std::string startFigure() {
    if (char* last = rokuro_last_to_start()) {
        std::string text = last;
        std::free(last);
        if (usableLastDrawing(text)) return text;
        std::fprintf(stderr, "rokuro: %s\n",
                     text.empty() ? "no last drawing kept; starting with an empty drawing"
                                  : "the last drawing kept is no figure; starting with an empty drawing");
        return "";
    }
    char* figure = rokuro_start_figure();
    std::string text = figure;
    std::free(figure);
    return text;
}

int main() {
    setLanguage(rokuro_page_english() ? Language::English : Language::Japanese);
    setenv("ROKURO_DRIVE_C", kDriveC, 1);
    chdir(kDriveC);
    makeSamples();
    static WebBackend backend;
    web = &backend;
    installBackend(web);
    setDrawingKeeper([](const std::string& text) { return rokuro_keep_last(text.c_str()) != 0; });
    startedWith = startFigure();
    char* carried = rokuro_carried();
    const std::string carry = carried;
    std::free(carried);
    const int status = runProgram(startedWith, carry);
    web = nullptr;
    rokuro_ended(status, state::pointIndex() < 2 ? "" : drawingFileText().c_str(), carryOver().c_str());
    return status;
}
