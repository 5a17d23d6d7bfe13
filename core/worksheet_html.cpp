/*
 * Turns a worksheet into a single HTML page that needs no other file, and saves it. The style
 * sheet is inline and the pictures are embedded as base64 BMP data. The page holds the same sheet
 * twice, blank for the students and then with the answers, both built by one function so that they
 * cannot drift apart. Control enters at writeSlicesWorksheet, which program start-up installs as
 * the worksheet writer: it asks for a file name, has the sheet made from the current drawing,
 * renders it and replaces the file.
 */
#include "core/worksheet_html.h"

#include <map>

#include "files/figure_io.h"
#include "measure/export_dialog.h"
#include "platform/dos/dosfs.h"
#include "platform/text/cp932.h"
#include "state/globals.h"
#include "texts/texts.h"

namespace {

// Low byte first, as BMP headers want it: 1078, or 0x0436, becomes 36 04. Higher bits are dropped,
// which put32 relies on for its two halves.
void put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// Packs three bytes into 24 bits and reads them back as four 6-bit digits. Missing bytes at the
// end count as zero and their digits become "=": the two bytes "BM" give "Qk0=".
std::string base64(const std::string& bytes) {
    static const char* const digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Without the cast to uint8_t, a byte above 0x7F in a signed char would extend its sign
        // over the other bits.
        uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 2]);
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[v & 63] : '=';
    }
    return out;
}

// Text for an HTML element or attribute.
std::string escaped(const std::string& s) {
    std::string out;
    // Going byte by byte, an inserted "&amp;" is not escaped again, and UTF-8 sequences pass
    // unchanged since their bytes match no case. The single quote is not replaced, so attributes
    // filled with this must use double quotes.
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string image(const WorksheetPicture& p, const std::string& alt) {
    // A picture that was never grabbed has width 0 and leaves no tag.
    if (p.width <= 0) return {};
    return "<img alt=\"" + escaped(alt) + "\" width=\"" + std::to_string(p.width) + "\" height=\"" +
           std::to_string(p.height) + "\" src=\"data:image/bmp;base64," + base64(bmpBytes(p)) + "\">";
}

// The answers flag changes only the title's mark, the step and sum cells and the volume line. N is
// printed in both copies, so the blank table keeps its rows.
std::string copy(const Worksheet& s, bool answers) {
    std::string h = "<section class=\"sheet\">\n<h1>" + escaped(s.title) + (answers ? escaped(s.answersMark) : "") +
                    "</h1>\n<p class=\"name\">" + escaped(s.nameLine) + "<span></span></p>\n";
    for (const std::string& p : s.problem) h += "<p>" + escaped(p) + "</p>\n";
    // The scale bar is a percentage of the picture's width, not a length: 10 dots under a picture
    // of 400 come to 2.5%. The width check avoids a division by zero.
    h += "<div class=\"pictures\"><figure><figcaption>" + escaped(s.captionFigure) + "</figcaption>" +
         image(s.figure, s.captionFigure) + "<div class=\"scale\" style=\"width:" +
         std::to_string(s.figure.width > 0 ? 100.0 * s.scaleDots / s.figure.width : 0) + "%\"></div><span>" +
         escaped(s.scaleLabel) + "</span></figure><figure><figcaption>" + escaped(s.captionSolid) + "</figcaption>" +
         image(s.solid, s.captionSolid) + "</figure></div>\n";
    // The second caption is a non-breaking space, which keeps the line's height so that the two
    // pictures start level.
    h += "<div class=\"pictures\"><figure><figcaption>" + escaped(s.captionSlices) + "</figcaption>" +
         image(s.slicesSheet, s.captionSlices) + "</figure><figure><figcaption>&nbsp;</figcaption>" +
         image(s.slicesSolid, s.captionSlices) + "</figure></div>\n";
    h += "<table><tr><th>" + escaped(s.headingN) + "</th><th>" + escaped(s.headingStep) + "</th><th>" +
         escaped(s.headingSum) + "</th></tr>\n";
    for (const WorksheetRow& r : s.rows)
        h += "<tr><td>" + std::to_string(r.n) + "</td><td>" + (answers ? escaped(r.step) : "") + "</td><td>" +
             (answers ? escaped(r.sum) : "") + "</td></tr>\n";
    h += "</table>\n<p class=\"volume\"><b>" + escaped(s.exactLabel) + "</b> " +
         (answers ? escaped(s.exact) : "<span class=\"blank\"></span>") + "</p>\n<p class=\"footer\">" +
         escaped(s.footer) + "</p>\n</section>\n";
    return h;
}

}  // namespace

// Writes an uncompressed BMP with 8 bits per dot: file header, info header, colour table, then the
// rows. Sizes and offsets are computed beforehand, so a change to one part must be carried into
// the header fields.
std::string bmpBytes(const WorksheetPicture& p) {
    std::map<uint32_t, uint8_t> palette;
    // Colours are numbered in order of first appearance, the first dot's being 0. Once 256 are
    // taken, further ones are left out.
    for (uint32_t c : p.rgb)
        if (!palette.count(c) && palette.size() < 256) palette.emplace(c, static_cast<uint8_t>(palette.size()));
    // BMP rows are padded to a multiple of 4 bytes: 312 dots stay 312, 313 take 316.
    const uint32_t rowBytes = (static_cast<uint32_t>(p.width) + 3) / 4 * 4;
    // 14 bytes of file header, 40 of info header and 256 table entries of 4 bytes put the first
    // row at 1078.
    const uint32_t offset = 14 + 40 + 4 * 256;
    std::string b = "BM";
    put32(b, offset + rowBytes * static_cast<uint32_t>(p.height));
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);
    put32(b, static_cast<uint32_t>(p.width));
    put32(b, static_cast<uint32_t>(p.height));  // rows from the bottom
    put16(b, 1);
    put16(b, 8);
    put32(b, 0);
    put32(b, rowBytes * static_cast<uint32_t>(p.height));
    put32(b, 2835);
    put32(b, 2835);
    // The header announces 256 colours however few are used, so the table below is written in full
    // and the offset stays constant.
    put32(b, 256);
    put32(b, 0);
    std::string colours(4 * 256, '\0');
    for (const auto& [rgb, index] : palette) {
        // Table entries run blue, green, red and a zero byte, the reverse of 0xRRGGBB.
        colours[4 * index] = static_cast<char>(rgb & 0xFF);
        colours[4 * index + 1] = static_cast<char>((rgb >> 8) & 0xFF);
        colours[4 * index + 2] = static_cast<char>((rgb >> 16) & 0xFF);
    }
    b += colours;
    // A positive height in the header means bottom row first, so the picture's rows are walked
    // backwards.
    for (int y = p.height - 1; y >= 0; --y) {
        std::string row(rowBytes, '\0');
        for (int x = 0; x < p.width; ++x) {
            const auto at = palette.find(p.rgb[static_cast<std::size_t>(y) * p.width + x]);
            // A colour that found no place in the table takes entry 0, the first dot's colour.
            row[static_cast<std::size_t>(x)] = static_cast<char>(at == palette.end() ? 0 : at->second);
        }
        b += row;
    }
    return b;
}

// Each copy is a .sheet section, and the page break after it puts the answers on paper of their
// own.
std::string worksheetHtml(const Worksheet& s) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<title>" + escaped(s.title) +
           "</title>\n<style>\n"
           "@page { size: A4; margin: 14mm; }\n"
           "body { font-family: 'Noto Sans CJK JP', 'Noto Sans JP', 'Hiragino Sans', 'Yu Gothic', sans-serif;"
           " font-size: 10.5pt; margin: 0; color: #000; }\n"
           ".sheet { width: 182mm; margin: 0 auto; break-after: page; page-break-after: always; }\n"
           "h1 { font-size: 17pt; margin: 0 0 3mm; }\n"
           ".name { text-align: right; border-bottom: 1.2pt solid #000; padding-bottom: 2mm; margin: 0 0 4mm; }\n"
           ".name span { display: inline-block; width: 60mm; border-bottom: 0.8pt solid #000; margin-left: 2mm; }\n"
           "p { margin: 0 0 1.5mm; line-height: 1.45; }\n"
           ".pictures { display: flex; gap: 6mm; margin: 3mm 0; }\n"
           "figure { margin: 0; width: 88mm; }\n"
           "figcaption { font-size: 9.5pt; margin-bottom: 1mm; }\n"
           "img { width: 100%; height: auto; max-height: 66mm; object-fit: contain; image-rendering: pixelated; }\n"
           ".scale { border: 0.8pt solid #000; border-top: none; height: 1.5mm; display: inline-block; }\n"
           "figure > span { font-size: 9pt; margin-left: 1.5mm; }\n"
           "table { border-collapse: collapse; margin: 4mm 0; }\n"
           "th, td { border: 0.8pt solid #000; padding: 1mm 3mm; height: 5.5mm; text-align: left; }\n"
           "th:first-child, td:first-child { width: 18mm; } th, td { min-width: 45mm; }\n"
           ".blank { display: inline-block; width: 90mm; border-bottom: 0.8pt solid #000; }\n"
           ".footer { color: #666; font-size: 8pt; margin-top: 6mm; }\n"
           "</style></head><body>\n" +
           copy(s, false) + copy(s, true) + "</body></html>\n";
}

// Returns the message to show once the file is written, or an empty string when there are fewer
// than two vertices, no name was given or the write failed.
std::string writeSlicesWorksheet(const SliceChoice& choice) {
    if (state::pointCount < 2) return {};
    // Seven bytes of the data name and the "W" fill the eight of a DOS file name: "ABCDEFGHIJ"
    // proposes "ABCDEFGW". Without a data name nothing is proposed.
    const std::string proposal = state::dataName.empty() ? "" : cutToBytes(state::dataName, 7) + "W";
    const std::string name = askOneFileName(proposal, "HTM");
    if (name.empty()) return {};
    // The footer names the figure's own file, or the worksheet's when the drawing has no data
    // name. The name is converted because dataName is CP932 and the page is UTF-8.
    const std::string html = worksheetHtml(makeWorksheet(
        state::profile, state::figureFormula, choice, utf8(state::dataName.empty() ? name : state::dataName + ".qzt")));
    ReplaceNotes notes;
    const FileError error = replaceDosFile(name, html, &notes);
    if (error != FileError::None) reportFileError(error);
    // The notes are reported before the error ends the function, so a failed write passes them on
    // as well.
    reportWriteNotes(notes);
    if (error != FileError::None) return {};
    return fillText(TextId::WorksheetWritten, {name, std::to_string(html.size())});
}
