/*
 * Turns a snapshot item into a file: writeSnapshot picks the writer by the item's kind, and the
 * writers read the screen model and the globals as they are at that moment. The key list alone
 * comes from the caller. Apart from the picture, all content is built in memory and goes through
 * writeFile. Each writer returns success as a bool, and writeSnapshot turns a failure into a
 * message and ProgramEnd.
 */
#include "backends/headless/snapshots.h"

#include <cstdio>
#include <fstream>

#include "backends/headless/state_json.h"
#include "platform/backend/backend.h"
#include "platform/display/png.h"
#include "platform/display/screen_model.h"
#include "platform/text/cp932.h"
#include "platform/text/json_string.h"

namespace {

bool writeScreenPng(const std::string& path) {
    // Static because a whole screen of 32-bit pixels is large for the stack; compose fills it anew
    // for each picture.
    static uint32_t rgb[kScreenWidth * kScreenHeight];
    screenModel().compose(rgb);
    return writePng(path, rgb, kScreenWidth, kScreenHeight);
}

bool writeFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Closing flushes the buffered data, so the stream is tested only afterwards and a late write
    // error still counts. A file that did not open also ends up as false here.
    out.close();
    return static_cast<bool>(out);
}

bool writePlane(const std::string& path) {
    const auto& plane = screenModel().plane;
    // plane is a reference, so sizeof gives the size of the whole array, and its bytes are written
    // raw without a header.
    return writeFile(path, std::string(reinterpret_cast<const char*>(&plane[0][0]), sizeof plane));
}

bool writeText(const std::string& path) {
    std::string all;
    for (int r = 0; r < kTextRows; ++r) all += screenModel().rowUtf8(r) + "\n";
    return writeFile(path, all);
}

bool writeState(const std::string& path) { return writeFile(path, globalsJson()); }

// A key string as JSON text: the bytes as code points, the CP932 ones
// converted (a two-character key's "\0" stays one character).
std::string keyUtf8(const std::string& key) {
    return key.size() == 2 && key[0] == '\0' ? std::string(1, '\0') + key.substr(1) : utf8(key);
}

}  // namespace

std::string screenKeysJson(const ScreenKeys& shown) {
    std::string json = "{\"screen\": " + jsonString(shown.screen) + ", \"keys\": [";
    for (std::size_t i = 0; i < shown.keys.size(); ++i) {
        const ScreenKey& k = shown.keys[i];
        json += std::string(i ? ",\n  " : "\n  ") + "{\"key\": " + jsonString(keyUtf8(k.key)) +
                ", \"cap\": " + jsonString(utf8(k.cap)) + ", \"label\": " + jsonString(utf8(k.label)) +
                ", \"onScreen\": " + (k.onScreen ? "true" : "false") + "}";
    }
    return json + "\n]}\n";
}

void writeSnapshot(const ScriptItem& item, const ScreenKeys& shown) {
    bool ok = false;
    switch (item.kind) {
        case ScriptItem::Screen: ok = writeScreenPng(item.path); break;
        case ScriptItem::Plane: ok = writePlane(item.path); break;
        case ScriptItem::Text: ok = writeText(item.path); break;
        case ScriptItem::State: ok = writeState(item.path); break;
        case ScriptItem::Keys: ok = writeFile(item.path, screenKeysJson(shown)); break;
        // Input items return here, before the test of ok, which is still false for them.
        default: return;
    }
    if (!ok) {
        std::fprintf(stderr, "rokuro-headless: script line %d: cannot write %s\n", item.line, item.path.c_str());
        throw ProgramEnd{2};
    }
}
