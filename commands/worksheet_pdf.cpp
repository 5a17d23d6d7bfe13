#include "commands/worksheet_pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <filesystem>

namespace {

constexpr double kWidth = 595.28, kHeight = 841.89;  // A4 in points
constexpr double kMargin = 42;
constexpr const char* kFont = "Noto Sans CJK JP";

cairo_status_t collect(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

void font(cairo_t* cr, double size, bool bold = false) {
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

double textWidth(cairo_t* cr, const std::string& s) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    return e.x_advance;
}

void textAt(cairo_t* cr, double x, double y, const std::string& s) {
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, s.c_str());
}

// The UTF-8 characters of s, one string each.
std::vector<std::string> characters(const std::string& s) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

// The pieces a line may break between: a word of letters (Latin, Greek and
// the like, with their signs) is one piece; a blank, and each character of
// a script written without blanks, such as Japanese, is a piece of its own.
std::vector<std::string> breakPieces(const std::string& s) {
    std::vector<std::string> pieces;
    bool inWord = false;
    for (const std::string& c : characters(s)) {
        const bool letter = c != " " && c.size() <= 2;
        if (letter && inWord)
            pieces.back() += c;
        else
            pieces.push_back(c);
        inWord = letter;
    }
    return pieces;
}

// A paragraph broken into lines no wider than `width`, between words or
// between two Japanese characters, from `y` down; returns the y below it. A
// word wider than a line is broken where it must be.
double paragraph(cairo_t* cr, double x, double y, double width, double lineHeight, const std::string& s) {
    std::string line;
    auto endLine = [&] {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        textAt(cr, x, y, line);
        y += lineHeight;
        line.clear();
    };
    for (const std::string& piece : breakPieces(s)) {
        if (!line.empty() && textWidth(cr, line + piece) > width) {
            endLine();
            if (piece == " ") continue;
        }
        if (!line.empty() || textWidth(cr, piece) <= width) {
            line += piece;
            continue;
        }
        for (const std::string& c : characters(piece)) {
            if (!line.empty() && textWidth(cr, line + c) > width) endLine();
            line += c;
        }
    }
    if (!line.empty()) textAt(cr, x, y, line);
    return y + lineHeight;
}

// A picture of the screen scaled to fit the box (x, y, w, h) with its dots
// kept sharp, centred in it; returns the height used.
double picture(cairo_t* cr, const WorksheetPicture& p, double x, double y, double w, double h) {
    if (p.width <= 0 || p.height <= 0) return 0;
    std::vector<uint32_t> dots = p.rgb;
    cairo_surface_t* image = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(dots.data()),
                                                                 CAIRO_FORMAT_RGB24, p.width, p.height, p.width * 4);
    const double scale = std::min(w / p.width, h / p.height);
    cairo_save(cr);
    cairo_translate(cr, x + (w - p.width * scale) / 2, y);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(image);
    return p.height * scale;
}

void line(cairo_t* cr, double x1, double y1, double x2, double y2, double width) {
    cairo_set_line_width(cr, width);
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_stroke(cr);
}

}  // namespace

bool worksheetFontInstalled() {
    std::error_code ec;
    return std::filesystem::exists("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", ec);
}

std::string worksheetPdf(const Worksheet& sheet, bool answers) {
    std::string bytes;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(collect, &bytes, kWidth, kHeight);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, sheet.title.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "rokuro");
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    const double right = kWidth - kMargin, inner = right - kMargin;

    // Title, and the line for the name.
    font(cr, 17, true);
    textAt(cr, kMargin, 58, sheet.title + (answers ? sheet.answersMark : ""));
    font(cr, 11);
    const double nameX = kMargin + inner * 0.42;
    textAt(cr, nameX, 90, sheet.nameLine);
    line(cr, nameX + textWidth(cr, sheet.nameLine) + 6, 92, right, 92, 0.8);
    line(cr, kMargin, 104, right, 104, 1.2);

    // The problem.
    font(cr, 10.5);
    double y = 126;
    for (const std::string& p : sheet.problem) y = paragraph(cr, kMargin, y, inner, 16, p) + 3;

    // The pictures: the figure and the solid, then the slices.
    y += 4;
    const double half = (inner - 16) / 2, pictureHeight = 190;
    font(cr, 9.5);
    textAt(cr, kMargin, y, sheet.captionFigure);
    textAt(cr, kMargin + half + 16, y, sheet.captionSolid);
    y += 6;
    const double figureHeight = picture(cr, sheet.figure, kMargin, y, half, pictureHeight);
    const double h1 = std::max(figureHeight, picture(cr, sheet.solid, kMargin + half + 16, y, half, pictureHeight));
    // A scale bar under the figure, as long as the unit at the picture's scale.
    if (sheet.figure.width > 0) {
        const double unit = sheet.scaleDots * std::min(half / sheet.figure.width, pictureHeight / sheet.figure.height);
        const double bx = kMargin + (half - sheet.figure.width * (unit / sheet.scaleDots)) / 2,
                     by = y + figureHeight + 8;
        line(cr, bx, by, bx + unit, by, 1.2);
        line(cr, bx, by - 3, bx, by + 3, 0.8);
        line(cr, bx + unit, by - 3, bx + unit, by + 3, 0.8);
        textAt(cr, bx + unit + 5, by + 3.5, sheet.scaleLabel);
    }
    y += h1 + 32;
    textAt(cr, kMargin, y, sheet.captionSlices);
    y += 6;
    const double h2 = std::max(picture(cr, sheet.slicesSheet, kMargin, y, half, pictureHeight * 0.8),
                               picture(cr, sheet.slicesSolid, kMargin + half + 16, y, half, pictureHeight * 0.8));
    y += h2 + 22;

    // The table: N given, the width and the sum to fill in.
    const double columns[] = {kMargin, kMargin + 70, kMargin + 70 + 170, kMargin + 70 + 170 + 190};
    const double rowHeight = 19;
    font(cr, 10.5, true);
    textAt(cr, columns[0] + 8, y + 13, sheet.headingN);
    textAt(cr, columns[1] + 8, y + 13, sheet.headingStep);
    textAt(cr, columns[2] + 8, y + 13, sheet.headingSum);
    const double top = y;
    y += rowHeight;
    font(cr, 10.5);
    for (const WorksheetRow& row : sheet.rows) {
        textAt(cr, columns[0] + 8, y + 13, std::to_string(row.n));
        if (answers) {
            textAt(cr, columns[1] + 8, y + 13, row.step);
            textAt(cr, columns[2] + 8, y + 13, row.sum);
        }
        y += rowHeight;
    }
    cairo_set_line_width(cr, 0.8);
    for (double ry = top; ry <= y + 0.1; ry += rowHeight) line(cr, columns[0], ry, columns[3], ry, 0.8);
    for (double cx : columns) line(cr, cx, top, cx, y, 0.8);

    // The volume.
    y += 26;
    font(cr, 11, true);
    textAt(cr, kMargin, y, sheet.exactLabel);
    font(cr, 11);
    const double valueX = kMargin + textWidth(cr, sheet.exactLabel) + 14;
    if (answers)
        textAt(cr, valueX, y, sheet.exact);
    else
        line(cr, valueX, y + 3, valueX + 260, y + 3, 0.8);

    font(cr, 8);
    cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
    textAt(cr, kMargin, kHeight - 28, sheet.footer);

    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok ? bytes : std::string();
}
