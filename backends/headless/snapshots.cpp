/*
 * Turns the current screen or program state into a file, chosen by the kind of the item. Each
 * writer reads the live screen model or globals when called, so the place of a snapshot in the
 * queue decides what it shows. Each reports success as a bool, and writeSnapshot turns a failure
 * into the end of the run.
 */
#include "backends/headless/snapshots.h"

#include <cstdio>
#include <fstream>

#include "platform/backend/backend.h"
#include "platform/display/png.h"
#include "platform/display/screen_model.h"
#include "backends/headless/state_json.h"

namespace {

bool writeScreenPng(const std::string& path) {
    // Static keeps the full-screen buffer off the stack.
    static uint32_t rgb[kScreenWidth * kScreenHeight];
    screenModel().compose(rgb);
    return writePng(path, rgb, kScreenWidth, kScreenHeight);
}

bool writeFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Closing flushes the data, so a write that fails only then still shows in the stream state
    // tested below.
    out.close();
    return static_cast<bool>(out);
}

bool writePlane(const std::string& path) {
    const auto& plane = screenModel().plane;
    return writeFile(path, std::string(reinterpret_cast<const char*>(&plane[0][0]), sizeof plane));
}

bool writeText(const std::string& path) {
    std::string all;
    for (int r = 0; r < kTextRows; ++r) all += screenModel().rowUtf8(r) + "\n";
    return writeFile(path, all);
}

bool writeState(const std::string& path) { return writeFile(path, globalsJson()); }

}  // namespace

void writeSnapshot(const ScriptItem& item) {
    bool ok = false;
    switch (item.kind) {
        case ScriptItem::Screen: ok = writeScreenPng(item.path); break;
        case ScriptItem::Plane: ok = writePlane(item.path); break;
        case ScriptItem::Text: ok = writeText(item.path); break;
        case ScriptItem::State: ok = writeState(item.path); break;
        // runRemainingSnapshots passes input items as well and relies on this.
        default: return;
    }
    if (!ok) {
        std::fprintf(stderr, "rokuro-headless: script line %d: cannot write %s\n", item.line, item.path.c_str());
        throw ProgramEnd{2};
    }
}
