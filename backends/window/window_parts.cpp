/*
 * Makes tone samples, the picture and place of the kana marker, and screenshot names, and reads
 * and writes the window's settings. The settings functions share no variables and meet only in the
 * file that windowSettingsPath names. Without a path, reading gives the defaults and writing does
 * nothing.
 */
#include "backends/window/window_parts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "platform/backend/screen_size.h"
#include "platform/display/font.h"

namespace window {

std::vector<int16_t> toneSamples(double frequency, double seconds, int rate) {
    const int count = static_cast<int>(seconds * rate);
    // A short tone spends at most a quarter of its length on each ramp. The lower limit of 1
    // avoids dividing by zero.
    const int ramp = std::max(1, std::min(rate / 200, count / 4));  // 5 ms attack and release
    std::vector<int16_t> samples(static_cast<size_t>(std::max(count, 0)));
    const double step = 2.0 * std::numbers::pi * frequency / rate;
    for (int i = 0; i < count; ++i) {
        double wave = 0;
        // Adds the odd harmonics 1, 3, 5 and 7 at strength 1/k, an approximate square wave. Those
        // at or above half the rate are left out because they would alias: at 44100, a 4000 Hz
        // tone keeps 20000 but not 28000.
        for (int k = 1; k <= 7 && k * frequency < rate / 2.0; k += 2) wave += std::sin(k * step * i) / k;
        const double envelope = std::min({1.0, static_cast<double>(i) / ramp, static_cast<double>(count - i) / ramp});
        // The harmonics add up to less than 1.68, so the peak stays under 11000 and fits 16 bits.
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(wave * envelope * 0.2 * 32767.0);
    }
    return samples;
}

std::vector<uint32_t> kanaMarkerPicture() {
    constexpr uint16_t kGlyphs[] = {0x834A, 0x8369};  // カ, ナ
    std::vector<uint32_t> dots(kMarkerWidth * kMarkerHeight, 0);
    for (int g = 0; g < 2; ++g) {
        const Glyph* glyph = glyphFor(kGlyphs[g], true);
        for (int y = 0; glyph && y < kMarkerHeight; ++y)
            for (int x = 0; x < 16; ++x)
                if (glyph->rows[y] & (0x8000 >> x)) dots[y * kMarkerWidth + g * 16 + x] = 0xFFFFFF;
    }
    return dots;
}

keymap::Viewport kanaMarkerPlace(const keymap::Viewport& view, int w, int h) {
    const int scale = std::max(1, view.h / kScreenHeight);
    const int bottom = h - view.y - view.h, right = w - view.x - view.w;
    const int byBottom = std::min(bottom, kMarkerHeight * scale);
    // The marker is twice as wide as high, so a side margin of 20 allows a height of 10 at most.
    const int byRight = std::min(right / 2, kMarkerHeight * scale);
    const int height = std::max(byBottom, byRight);
    // With no margin at the bottom or right the place is empty, with zero size.
    if (height <= 0) return {};
    keymap::Viewport place{0, 0, 2 * height, height};
    if (byBottom >= byRight) {
        place.x = w - place.w - std::min(4, (bottom - height) / 2);
        place.y = view.y + view.h + (bottom - height) / 2;
    } else {
        place.x = view.x + view.w + (right - place.w) / 2;
        place.y = h - height - std::min(4, (right - place.w) / 2);
    }
    return place;
}

std::string windowSettingsPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative path is ignored and HOME is tried instead.
    if (config && *config == '/') return std::string(config) + "/rokuro/window.conf";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.config/rokuro/window.conf";
    return {};
}

bool stripSetting() {
    const std::string path = windowSettingsPath();
    if (path.empty()) return true;
    std::ifstream in(path);
    // A file that is missing or has no such line leaves the strip shown.
    for (std::string line; std::getline(in, line);)
        if (line == "strip=off") return false;
    return true;
}

std::string languageSetting() {
    const std::string path = windowSettingsPath();
    if (path.empty()) return {};
    std::ifstream in(path);
    std::string language;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("lang=", 0) == 0) language = line.substr(5);
    return language;
}

void keepStripSetting(bool shown) {
    const std::string path = windowSettingsPath();
    if (path.empty()) return;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    // The other lines stay as they were.
    std::vector<std::string> lines;
    {
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("strip=", 0) != 0) lines.push_back(line);
    }
    lines.push_back(shown ? "strip=on" : "strip=off");
    // Written beside the real file, then renamed over it, so a failed write leaves the old
    // settings whole.
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (const std::string& line : lines) out << line << '\n';
        if (!out.flush()) return;
    }
    std::filesystem::rename(temporary, path, error);
}

std::string screenshotName(std::time_t now, const std::function<bool(const std::string&)>& taken) {
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = std::string("rokuro-") + stamp + ".png";
    // The stamp counts whole seconds, so a second picture within one gets "-2", the next "-3". The
    // loop ends only when `taken` returns false.
    for (int n = 2; taken(name); ++n) name = std::string("rokuro-") + stamp + "-" + std::to_string(n) + ".png";
    return name;
}

}  // namespace window
