/*
 * Runs the program's subcommands, which work without the window: they measure a figure, export it
 * as a model, render it to a picture, sum its slices, make it from a formula or print it as a
 * worksheet. runSolidCommand picks a handler by argv[1]; the handler splits the remaining
 * arguments with parseCommandLine, reads them through option and turns the first refusal into one
 * stderr line and a status through fail. Helpers that can refuse return a message, and an empty
 * one means success, so the handlers are chains of early returns. Output files pass outputRefusal
 * first and then go through replaceHostFile, whole in writeOutput or piece by piece for a model.
 * Rendering also needs startUp to run before the shared state globals are set, because the drawing
 * calls take the settings from there.
 */
#include "commands/cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "animation/rotation.h"
#include "commands/worksheet_pdf.h"
#include "core/program.h"
#include "core/worksheet.h"
#include "files/figure_file.h"
#include "formula/figure.h"
#include "measure/cutaway_page.h"
#include "measure/exact_volume.h"
#include "measure/measure_page.h"
#include "measure/slices_page.h"
#include "platform/backend/backend.h"
#include "platform/display/png.h"
#include "platform/display/screen_model.h"
#include "platform/host/host_file.h"
#include "platform/services/platform.h"
#include "platform/text/json_string.h"
#include "shading/shading.h"
#include "solid/cutaway.h"
#include "solid/geometry.h"
#include "solid/mesh.h"
#include "solid/print_set.h"
#include "solid/slices.h"
#include "state/globals.h"
#include "texts/texts.h"

namespace {

// Status for a command line that was understood but could not be carried out: an unreadable or
// unsuitable figure, or output that could not be written.
constexpr int kBadInput = 1;
// Status for a refused command line. A refused output path counts as one too, so it gives 2 where
// a failed write to the same path gives 1.
constexpr int kBadCommandLine = 2;

// One line on stderr, then the status to return.
int fail(int status, const std::string& message) {
    std::fprintf(stderr, "rokuro: %s\n", message.c_str());
    return status;
}

// Options stay in the order given and may repeat; option() decides which one counts.
struct CommandLine {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> options;  // name, value ("" for a flag)
};

// Splits argv[2..] into file names and options; `valued` lists the options
// that take the next argument as their value. Empty message on success.
std::string parseCommandLine(int argc, char** argv, const std::vector<std::string>& flags,
                             const std::vector<std::string>& valued, CommandLine& out) {
    auto known = [](const std::vector<std::string>& names, const std::string& a) {
        return std::find(names.begin(), names.end(), a) != names.end();
    };
    // argv[0] is the program and argv[1] the command that runSolidCommand has already matched, so
    // the arguments to split start at 2.
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (known(flags, a)) {
            out.options.push_back({a, ""});
        } else if (known(valued, a)) {
            // The next argument is taken as the value whatever it looks like, which lets negative
            // numbers through: in "--from -2" the -2 is a value and is never tested as an option.
            // It also means that "--axis --json" takes "--json" as the axis text.
            if (i + 1 >= argc) return a + " needs a value";
            out.options.push_back({a, argv[++i]});
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" is not caught here, because of the size test, and counts as a file name.
            // Anything longer with a leading dash must be a known option or the value of one.
            return "unknown option " + a;
        } else {
            out.positional.push_back(a);
        }
    }
    return {};
}

// Gives nullopt when the option is absent and "" for a flag that is present, so callers test
// presence with has_value() or a plain if, not by looking at the text. The loop runs to the end,
// so the last of several wins: "--n 4 --n 8" gives "8".
std::optional<std::string> option(const CommandLine& c, const std::string& name) {
    std::optional<std::string> value;
    for (const auto& [n, v] : c.options)
        if (n == name) value = v;
    return value;
}

// The number must fill the whole text: from_chars skips no leading blanks and takes no plus sign,
// and "12x" fails because the end is not reached. In that case value already holds 12, so callers
// must give up on false and not go on with the variable. For floating types "inf" and "nan" do
// parse, which is why the callers test isfinite or a range themselves.
template <class T>
bool wholeText(const std::string& text, T& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// Only s is lowered before comparing, so tail has to be given in lower case: "OUT.STL" matches
// ".stl", but nothing with letters would match ".STL".
bool endsWith(const std::string& s, const std::string& tail) {
    if (s.size() < tail.size()) return false;
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i])) != tail[i]) return false;
    return true;
}

// The axis of --axis: x (the line y = 0), y (the default, x = 0), y=K, x=H
// or the line through X1,Y1 and X2,Y2, values in cm as the pages show them.
std::optional<Axis> axisOfText(const std::string& text) {
    // Besides being finite, the value must stay finite once it is turned into dots: 1e38 fits a
    // float, but ten times that is beyond the largest one, about 3.4e38, and would become
    // infinite.
    auto number = [](std::string_view t, float& v) {
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        return ec == std::errc() && end == t.data() + t.size() && std::isfinite(v) && std::isfinite(v * 10);
    };
    // One dot is a millimetre on the pages, so "x=3" becomes a vertical axis at 30 dots.
    constexpr float kDotsPerCm = 10;
    if (text == "x") return horizontalAxis(0);
    if (text == "y") return Axis{};
    float v = 0;
    // "y=K" is the horizontal line at height K and "x=H" the vertical one. If the number after the
    // equals sign is bad, control falls through to the four-number form, which refuses the text as
    // well because its first field is no number.
    if (text.size() > 2 && text[1] == '=' && (text[0] == 'x' || text[0] == 'y') &&
        number(std::string_view(text).substr(2), v))
        return text[0] == 'x' ? verticalAxis(v * kDotsPerCm) : horizontalAxis(v * kDotsPerCm);
    float p[4];
    std::string_view rest = text;
    // The first three fields end at a comma and the fourth takes all that is left. Too few fields
    // fail on the missing comma, and too many fail in number: with "1,2,3,4,5" the fourth field is
    // "4,5".
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = i < 3 ? rest.find(',') : rest.size();
        if (comma == std::string_view::npos || !number(rest.substr(0, comma), p[i])) return std::nullopt;
        rest = i < 3 ? rest.substr(comma + 1) : std::string_view{};
    }
    // Two equal points fix no direction, so they are refused before a line is laid through them.
    if (p[0] == p[2] && p[1] == p[3]) return std::nullopt;
    const Axis a = axisThrough(p[0] * kDotsPerCm, p[1] * kDotsPerCm, p[2] * kDotsPerCm, p[3] * kDotsPerCm);
    if (!isUsableAxis(a)) return std::nullopt;
    return a;
}

// The --axis option of a command: none, a line, or the one line saying why
// not (then the status is 2).
struct AxisOption {
    std::optional<Axis> axis;
    std::string refusal;
};
// A missing --axis gives neither an axis nor a refusal. Callers must look at refusal first, since
// an empty axis alone can mean either case.
AxisOption axisOption(const CommandLine& c, const std::string& command) {
    AxisOption o;
    if (auto v = option(c, "--axis")) {
        o.axis = axisOfText(*v);
        if (!o.axis) o.refusal = command + ": --axis must be x, y, y=K, x=H or X1,Y1,X2,Y2 (cm), not '" + *v + "'";
    }
    return o;
}

// Reads a figure file of the host into `into`, as the program's loader
// does: a regular file only, opened without blocking, up to the figure cap.
// Empty message on success.
std::string loadFigure(const std::string& path, Profile& into, std::string* formulaLine = nullptr) {
    std::string text;
    // The error is an errno value. A directory and a file of another kind get words of their own,
    // because the system's text for EINVAL would not tell the user what is wrong with the path.
    if (int error = readHostFile(path, text, kFigureFileCap + 1); error != 0)
        return path + ": cannot read (" +
               (error == EISDIR   ? "a directory"
                : error == EINVAL ? "not a regular file"
                                  : std::strerror(error)) +
               ")";
    // Cleared only once the file has been read, so a read error leaves the caller's profile as it
    // was, while a parse error does not.
    into = Profile{};
    switch (parseFigureFile(text, into)) {
        case FileError::None:
            // The line is derived from the file's text and the parsed figure together. Callers
            // treat an empty line as a figure without a formula.
            if (formulaLine) *formulaLine = verifiedFormulaLine(text, into);
            return {};
        case FileError::TooManyPoints: return path + ": not a figure file (more than 500 points)";
        case FileError::CountNotWhole: return path + ": not a figure file (the point count is not a whole number)";
        case FileError::ReadPastEnd: return path + ": not a figure file (it ends early)";
        case FileError::NumberTooLarge:
            return path + ": not a figure file (a value is too large for single precision, above 3.4E+38)";
        case FileError::BadAxis: return path + ": not a figure file (its axis is not a line)";
        default: return path + ": not a figure file (a value is not a number)";
    }
}

// Why `out` may not be written, or empty: an output is absent or a regular
// file (a symbolic link counts as what it points to, and may not lead into
// /proc or /dev), and never the figure it is made from, however it is named.
std::string outputRefusal(const std::string& figurePath, const std::string& out) {
    switch (checkHostOutput(out)) {
        // Zero only says that the path is of an acceptable kind; the test against the figure
        // itself still follows.
        case 0: break;
        case EISDIR: return out + " is a directory";
        case EINVAL: return out + " is not a regular file (or a link to one on a real file system)";
        default: return {};  // a path that cannot be looked into is the writer's to report
    }
    // Device and inode are compared instead of names, and stat follows symbolic links, so
    // "./a.qzt", a link to it and a second hard link are all recognised as the same file. An
    // output that does not exist yet fails its stat and passes.
    struct stat o, in;
    if (stat(out.c_str(), &o) == 0 && stat(figurePath.c_str(), &in) == 0 && in.st_dev == o.st_dev &&
        in.st_ino == o.st_ino)
        return out + " is the figure itself";
    return {};
}

// Why a write failed, and what else its writer should know; "" after a
// clean success. Notes after a success go to stderr at once.
std::string writeFailure(const std::string& path, int error, const ReplaceNotes& notes) {
    // The message can be non-empty even with error 0: if the new file is in place but a temporary
    // file could not be removed, that is returned as a failure and the commands end with status 1.
    std::string why;
    if (error != 0) {
        why = "cannot write " + path + " (" + std::strerror(error) + ")";
        if (notes.folderNotWritable)
            why += ": a save makes a new file beside it, and its folder takes none from this user";
        if (notes.mayBeNew) why += "; the directory could not be synced, the file may already be the new one";
    } else {
        if (notes.otherLinksKeptOld)
            std::fprintf(stderr, "rokuro: note: %s had other hard links; they still hold the old contents\n",
                         path.c_str());
        if (notes.ownerNotKept)
            std::fprintf(stderr, "rokuro: note: %s belongs to you now (its owner could not be kept)\n", path.c_str());
    }
    // Tested apart from the error, since a temporary file can be left behind in either case. The
    // "; " joins it to an earlier reason only if there is one.
    if (!notes.temporaryLeft.empty())
        why += (why.empty() ? "" : "; ") + std::string("the temporary file ") + notes.temporaryLeft +
               " could not be removed";
    return why;
}

// Writes `bytes` to `path` through the one host-file replace, which leaves
// any old file whole on failure. Empty message on success.
std::string writeOutput(const std::string& path, const std::string& bytes) {
    ReplaceNotes notes;
    const int error = replaceHostFile(path, bytes, &notes);
    return writeFailure(path, error, notes);
}

// to_chars writes the shortest text that reads back as the same double, with a decimal point
// whatever the locale. The longest double needs 24 characters, so 32 always hold it and ec needs
// no test.
std::string jsonNumber(double v) {
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    return std::string(text, end);
}

// The numbers of one piece or of the total, in the page's units.
std::string jsonSizes(double height, double radius, double lateral, double discs, double surface, double volume,
                      int steps) {
    // The arguments come in dots. A dot is 0.1 cm, hence the divisors 10 for lengths, 100 for
    // areas and 1000 for volumes: 4000 cubic dots are 4 cm3. The step count matters only for
    // facetedVolume_cm3, the volume of the solid with that many flat steps in place of the round
    // one.
    return "\"height_cm\": " + jsonNumber(height / 10) + ", \"greatestRadius_cm\": " + jsonNumber(radius / 10) +
           ", \"lateralArea_cm2\": " + jsonNumber(lateral / 100) + ", \"discArea_cm2\": " + jsonNumber(discs / 100) +
           ", \"totalSurface_cm2\": " + jsonNumber(surface / 100) + ", \"volume_cm3\": " + jsonNumber(volume / 1000) +
           ", \"facetedVolume_cm3\": " + jsonNumber(facetedVolume(volume, steps) / 1000);
}

// The exact volume beside the polygon's: `"exactVolume"` in the figure's
// units (cubic cm, or the formula's cubic units), `"exactPi"` that volume
// over pi where it is a fraction, and for a formula figure the formula.
std::string exactJson(const SolidMeasure& m, const std::string& formulaLine) {
    // The text returned is a run of members that ends in a comma and a newline, so another member
    // has to follow it in the object.
    const std::optional<ExactVolume> v = exactVolume(m, formulaLine);
    // Both keys are written every time, as null where there is no value, so a reader can count on
    // them. exactPi is a string because it holds a fraction as text.
    std::string j = "  \"exactVolume\": " + (v ? jsonNumber(v->value) : "null") +
                    ",\n  \"exactPi\": " + (v && v->piMultiple ? "\"" + v->piMultiple->text() + "\"" : "null") + ",\n";
    // A length in units is one in dots divided by the scale, so a volume is divided by the scale
    // cubed: at 20 dots per unit, 8000 cubic dots are 1 cubic unit. That puts the polygon's volume
    // in the same units as the formula's exact one.
    if (v && v->formula)
        j += "  \"formula\": {\"summary\": " + jsonString(utf8(formulaSummary(v->formula->figure))) +
             ", \"dotsPerUnit\": " + jsonNumber(v->formula->scale) + ", \"polygonVolume_units3\": " +
             jsonNumber(m.volume / (v->formula->scale * v->formula->scale * v->formula->scale)) + "},\n";
    return j;
}

// Builds the JSON by hand, with each part responsible for its own commas. formulaLine may be
// empty; axis has to be the one m was measured about, since the capacity of each piece is worked
// out with it.
std::string measureJson(const SolidMeasure& m, int steps, const std::string& formulaLine, const Axis& axis) {
    std::string j = "{\n  \"steps\": " + std::to_string(steps) + ",\n" + exactJson(m, formulaLine) + "  \"pieces\": [";
    for (std::size_t i = 0; i < m.pieces.size(); ++i) {
        const SolidPiece& p = m.pieces[i];
        j += i ? ",\n    {" : "\n    {";
        // Pieces are numbered from 1, as in the messages of the other commands, while the loop
        // index starts at 0.
        j += "\"piece\": " + std::to_string(i + 1) + ", \"firstVertex\": " + std::to_string(p.firstVertex) +
             ", \"lastVertex\": " + std::to_string(p.lastVertex) +
             ", \"vertices\": " + std::to_string(p.vertexCount()) + ", ";
        // A piece with points on both sides of the axis gets the message in place of its sizes, so
        // readers must test crossesAxis before they look for height_cm or volume_cm3.
        if (p.crossesAxis) {
            j += "\"crossesAxis\": true, \"message\": " + jsonString(utf8(text(TextId::PieceCrossesAxis))) + "}";
        } else {
            std::string contacts;
            for (double y : p.pointContacts) contacts += (contacts.empty() ? "" : ", ") + jsonNumber(y / 10);
            j += "\"crossesAxis\": false, \"closed\": " + std::string(p.closed ? "true" : "false") +
                 ", \"discCutsWall\": " + (p.discCutsWall ? "true" : "false") + ", \"pointContacts_cm\": [" + contacts +
                 "], ";
            // folded and selfCrossing are written only when true; their absence means false.
            if (p.folded) j += "\"folded\": true, ";
            if (p.selfCrossing)
                j += "\"selfCrossing\": true, \"selfCrossingNote\": " +
                     jsonString(utf8(text(TextId::SolidSelfCrossing))) + ", ";
            j += jsonSizes(p.height, p.greatestRadius, p.lateralArea, p.discArea, p.totalSurface, p.volume, steps);
            // null stands for a piece that holds nothing as a vessel, which keeps it apart from a
            // capacity of 0.
            const VesselCapacity c = uprightCapacity(p, axis);
            j += ", \"capacity_cm3\": " + (c.holds ? jsonNumber(c.capacity / 1000) : std::string("null"));
            j += "}";
        }
    }
    j += m.pieces.empty() ? "],\n" : "\n  ],\n";
    j += "  \"total\": {" +
         jsonSizes(m.height, m.greatestRadius, m.lateralArea, m.discArea, m.totalSurface, m.volume, steps) + "}\n}\n";
    return j;
}

int measureCommand(int argc, char** argv) {
    CommandLine c;
    // Nothing is read from disk until the command line has been accepted in full, so a wrong
    // option gives status 2 even if the figure is missing as well.
    if (std::string why = parseCommandLine(argc, argv, {"--json"}, {"--axis"}, c); !why.empty())
        return fail(kBadCommandLine, "measure: " + why);
    if (c.positional.size() != 1) return fail(kBadCommandLine, "usage: rokuro measure FIG.qzt [--axis AXIS] [--json]");
    const AxisOption axis = axisOption(c, "measure");
    if (!axis.refusal.empty()) return fail(kBadCommandLine, axis.refusal);
    Profile figure;
    std::string formulaLine;
    if (std::string why = loadFigure(c.positional[0], figure, &formulaLine); !why.empty()) return fail(kBadInput, why);
    // Naming the axis the file already has changes nothing and keeps the formula's exact volume.
    // Only a different axis replaces it, and this has to come before measureSolid, which measures
    // about the figure's own axis.
    if (axis.axis && !sameAxis(*axis.axis, figure.axis)) {
        figure.axis = *axis.axis;
        formulaLine.clear();  // its exact volume is about the file's axis
    }

    // The start setting of the rotation step.
    const float stepAngle = 2;
    const SolidMeasure m = measureSolid(figure);
    std::string out;
    if (option(c, "--json")) {
        out = measureJson(m, stepsForAngle(stepAngle), formulaLine, figure.axis);
    } else {
        // [E]'s file at the shaded display's start step, as `export` writes it.
        const MeasureTable t = measureTable(m, stepAngle, 2, formulaLine);
        // The rows are gathered in the program's own text encoding and turned into UTF-8 one by
        // one at the end.
        std::vector<std::string> rows;
        // A formula figure: its formula and units, its exact volume.
        if (!formulaLine.empty()) rows = {t.scale, t.exact, ""};
        rows.insert(rows.end(), {t.header, t.units});
        rows.insert(rows.end(), t.pieces.begin(), t.pieces.end());
        rows.insert(rows.end(), t.legends.begin(), t.legends.end());
        rows.push_back(t.total);
        rows.push_back("");
        rows.insert(rows.end(), t.notes.begin(), t.notes.end());
        for (const std::string& row : rows) out += utf8(row) + "\n";
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    // The flush pushes out what stdio still holds, so that an error such as a full disk becomes
    // status 1 here instead of showing up after the status has been decided.
    return std::fflush(stdout) == 0 ? 0 : fail(kBadInput, "cannot write the output");
}

// slicesJson indexes this array with the number of a SliceMethod and sliceOptions maps names back
// by position, so the order must stay that of the enum.
const char* const kMethods[] = {"discs", "shells"};
// The position of a name is the number of its SamplePoint, used in both directions: "mid" is found
// at index 1 and cast to the enum, and slicesJson casts the other way. A new sample needs its
// place in the enum and here alike.
const char* const kSamples[] = {"lower", "mid", "upper", "inner", "outer"};

// --method and --sample into `choice`. Empty message on success.
std::string sliceOptions(const CommandLine& c, SliceChoice& choice) {
    // An option that is not given leaves choice as the caller set it, so the defaults stay with
    // the caller.
    if (auto v = option(c, "--method")) {
        if (*v != kMethods[0] && *v != kMethods[1]) return "--method must be discs or shells";
        choice.method = *v == kMethods[0] ? SliceMethod::Discs : SliceMethod::Shells;
    }
    if (auto v = option(c, "--sample")) {
        const auto* at = std::find(std::begin(kSamples), std::end(kSamples), *v);
        if (at == std::end(kSamples)) return "--sample must be lower, mid, upper, inner or outer";
        choice.sample = static_cast<SamplePoint>(at - std::begin(kSamples));
    }
    // Tested after both options are in, so the refusal does not depend on their order. It also
    // holds when only --sample was given and the method is the caller's default.
    if (choice.method == SliceMethod::Shells &&
        (choice.sample == SamplePoint::Inner || choice.sample == SamplePoint::Outer))
        return "--sample inner and outer are for discs only";
    return {};
}

// A refused sum becomes null, so one refused count in the table leaves the other figures of its
// row in place.
std::string jsonSum(const SliceSum& s) {
    return s.refusal == SliceRefusal::None ? jsonNumber(s.volume / 1000) : "null";
}

std::string slicesJson(const SolidMeasure& m, const SliceChoice& choice, const std::string& formulaLine) {
    // sum.n, not choice.n, is what gets reported and what the table below is built from.
    const SliceSum sum = sliceSum(m, choice.method, choice.sample, choice.n);
    std::string j = "{\n" + exactJson(m, formulaLine) + "  \"method\": \"" +
                    std::string(kMethods[static_cast<int>(choice.method)]) + "\",\n  \"sample\": \"" +
                    kSamples[static_cast<int>(choice.sample)] + "\",\n  \"n\": " + std::to_string(sum.n) +
                    ",\n  \"volume_cm3\": " + jsonNumber(m.volume / 1000) + ",\n  \"sum_cm3\": " + jsonSum(sum);
    // The page's row of sums carries the reason when the sum is refused; substr(1) drops its first
    // character. The row must not be empty, since substr(1) of an empty string throws.
    if (sum.refusal != SliceRefusal::None)
        j += ",\n  \"refusal\": " + jsonString(utf8(slicesText(m, choice).sums.substr(1)));
    j += ",\n  \"pieces\": [";
    // The sum's list can be shorter than the measured one, so each entry carries the index of its
    // piece in m.pieces. That index gives both the number shown and the selfCrossing mark; i would
    // name the wrong piece after a gap.
    for (std::size_t i = 0; i < sum.pieces.size(); ++i)
        j += std::string(i ? ", " : "") + "{\"piece\": " + std::to_string(sum.pieces[i].piece + 1) +
             ", \"step_cm\": " + jsonNumber(sum.pieces[i].step / 10) +
             ", \"sum_cm3\": " + jsonNumber(sum.pieces[i].volume / 1000) +
             (m.pieces[sum.pieces[i].piece].selfCrossing ? ", \"selfCrossing\": true" : "") + "}";
    j += "],\n  \"leftOut\": [";
    // The loop index cannot tell whether a comma is due, because pieces that do not cross are
    // skipped: with only the third piece crossing, the list must be [3] and not [, 3].
    bool first = true;
    for (std::size_t i = 0; i < m.pieces.size(); ++i)
        if (m.pieces[i].crossesAxis) {
            j += std::string(first ? "" : ", ") + std::to_string(i + 1);
            first = false;
        }
    const PappusFigures p = pappusTotal(m);
    j += "],\n  \"pappus\": {\"area_cm2\": " + jsonNumber(p.area / 100) +
         ", \"centroidRadius_cm\": " + jsonNumber(p.centroidR / 10) +
         ", \"volume_cm3\": " + jsonNumber(p.volume / 1000) + "},\n  \"table\": [";
    // For each count both methods are summed afresh with the chosen sample, whatever --method
    // says, so that the two columns can be compared. The work therefore grows with the number of
    // counts.
    const std::vector<int> counts = tableCounts(sum.n);
    for (std::size_t i = 0; i < counts.size(); ++i)
        j += std::string(i ? ",\n    " : "\n    ") + "{\"n\": " + std::to_string(counts[i]) +
             ", \"discs_cm3\": " + jsonSum(sliceSum(m, SliceMethod::Discs, choice.sample, counts[i])) +
             ", \"shells_cm3\": " + jsonSum(sliceSum(m, SliceMethod::Shells, choice.sample, counts[i])) + "}";
    return j + "\n  ]\n}\n";
}

int slicesCommand(int argc, char** argv) {
    CommandLine c;
    if (std::string why = parseCommandLine(argc, argv, {"--json"}, {"--method", "--sample", "--n", "--axis"}, c);
        !why.empty())
        return fail(kBadCommandLine, "slices: " + why);
    if (c.positional.size() != 1)
        return fail(kBadCommandLine,
                    "usage: rokuro slices FIG.qzt [--method discs|shells] "
                    "[--sample lower|mid|upper|inner|outer] [--n N] [--axis AXIS] [--json]");
    const AxisOption axis = axisOption(c, "slices");
    if (!axis.refusal.empty()) return fail(kBadCommandLine, axis.refusal);
    SliceChoice choice;
    if (std::string why = sliceOptions(c, choice); !why.empty()) return fail(kBadCommandLine, "slices: " + why);
    // The range is tested on the parsed number, and only when the option is there; otherwise the
    // default in SliceChoice stands.
    if (auto v = option(c, "--n"); v && (!wholeText(*v, choice.n) || choice.n < kMinSlices || choice.n > kMaxSlices))
        return fail(kBadCommandLine, "slices: --n must be a whole number from " + std::to_string(kMinSlices) + " to " +
                                         std::to_string(kMaxSlices));
    Profile figure;
    std::string formulaLine;
    if (std::string why = loadFigure(c.positional[0], figure, &formulaLine); !why.empty()) return fail(kBadInput, why);
    // A different axis makes the formula's exact volume wrong for this figure, so the line is
    // dropped together with the change and the output shows no formula.
    if (axis.axis && !sameAxis(*axis.axis, figure.axis)) {
        figure.axis = *axis.axis;
        formulaLine.clear();  // its exact volume is about the file's axis
    }

    const SolidMeasure m = measureSolid(figure);
    std::string out;
    if (option(c, "--json")) {
        out = slicesJson(m, choice, formulaLine);
    } else {
        const SlicesText t = slicesText(m, choice, formulaLine, {}, figure.axis);
        // The formula row gets its leading blank here, as the other rows bring their own layout
        // from slicesText.
        std::vector<std::string> rows = {t.settings, " " + t.formula, t.sums, t.pappus, "", t.tableHeader};
        rows.insert(rows.end(), t.tableRows.begin(), t.tableRows.end());
        rows.insert(rows.end(), t.notes.begin(), t.notes.end());
        for (const std::string& row : rows) out += utf8(row) + "\n";
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : fail(kBadInput, "cannot write the output");
}

// Writes the pieces of a file to a descriptor on a thread of its own, so
// that making the next piece and writing the last one overlap. A piece is
// copied into one of a few buffers, made once; put waits while all are full.
class BackgroundWriter {
public:
    // The thread starts at once and waits in run for the first piece. The descriptor is only
    // borrowed: it must stay open until finish has returned, and closing it is left to the caller.
    explicit BackgroundWriter(int fd) : fd_(fd), thread_([this] { run(); }) {}
    // Joins on every way out of the scope, since destroying a std::thread that is still joinable
    // ends the program. After an explicit finish this second call does nothing more.
    ~BackgroundWriter() { finish(); }

    // False once a write has failed.
    bool put(const char* bytes, std::size_t size) {
        // Meant for one calling thread: the lock is released during the copy, so two callers could
        // queue their pieces in the wrong order. It must not be called after finish, because no
        // thread is left to write what it queues.
        std::unique_lock lock(mutex_);
        // A failure also ends the wait, so the caller hears of it at the next piece and does not
        // go on making a model that cannot be stored.
        changed_.wait(lock, [&] { return !free_.empty() || error_ != 0; });
        if (error_ != 0) return false;
        // Moved out of the free list, the buffer belongs to this call alone, which allows the copy
        // below to run without the lock while the writer thread goes on.
        std::vector<char> buffer = std::move(free_.back());
        free_.pop_back();
        lock.unlock();
        // assign reuses the memory the buffer has from earlier pieces, so after the first rounds
        // there is mostly nothing to allocate.
        buffer.assign(bytes, bytes + size);
        lock.lock();
        full_.push_back(std::move(buffer));
        changed_.notify_all();
        return true;
    }

    // Waits for every piece to be written: 0 or the errno of the failure.
    int finish() {
        {
            // done_ has to change under the lock; otherwise the writer could test its condition,
            // miss the notification and sleep for good, and the join below would never return.
            std::lock_guard lock(mutex_);
            done_ = true;
            changed_.notify_all();
        }
        // The test allows finish to be called again, as the destructor does. Once the thread is
        // joined nobody else touches error_, so it is read without the lock.
        if (thread_.joinable()) thread_.join();
        return error_;
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return !full_.empty() || done_; });
            // Being awake with an empty queue means that done_ is set. Testing the queue and not
            // done_ makes sure that pieces queued before finish are still written.
            if (full_.empty()) return;
            std::vector<char> buffer = std::move(full_.front());
            full_.pop_front();
            lock.unlock();
            // The write runs unlocked so that put can fill another buffer meanwhile. Reading
            // error_ here needs no lock because this thread is the only one to change it. After a
            // failure the remaining pieces are taken off the queue without being written, and
            // since they yield 0 the first errno is the one that stays.
            const int e = error_ == 0 ? writeAll(buffer.data(), buffer.size()) : 0;
            lock.lock();
            if (e != 0) error_ = e;
            // The buffer goes back even after a failure, and the notification wakes a put that was
            // waiting for one.
            free_.push_back(std::move(buffer));
            changed_.notify_all();
        }
    }

    // write may take only part of the bytes, so the loop goes on from where it stopped. An
    // interrupted call is repeated, and a call that takes nothing counts as EIO, since repeating
    // it could go on forever.
    int writeAll(const char* bytes, std::size_t size) const {
        while (size > 0) {
            const ssize_t n = ::write(fd_, bytes, size);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return errno;
            if (n == 0) return EIO;
            bytes += n;
            size -= static_cast<std::size_t>(n);
        }
        return 0;
    }

    int fd_;
    std::mutex mutex_;
    // One condition serves both directions: put waits on it for a free buffer, run for a full one
    // or the end.
    std::condition_variable changed_;
    // Three buffers bound the memory: one can be in the hands of the writer and two filled or
    // waiting, and a fourth piece has to wait in put.
    std::vector<std::vector<char>> free_ = std::vector<std::vector<char>>(3);
    std::deque<std::vector<char>> full_;
    bool done_ = false;
    // 0, or the errno of the first failed write.
    int error_ = 0;
    // Declared last on purpose: members are built in order of declaration, and the thread uses the
    // mutex, the lists and the flags as soon as it starts.
    std::thread thread_;
};

// The print setting's options of `export --slices` over the defaults the
// page starts with. Empty message on success.
std::string printOptions(const CommandLine& c, PrintSettings& print) {
    if (auto v = option(c, "--scale")) {
        if (*v == "fit") {
            // Leaves mmPerDot at its default; the scale is then found when the print is planned.
            print.fitToBed = true;
        } else if (!wholeText(*v, print.mmPerDot) || !std::isfinite(print.mmPerDot) || !(print.mmPerDot > 0)) {
            return "--scale must be a number above 0 (millimetres per dot) or fit";
        }
    }
    if (auto v = option(c, "--bed")) {
        // Split at the first x: "200x180" gives a width of 200 and a depth of 180. A second x
        // would land in the depth, where wholeText refuses it.
        const std::size_t x = v->find('x');
        if (x == std::string::npos || !wholeText(v->substr(0, x), print.bedWidth) ||
            !wholeText(v->substr(x + 1), print.bedDepth) || !(print.bedWidth > 0) || !(print.bedDepth > 0) ||
            !std::isfinite(print.bedWidth) || !std::isfinite(print.bedDepth))
            return "--bed must be WIDTHxDEPTH in millimetres, such as 200x200";
    }
    // Unlike the scale and the bed, 0 is allowed here and for the rod, where it means no gap and
    // no hole.
    if (auto v = option(c, "--clearance");
        v && (!wholeText(*v, print.clearance) || !std::isfinite(print.clearance) || print.clearance < 0))
        return "--clearance must be a number of millimetres, 0 or more";
    if (auto v = option(c, "--rod");
        v && (!wholeText(*v, print.rodHole) || !std::isfinite(print.rodHole) || print.rodHole < 0))
        return "--rod must be the hole's diameter in millimetres (0 for none)";
    return {};
}

// `export --slices N`: the set the approximation page's [E] writes, byte for
// byte, OUT.stl on one bed or OUT1.stl, OUT2.stl, ... on several.
int exportSlices(const CommandLine& c, int steps, const AxisOption& axis) {
    SliceChoice choice;
    const std::string& figurePath = c.positional[0];
    const std::string& out = c.positional[1];
    // Dereferences the option without a test, so this may only be called when --slices was given;
    // exportCommand makes sure of that.
    if (!wholeText(*option(c, "--slices"), choice.n) || choice.n < kMinSlices || choice.n > kMaxSlices)
        return fail(kBadCommandLine, "export: --slices must be a whole number from " + std::to_string(kMinSlices) +
                                         " to " + std::to_string(kMaxSlices));
    if (std::string why = sliceOptions(c, choice); !why.empty()) return fail(kBadCommandLine, "export: " + why);
    PrintSettings print;
    if (std::string why = printOptions(c, print); !why.empty()) return fail(kBadCommandLine, "export: " + why);
    if (!endsWith(out, ".stl")) return fail(kBadCommandLine, "export: a set of slices is written as .stl");
    Profile figure;
    if (std::string why = loadFigure(figurePath, figure); !why.empty()) return fail(kBadInput, why);
    if (axis.axis) figure.axis = *axis.axis;
    const SolidMeasure m = measureSolid(figure);
    const SliceSum sum = sliceSum(m, choice.method, choice.sample, choice.n);
    // A refused sum has no bodies to lay out, so the page's reason is reported and no print is
    // planned.
    if (sum.refusal != SliceRefusal::None)
        return fail(kBadInput, figurePath + ": " + utf8(slicesText(m, choice).sums.substr(1)));
    const PrintPlan plan = planPrint(m, sum, print);
    const std::string set = std::to_string(sum.n) + (choice.method == SliceMethod::Discs ? " discs" : " shells");
    char scale[32];
    // The plan's scale is shown and not the one asked for, as with "fit" only the plan knows the
    // number.
    std::snprintf(scale, sizeof scale, "%g", plan.mmPerDot);
    // Added to the refusals that a smaller N may cure, so that the user need not search for one
    // that prints.
    const std::string largest = plan.largestN > 0 ? "; the largest N that prints is " + std::to_string(plan.largestN)
                                                  : "; no N prints at this scale";
    switch (plan.refusal) {
        case PrintRefusal::None: break;
        case PrintRefusal::Nothing: return fail(kBadInput, figurePath + ": no slice encloses a volume");
        case PrintRefusal::TooThin:
            return fail(kBadInput, figurePath + ": " + set + " at " + scale + " mm per dot: a body is thinner than " +
                                       jsonNumber(kThinnestWall) + " mm" + largest);
        case PrintRefusal::RodTooWide:
            return fail(kBadInput, figurePath + ": " + set + " at " + scale +
                                       " mm per dot: a disc is too small for the " + jsonNumber(print.rodHole) +
                                       " mm rod hole" + largest + " (--rod 0: no hole)");
        case PrintRefusal::WiderThanBed:
            return fail(kBadInput, figurePath + ": " + set + " at " + scale + " mm per dot: a body " +
                                       jsonNumber(plan.widest) + " mm across does not fit the bed (--scale fit)");
    }
    const std::vector<SolidMesh> beds = printBeds(plan, steps);
    // The caller has seen ".stl" at the end, in capitals or not, so cutting four characters is
    // right, and the ending is kept as it was typed: Set.STL on two beds gives Set1.STL and
    // Set2.STL.
    const std::string stem = out.substr(0, out.size() - 4), extension = out.substr(out.size() - 4);
    std::vector<std::string> paths;
    // Every path is tested before the first file is written, so that a refused third bed does not
    // leave the first two behind.
    for (std::size_t k = 0; k < beds.size(); ++k) {
        paths.push_back(beds.size() > 1 ? stem + std::to_string(k + 1) + extension : out);
        if (std::string why = outputRefusal(figurePath, paths.back()); !why.empty())
            return fail(kBadCommandLine, "export: " + why);
    }
    for (std::size_t k = 0; k < beds.size(); ++k) {
        if (modelFit(beds[k], ModelPrecision::Single) != ModelFit::Fits)
            return fail(kBadInput, figurePath + " at " + scale +
                                       " mm per dot: the set does not fit an STL file's "
                                       "single precision; nothing written");
        const std::string bytes = stlBytes(beds[k], printBedTitle(sum, plan, print, static_cast<int>(k), steps));
        if (std::string why = writeOutput(paths[k], bytes); !why.empty()) return fail(kBadInput, why);
    }
    std::fprintf(stderr,
                 "rokuro: %s, %zu bodies on %d bed%s of %gx%g mm at %s mm per dot; the rod holes and "
                 "clearances take %.2f cm3 of the sum\n",
                 set.c_str(), plan.bodies.size(), plan.beds, plan.beds > 1 ? "s" : "", print.bedWidth, print.bedDepth,
                 scale, plan.removed / 1000);
    return 0;
}

int exportCommand(int argc, char** argv) {
    CommandLine c;
    if (std::string why = parseCommandLine(
            argc, argv, {"--half"},
            {"--steps", "--scale", "--slices", "--method", "--sample", "--bed", "--clearance", "--rod", "--axis"}, c);
        !why.empty())
        return fail(kBadCommandLine, "export: " + why);
    if (c.positional.size() != 2)
        return fail(kBadCommandLine,
                    "usage: rokuro export FIG.qzt OUT.stl|OUT.obj [--steps N] [--scale MM_PER_DOT] [--half] | "
                    "[--slices N [--method discs|shells] [--sample S] [--scale MM_PER_DOT|fit] [--bed WxD] "
                    "[--clearance MM] [--rod MM]] [--axis AXIS]");
    const AxisOption axis = axisOption(c, "export");
    if (!axis.refusal.empty()) return fail(kBadCommandLine, axis.refusal);
    // The half model and the set of slices are told apart from the whole solid here, but the
    // shared options, the ending and the step count are checked first for all three.
    const bool half = option(c, "--half").has_value();
    const std::string& out = c.positional[1];
    const bool stl = endsWith(out, ".stl");
    if (!stl && !endsWith(out, ".obj")) return fail(kBadCommandLine, "export: " + out + " must end in .stl or .obj");
    int steps = 180;  // the start setting of the shaded display's step, 2 degrees
    if (auto v = option(c, "--steps"); v && (!wholeText(*v, steps) || steps < kMinSteps || steps > kMaxSteps))
        return fail(kBadCommandLine, "export: --steps must be a whole number from " + std::to_string(kMinSteps) +
                                         " to " + std::to_string(kMaxSteps));
    const bool slices = option(c, "--slices").has_value();
    // --scale is not in this list because both kinds of export take it.
    for (const char* name : {"--method", "--sample", "--bed", "--clearance", "--rod"})
        if (!slices && option(c, name))
            return fail(kBadCommandLine, std::string("export: ") + name + " goes with --slices");
    if (slices && half) return fail(kBadCommandLine, "export: --half and --slices exclude each other");
    // Handed over before --scale is parsed below, where "fit" would be refused as not being a
    // number.
    if (slices) return exportSlices(c, steps, axis);
    double scale = 1;
    if (auto v = option(c, "--scale"); v && (!wholeText(*v, scale) || !std::isfinite(scale) || !(scale > 0)))
        return fail(kBadCommandLine, "export: --scale must be a number above 0 (millimetres per dot)");

    const std::string& figurePath = c.positional[0];
    if (std::string why = outputRefusal(figurePath, out); !why.empty()) return fail(kBadCommandLine, "export: " + why);
    Profile figure;
    if (std::string why = loadFigure(figurePath, figure); !why.empty()) return fail(kBadInput, why);
    if (axis.axis) figure.axis = *axis.axis;
    const SolidMeasure m = measureSolid(figure);
    // One crossing piece refuses the whole export, so a model never lacks a part of the figure
    // without a word.
    for (std::size_t i = 0; i < m.pieces.size(); ++i)
        if (m.pieces[i].crossesAxis)
            return fail(kBadInput, figurePath + ": piece " + std::to_string(i + 1) +
                                       " has points on both sides of the axis and sweeps no solid");
    // The whole solid is written as it is made; the half model is made first.
    SolidMesh halfMesh;
    if (half) halfMesh = buildHalfSolidMesh(m, steps, scale);
    // For the whole solid the triangles are only counted, not made, which finds an empty model
    // before the output is opened.
    if (half ? halfMesh.triangles.empty() : solidMeshSize(m, steps).triangles == 0)
        return fail(kBadInput, figurePath + ": no piece encloses a volume");

    char scaleText[32];
    std::snprintf(scaleText, sizeof scaleText, "%g", scale);
    // STL stores its coordinates as 32-bit floats, while the OBJ text carries doubles, so the same
    // model can fit one format and not the other.
    const ModelPrecision precision = stl ? ModelPrecision::Single : ModelPrecision::Double;
    // Nothing is written that a reader would see with an infinite number or
    // a triangle without area.
    auto unfit = [&](ModelFit fit) {
        // Quotes the scale as the user typed it, or 1 if none was given, because the scale is what
        // makes a model overflow or collapse.
        return fail(kBadInput, figurePath + " at --scale " + option(c, "--scale").value_or("1") + ": the model " +
                                   (fit == ModelFit::Overflows ? "overflows" : "collapses in") +
                                   (stl ? " an STL file's single precision (about 7 digits, triangle areas from "
                                          "2e-23 to 9e+18 mm2)"
                                        : " an OBJ file's double precision (about 16 digits, triangle areas from "
                                          "1e-162 to 6e+153 mm2)") +
                                   "; nothing written");
    };
    // The half model already exists and is tested before the output is touched. The whole solid is
    // tested while it is written, and its result comes back in fit.
    if (half)
        if (const ModelFit fit = modelFit(halfMesh, precision); fit != ModelFit::Fits) return unfit(fit);
    // Only the file's own name goes into the title, without its folders: "a/b.qzt" gives "b.qzt",
    // and a path without a slash is used whole.
    const std::size_t slash = figurePath.rfind('/');
    const std::string title = figurePath.substr(slash == std::string::npos ? 0 : slash + 1) + ", " +
                              std::to_string(steps) + " steps, " + scaleText + " mm per dot" +
                              (half ? ", half on its cut" : "");
    // Written piece by piece as it is made: the whole file is never held.
    bool wrote = false;
    // Set inside the callback and read after it, as the callback itself can only hand back an
    // errno.
    ModelFit fit = ModelFit::Fits;
    ReplaceNotes notes;
    const int error = replaceHostFile(
        out,
        [&](int fd) {
            // The writer lives only inside the callback, while the descriptor is valid, and is
            // joined before the callback returns.
            BackgroundWriter writer(fd);
            const ModelChunkSink put = [&](const char* bytes, std::size_t size) { return writer.put(bytes, size); };
            // Records that the callback ran at all. If the file could not even be opened it stays
            // false, and the fit has to be worked out separately below.
            wrote = true;
            bool made = false;
            if (half) {
                made = stl ? writeStl(halfMesh, title, put) : writeObj(halfMesh, title, put);
            } else {
                const ModelWritten written =
                    writeSolidModel(m, steps, scale, stl ? ModelFormat::Stl : ModelFormat::Obj, title, put);
                fit = written.fit;
                made = written.written;
            }
            // Waits for the last pieces, so it must come before the result is judged: a write may
            // fail after the model has been made completely.
            const int e = writer.finish();
            // Any error makes the replacement fail and keeps the old file. This number is never
            // shown, because the fit is reported before the error is looked at. A write error
            // comes next, since it tells more than the plain EIO for a model that was not
            // finished.
            if (fit != ModelFit::Fits) return ECANCELED;
            if (e != 0) return e;
            return made ? 0 : EIO;
        },
        &notes);
    // A model that does not fit is reported as such even where the file
    // could not have been written anyway.
    if (error != 0 && !half && !wrote) fit = modelFit(buildSolidMesh(m, steps, scale), precision);
    if (fit != ModelFit::Fits) return unfit(fit);
    if (std::string why = writeFailure(out, error, notes); !why.empty()) return fail(kBadInput, why);
    // Written, but worth knowing before slicing (the half model lies on its
    // cut, where such solids touch on the bed).
    for (std::size_t i = 0; i < m.pieces.size() && !half; ++i)
        for (double y : m.pieces[i].pointContacts)
            std::fprintf(stderr,
                         "rokuro: note: piece %zu: two solids meet in a point of the axis at height %s mm; "
                         "a slicer sees an empty layer there\n",
                         i + 1, jsonNumber(y * scale).c_str());
    return 0;
}

int renderCommand(int argc, char** argv) {
    CommandLine c;
    if (std::string why = parseCommandLine(argc, argv, {"--shaded", "--mesh", "--cutaway"},
                                           {"--step", "--contrast", "--slices", "--method", "--sample", "--axis"}, c);
        !why.empty())
        return fail(kBadCommandLine, "render: " + why);
    if (c.positional.size() != 2)
        return fail(
            kBadCommandLine,
            "usage: rokuro render FIG.qzt OUT.png [--shaded|--mesh|--cutaway|--slices N [--method discs|shells] "
            "[--sample lower|mid|upper|inner|outer]] [--step DEG] [--contrast weak|strong] [--axis AXIS]");
    const AxisOption axis = axisOption(c, "render");
    if (!axis.refusal.empty()) return fail(kBadCommandLine, axis.refusal);
    const std::optional<std::string> slicesText = option(c, "--slices");
    const bool cutaway = option(c, "--cutaway").has_value();
    // Each term is 0 or 1, so the sum counts the kinds of picture asked for. None at all is
    // allowed and gives the shaded one.
    if ((option(c, "--shaded").has_value() + option(c, "--mesh").has_value() + cutaway + slicesText.has_value()) > 1)
        return fail(kBadCommandLine, "render: --shaded, --mesh, --cutaway and --slices exclude each other");
    SliceChoice slices;
    if (slicesText && (!wholeText(*slicesText, slices.n) || slices.n < kMinSlices || slices.n > kMaxSlices))
        return fail(kBadCommandLine, "render: --slices must be a whole number from " + std::to_string(kMinSlices) +
                                         " to " + std::to_string(kMaxSlices));
    // Tested before sliceOptions, which would accept the two options without noticing that they
    // have no effect on the other pictures.
    if ((option(c, "--method") || option(c, "--sample")) && !slicesText)
        return fail(kBadCommandLine, "render: --method and --sample go with --slices");
    if (std::string why = sliceOptions(c, slices); !why.empty()) return fail(kBadCommandLine, "render: " + why);
    const bool mesh = option(c, "--mesh").has_value();
    const std::optional<std::string> contrast = option(c, "--contrast");
    if (contrast && *contrast != "weak" && *contrast != "strong")
        return fail(kBadCommandLine, "render: --contrast must be weak or strong");
    // Only the form of the number is checked here. Whether it is one of the program's steps is
    // decided after startUp, which sets up the table it is compared with.
    float step = 2;
    const std::optional<std::string> stepText = option(c, "--step");
    if (stepText && !wholeText(*stepText, step))
        return fail(kBadCommandLine, "render: --step must be a number of degrees");
    const std::string& out = c.positional[1];
    if (!endsWith(out, ".png")) return fail(kBadCommandLine, "render: " + out + " must end in .png");
    // Refuses the output before the figure is loaded and the program started, so a bad path costs
    // no drawing.
    if (std::string why = outputRefusal(c.positional[0], out); !why.empty())
        return fail(kBadCommandLine, "render: " + why);

    Profile figure;
    std::string formulaLine;
    if (std::string why = loadFigure(c.positional[0], figure, &formulaLine); !why.empty()) return fail(kBadInput, why);
    if (axis.axis && !sameAxis(*axis.axis, figure.axis)) {
        figure.axis = *axis.axis;
        formulaLine.clear();  // its exact volume is about the file's axis
    }
    if (pointIndex(figure) < 2) return fail(kBadInput, c.positional[0] + ": fewer than two points, nothing to draw");

    // The program's own start, on the screen in memory: tables, settings,
    // font. Then the figure and the chosen settings.
    try {
        startUp();
    } catch (const ProgramEnd&) {
        return kBadInput;  // the missing font has been reported
    }
    int16_t stepIndex = 0;
    // The table is used from index 1 to 12, so 0 is free to mean not found. Comparing floats
    // exactly works because the allowed steps, 0.25, 0.5 and whole numbers, have exact binary
    // values: "2" and "2.0" both find index 4.
    for (int16_t i = 1; i <= 12; ++i)
        if (stepAngleTable[i] == step) stepIndex = i;
    if (stepIndex == 0) return fail(kBadCommandLine, "render: --step must be one of 0.25 0.5 1 2 3 4 5 6 9 10 15 20");
    // From here on the figure and settings are passed through the globals, since the drawing calls
    // below take no figure. They are set after startUp, which brings its own settings.
    state::profile = figure;
    state::figureFormula = formulaLine;
    // Without --contrast the setting from the program's start stays.
    if (contrast) state::strongContrast = *contrast == "strong" ? 1 : 0;

    clearScreen();
    if (slicesText) {
        // The approximation page without its buttons, in the start palette.
        state::shadingStepIndex = stepIndex;
        drawSlicesPicture(slices);
    } else if (mesh) {
        // One full revolution of the animation, in its first colour.
        state::rotationStepIndex = stepIndex;
        fillBox(0, 0, 639, 399, 1);
        RotationRun run;
        run.startRevolution();
        // Runs from 1 to 361 with both ends included, so the last position closes the revolution
        // on the first: at 2 degrees that is 181 steps. The sum hits 361 exactly, because each
        // step divides 360 and has an exact binary value.
        for (float sweepAngle = 1; sweepAngle <= 361; sweepAngle += step) run.drawStep(sweepAngle);
    } else if (cutaway) {
        state::shadingStepIndex = stepIndex;
        drawCutawayPicture();
    } else {
        state::shadingStepIndex = stepIndex;
        // The shaded picture is the one that needs a palette of its own, set before the picture is
        // composed.
        setShadingPalette();
        paintShadedSweep(prepareShading());
    }
    std::vector<uint32_t> picture(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
    // Plane, palette and text become RGB pixels here, so this must come before resetPalette, which
    // would change the colours of the shaded picture.
    screenModel().compose(picture.data());
    resetPalette();
    const std::string png = pngBytes(picture.data(), kScreenWidth, kScreenHeight);
    if (png.empty()) return fail(kBadInput, "cannot write " + out + " (the picture could not be encoded)");
    if (std::string why = writeOutput(out, png); !why.empty()) return fail(kBadInput, why);
    return 0;
}

// rokuro formula F --from A --to B [--lower G] [--of-y] [--axis AXIS] [--scale N] OUT.qzt
int formulaCommand(int argc, char** argv) {
    CommandLine c;
    if (std::string why =
            parseCommandLine(argc, argv, {"--of-y"}, {"--from", "--to", "--lower", "--axis", "--scale"}, c);
        !why.empty())
        return fail(kBadCommandLine, "formula: " + why);
    const char* const usage =
        "usage: rokuro formula F --from A --to B [--lower G] [--of-y] [--axis x|y|y=K|x=H] [--scale DOTS_PER_UNIT] "
        "OUT.qzt";
    // --from and --to are options in form only: a formula without its interval bounds no figure,
    // so a missing one gives the usage line.
    if (c.positional.size() != 2 || !option(c, "--from") || !option(c, "--to")) return fail(kBadCommandLine, usage);
    const std::string& out = c.positional[1];
    if (!endsWith(out, ".qzt")) return fail(kBadCommandLine, "formula: " + out + " must end in .qzt");
    if (option(c, "--of-y") && option(c, "--lower")) return fail(kBadCommandLine, "formula: --lower is for y = f(x)");
    // The texts as the program keeps them; a character CP932 lacks cannot be
    // part of a formula.
    FormulaFigure figure;
    // --of-y and --lower together have been refused above, so the order of these tests does not
    // matter.
    figure.kind = option(c, "--of-y")    ? FormulaKind::OfY
                  : option(c, "--lower") ? FormulaKind::Between
                                         : FormulaKind::Curve;
    // The default axis follows the kind: a curve x = f(y) turns about y, the others about x.
    // --axis overwrites it in the loop below.
    figure.axis = figure.kind == FormulaKind::OfY ? "y" : "x";
    // Pairs each text with the field it fills. The null name stands for the formula itself, which
    // is the first file-name argument and not an option.
    const std::pair<const char*, std::string*> fields[] = {{nullptr, &figure.upper}, {"--lower", &figure.lower},
                                                           {"--from", &figure.from}, {"--to", &figure.to},
                                                           {"--axis", &figure.axis}, {"--scale", &figure.scale}};
    for (const auto& [name, into] : fields) {
        const std::optional<std::string> value = name ? option(c, name) : c.positional[0];
        // An option that is not given leaves its field as it is, which keeps the default axis set
        // above.
        if (!value) continue;
        const std::optional<std::string> text = exactCp932(*value);
        // Line breaks and "|" are refused as well, since these texts go into the single line that
        // formulaFileLine adds to the file.
        if (!text || text->find_first_of("|\r\n") != std::string::npos)
            return fail(kBadCommandLine, std::string("formula: ") + (name ? name : "the formula") +
                                             " has a character a formula cannot hold");
        *into = *text;
    }
    const FormulaCheck check = checkFormula(figure);
    if (!check.solid) return fail(kBadInput, "formula: " + utf8(check.error));
    if (std::string why = outputRefusal("", out); !why.empty()) return fail(kBadCommandLine, "formula: " + why);
    // The file holds the points as any figure does, followed by the formula's line, from which
    // loadFigure can later recover the formula.
    const std::string text = figureFileText(formulaProfile(*check.solid)) + formulaFileLine(figure);
    if (std::string why = writeOutput(out, text); !why.empty()) return fail(kBadInput, why);
    return 0;
}

// rokuro sheet FIG.qzt OUT.pdf [--answers] [--slices N] [--method discs|shells]
int sheetCommand(int argc, char** argv) {
    CommandLine c;
    if (std::string why = parseCommandLine(argc, argv, {"--answers"}, {"--slices", "--method"}, c); !why.empty())
        return fail(kBadCommandLine, "sheet: " + why);
    if (c.positional.size() != 2)
        return fail(kBadCommandLine,
                    "usage: rokuro sheet FIG.qzt OUT.pdf [--answers] [--slices N] [--method discs|shells]");
    SliceChoice choice;
    // A sheet starts from 16 slices and not from the default of SliceChoice; --slices replaces it.
    choice.n = 16;
    if (auto v = option(c, "--slices");
        v && (!wholeText(*v, choice.n) || choice.n < kMinSlices || choice.n > kMaxSlices))
        return fail(kBadCommandLine, "sheet: --slices must be a whole number from " + std::to_string(kMinSlices) +
                                         " to " + std::to_string(kMaxSlices));
    if (std::string why = sliceOptions(c, choice); !why.empty()) return fail(kBadCommandLine, "sheet: " + why);
    const std::string& figurePath = c.positional[0];
    const std::string& out = c.positional[1];
    if (!endsWith(out, ".pdf")) return fail(kBadCommandLine, "sheet: " + out + " must end in .pdf");
    if (std::string why = outputRefusal(figurePath, out); !why.empty()) return fail(kBadCommandLine, "sheet: " + why);
    Profile figure;
    std::string formulaLine;
    if (std::string why = loadFigure(figurePath, figure, &formulaLine); !why.empty()) return fail(kBadInput, why);
    if (pointIndex(figure) < 2) return fail(kBadInput, figurePath + ": fewer than two points, nothing to draw");
    try {
        startUp();
    } catch (const ProgramEnd&) {
        return kBadInput;  // the missing font has been reported
    }
    const std::size_t slash = figurePath.rfind('/');
    const Worksheet sheet =
        makeWorksheet(figure, formulaLine, choice, figurePath.substr(slash == std::string::npos ? 0 : slash + 1));
    // Only a note: the sheet is still made, and the status does not change.
    if (!worksheetFontInstalled())
        std::fprintf(stderr, "rokuro: note: fonts-noto-cjk is not installed; the Japanese may not show\n");
    const std::string pdf = worksheetPdf(sheet, option(c, "--answers").has_value());
    if (pdf.empty()) return fail(kBadInput, "cannot write " + out + " (Cairo could not make the PDF)");
    if (std::string why = writeOutput(out, pdf); !why.empty()) return fail(kBadInput, why);
    return 0;
}

const char* const kUsage =
    "usage: rokuro [--last]                  the drawing screen in a window (--last: with the last drawing kept)\n"
    "       rokuro measure FIG.qzt [--json]\n"
    "       rokuro export FIG.qzt OUT.stl|OUT.obj [--steps N] [--scale MM_PER_DOT] [--half]\n"
    "       rokuro render FIG.qzt OUT.png [--shaded|--mesh|--cutaway|--slices N [--method discs|shells]\n"
    "                     [--sample lower|mid|upper|inner|outer]] [--step DEG] [--contrast weak|strong]\n"
    "       rokuro slices FIG.qzt [--method discs|shells] [--sample lower|mid|upper|inner|outer] [--n N] [--json]\n"
    "       rokuro formula F --from A --to B [--lower G] [--of-y] [--axis x|y|y=K|x=H] [--scale DOTS_PER_UNIT] "
    "OUT.qzt\n"
    "       rokuro export FIG.qzt OUT.stl --slices N [--method discs|shells] [--sample S] [--steps N]\n"
    "                     [--scale MM_PER_DOT|fit] [--bed WxD] [--clearance MM] [--rod MM]\n"
    "       rokuro sheet FIG.qzt OUT.pdf [--answers] [--slices N] [--method discs|shells]\n"
    "       rokuro --help | --version\n"
    "Any of these in English: --lang en (or ROKURO_LANG=en); ja is Japanese, the default.\n";

}  // namespace

// Returns kNoSubcommand when there is no command to run, that is with no arguments or with --last
// alone, and otherwise the exit status. --lang is not known to the parsers here, so it has to be
// gone from argv before this call.
int runSolidCommand(int argc, char** argv) {
    if (argc < 2) return kNoSubcommand;
    const std::string command = argv[1];
    if (command == "measure") return measureCommand(argc, argv);
    if (command == "export") return exportCommand(argc, argv);
    if (command == "render") return renderCommand(argc, argv);
    if (command == "slices") return slicesCommand(argc, argv);
    if (command == "formula") return formulaCommand(argc, argv);
    if (command == "sheet") return sheetCommand(argc, argv);
    if (command == "--last" && argc == 2) return kNoSubcommand;
    // Help that was asked for goes to stdout with status 0, while the same text after a mistake
    // goes to stderr with status 2.
    if (argc == 2 && (command == "--help" || command == "-h")) {
        std::fputs(kUsage, stdout);
        return std::fflush(stdout) == 0 ? 0 : kBadInput;
    }
    if (argc == 2 && command == "--version") {
        std::fputs("rokuro " ROKURO_VERSION "\n", stdout);
        return std::fflush(stdout) == 0 ? 0 : kBadInput;
    }
    // --last, --help and --version get here only with something after them, so they are named as
    // misplaced and not as unknown.
    const std::string what = command == "--last" || command == "--help" || command == "--version"
                                 ? command + " takes nothing after it"
                             : command.starts_with("-") ? "unknown option " + command
                                                        : "unknown command " + command;
    std::fprintf(stderr, "rokuro: %s\n%s", what.c_str(), kUsage);
    return kBadCommandLine;
}
