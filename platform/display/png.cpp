/*
 * Encodes a picture as PNG with libpng, collecting the output in a string through a write
 * callback. Saving to disk encodes everything first, so a picture that cannot be encoded never
 * creates or truncates the file.
 */
#include "platform/display/png.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace {

void append(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void flush(png_structp) {}

}  // namespace

std::string pngBytes(const uint32_t* rgb, int width, int height) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    volatile bool ok = false;  // kept across png's longjmp
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    // libpng reports an error by jumping back here with a nonzero value, which skips the block and
    // goes on to the cleanup. The string and the row buffer are built before this point, so the
    // jump bypasses no destructor.
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &out, append, flush);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint32_t p = rgb[static_cast<size_t>(y) * width + x];
                row[3 * x] = static_cast<png_byte>(p >> 16);
                row[3 * x + 1] = static_cast<png_byte>(p >> 8);
                row[3 * x + 2] = static_cast<png_byte>(p);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    // Drops the bytes written before an error, as empty means failure to the caller.
    if (!ok) out.clear();
    return out;
}

bool writePng(const std::string& path, const uint32_t* rgb, int width, int height) {
    const std::string bytes = pngBytes(rgb, width, height);
    if (bytes.empty()) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing comes first so that it happens even after a short write; it also flushes buffered
    // bytes, so its result counts too.
    return std::fclose(f) == 0 && written;
}
