/*
 * Writes solids as STL files: the current profile whole or halved, or a slice sum laid out on
 * print beds. Each export first tests whether there is anything to write, then asks for names,
 * turns the meshes into bytes and hands them to the disk, reporting a refusal at the step where it
 * arises. An empty string coming back means that nothing more is to be announced, either because
 * the user gave up or because the reason was already shown. The profile, data name, shading step
 * and print settings are read from the shared state. The print plan's texts for other pages are
 * worded here too.
 */
#include "measure/export_dialog.h"

#include <cstdio>
#include <string>

#include "dialogs/print_dialog.h"
#include "files/figure_io.h"
#include "files/save_dialog.h"
#include "platform/dos/dosfs.h"
#include "platform/errors/file_error.h"
#include "platform/services/platform.h"
#include "platform/text/cp932.h"
#include "screen/message_row.h"
#include "solid/cutaway.h"
#include "solid/geometry.h"
#include "solid/mesh.h"
#include "state/globals.h"
#include "texts/texts.h"

namespace {

// A number with at most `decimals` places, trailing zeros dropped.
std::string trimmedNumber(double v, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    std::string s = text;
    // Stripping needs a decimal point: with no decimals, 100 would otherwise shrink to 1. With one
    // decimal, 180.0 loses its zero and then its point and gives 180, while 12.5 stays.
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

std::string bedText() {
    return fillText(TextId::PrintBedSize,
                    {trimmedNumber(state::printSettings.bedWidth, 1), trimmedNumber(state::printSettings.bedDepth, 1)});
}

const std::string& kindText(const SliceSum& sum) {
    return text(sum.method == SliceMethod::Discs ? TextId::PrintDiscs : TextId::PrintShells);
}

// The width of the largest bed number, which stems leave free: 12 beds take two of the 8 bytes.
int digits(int n) { return static_cast<int>(std::to_string(n).size()); }

// The name the files are shown under: "VASEN8.STL", "VASEN81-3.STL".
std::string shownNames(const std::string& stem, int beds, const std::string& extension) {
    return beds > 1 ? stem + "1-" + std::to_string(beds) + "." + extension : stem + "." + extension;
}

// A typed name with the extension already on it is taken without it.
std::string withoutExtension(std::string name, const std::string& extension) {
    // The name must be longer than the point and extension together, so a bare ".STL" stays as
    // typed and stripping never leaves an empty stem.
    if (name.size() > extension.size() + 1) {
        std::string tail = name.substr(name.size() - extension.size() - 1);
        // Capitals are made in the copy only: "vase.stl" matches STL and becomes "vase" in its
        // typed case. The extension passed in must therefore be in capitals itself.
        for (char& c : tail) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        if (tail == "." + extension) name.resize(name.size() - extension.size() - 1);
    }
    return name;
}

// Asks for the names of a file or a set of `beds` files: the proposed stem
// kept or another typed, then before replacing any file that exists.
// No names when the user gave up.
struct FileNames {
    std::string stem;
    // In bed order, so that names[k] belongs to the k-th mesh and its bytes.
    std::vector<std::string> names;
};
FileNames askFileNames(const std::string& proposal, int beds, const std::string& extension = "STL") {
    std::string stem = askSaveName(proposal, fillText(TextId::ExportKeepName, {shownNames(proposal, beds, extension)}));
    // Each new name goes round again, so it is stripped, shortened and looked up on the disk like
    // the first one. The loop ends with an empty answer, or with names that are free or may be
    // replaced.
    for (;;) {
        if (stem.empty()) return {};
        stem = withoutExtension(stem, extension);
        // The numbers must fit behind a typed stem: with 12 beds VASENKRUG is cut to 6 bytes,
        // giving VASENK1 to VASENK12. A kept proposal already had this room taken off in
        // proposedStem.
        if (stem != proposal && beds > 1) stem = cutToBytes(stem, 8 - static_cast<std::size_t>(digits(beds)));
        const std::vector<std::string> names = setFileNames(stem, beds, extension);
        // Only the first name found on the disk is put in the question; the answer counts for the
        // whole set.
        std::string existing;
        for (const std::string& name : names)
            if (existing.empty() && dosFileExists(name)) existing = name;
        if (existing.empty() || askReplace(existing)) return {stem, names};
        stem = askAnotherName();
    }
}

// Why the current profile has no model to write, if it has none.
FileError refusal(const SolidMeasure& m) {
    // One piece crossing the axis refuses the whole profile. Otherwise a single piece with a
    // volume is enough, and a profile without pieces falls through to the last refusal.
    if (m.anyCrossesAxis) return FileError::SolidCrossesAxis;
    for (const SolidPiece& piece : m.pieces)
        if (piece.volume > 0) return FileError::None;
    return FileError::SolidWithoutVolume;
}

bool meetsInPoint(const SolidMeasure& m) {
    for (const SolidPiece& piece : m.pieces)
        if (!piece.pointContacts.empty()) return true;
    return false;
}

// The bytes of one STL file, or the refusal of a mesh its numbers cannot hold.
FileError stlFile(const SolidMesh& mesh, const std::string& title, std::string& bytes) {
    // STL keeps coordinates as 32-bit floats, so the mesh is tested at that precision before any
    // bytes are made.
    switch (modelFit(mesh, ModelPrecision::Single)) {
        case ModelFit::Fits: break;
        case ModelFit::Overflows: return FileError::SolidTooLarge;
        case ModelFit::Collapses: return FileError::SolidTooFine;
    }
    // An STL file holds 50 bytes a triangle after its 84: refused before it
    // is made where it could not be kept (the web page's largest file).
    if (!hostTakesFileOf(84 + 50 * mesh.triangles.size())) return FileError::TooLargeForPage;
    bytes = stlBytes(mesh, title);
    // A finished file has at least its 84 leading bytes, so empty bytes can only stand for a
    // refusal.
    return bytes.empty() ? FileError::SolidTooLarge : FileError::None;
}

// The whole solid or its half: the text of what was written, or "".
std::string exportModel(bool half) {
    if (state::pointCount < 2) return {};
    // Refused before the question, so that no name is asked for in vain.
    const SolidMeasure m = measureSolid(state::profile);
    if (FileError refused = refusal(m); refused != FileError::None) {
        reportFileError(refused);
        return {};
    }
    // The shading display's angle step also sets how finely the model is turned.
    const int steps = stepsForAngle(stepAngleTable[state::shadingStepIndex]);
    const SolidMesh mesh = half ? buildHalfSolidMesh(m, steps, 1) : buildSolidMesh(m, steps, 1);
    // The 0 is the slice count, which proposedStem ignores for a whole or half model; both 1s
    // stand for a single file.
    const std::vector<std::string> names =
        askFileNames(proposedStem(state::dataName, half ? ExportKind::Half : ExportKind::Whole, 0, 1), 1).names;
    if (names.empty()) return {};
    std::string bytes;
    FileError error = stlFile(
        mesh, names[0] + ", " + std::to_string(steps) + " steps, 1 mm per dot" + (half ? ", half on its cut" : ""),
        bytes);
    ReplaceNotes notes;
    if (error == FileError::None) error = replaceDosFile(names[0], bytes, &notes);
    if (error != FileError::None) reportFileError(error);
    // Reported after a failed write as well, following the error. If the mesh was refused, nothing
    // was written and the notes are as they were created.
    reportWriteNotes(notes);
    if (error != FileError::None) return {};
    if (!half && meetsInPoint(m)) {
        // The half model lies on its cut: solids meeting on the axis touch
        // on the bed, not in a layer.
        showRowMessage(text(TextId::ExportPointContact), 6);
    }
    return fillText(TextId::ExportWritten, {names[0], std::to_string(bytes.size())});
}

}  // namespace

// Clears both the drawn dots and the text cells of a row before printing, so a shorter text leaves
// nothing of the longer one before it. Rows count from 1 and are 16 dots high: row 4 covers dots
// 48 to 63. Text beyond 80 bytes is cut.
void showPageRow(int row, const std::string& text, int colour) {
    fillBox(0, (row - 1) * 16, 639, row * 16 - 1, 0);
    setTextColor(7);
    moveTextCursor(row, 1);
    printText(std::string(80, ' '));
    setTextColor(colour);
    moveTextCursor(row, 1);
    printText(cutToBytes(text, 80));
}

// Shortens the data name so that suffix and bed number still fit in 8 bytes. For VASENKRUG as 8
// discs on 3 beds, the suffix N8 and one digit leave 5 bytes: the stem is VASENN8 and the first
// file VASENN81.STL. Suffix and digits together must not exceed 8, because the room is unsigned.
// Without a data name nothing is proposed, not even the suffix.
std::string proposedStem(const std::string& dataName, ExportKind kind, int n, int beds) {
    if (dataName.empty()) return {};
    std::string suffix;
    switch (kind) {
        case ExportKind::Whole: break;
        case ExportKind::Half: suffix = "H"; break;
        case ExportKind::Discs: suffix = "N" + std::to_string(n); break;
        case ExportKind::Shells: suffix = "S" + std::to_string(n); break;
    }
    const std::size_t room = 8 - suffix.size() - (beds > 1 ? static_cast<std::size_t>(digits(beds)) : 0);
    return cutToBytes(dataName, room) + suffix;
}

std::vector<std::string> setFileNames(const std::string& stem, int beds, const std::string& extension) {
    // A single file carries no number, matching what shownNames displays.
    if (beds <= 1) return {stem + "." + extension};
    std::vector<std::string> names;
    for (int k = 1; k <= beds; ++k) names.push_back(stem + std::to_string(k) + "." + extension);
    return names;
}

std::string askOneFileName(const std::string& proposal, const std::string& extension) {
    const std::vector<std::string> names = askFileNames(proposal, 1, extension).names;
    return names.empty() ? std::string() : names[0];
}

void exportSolidDialog() {
    const std::string written = exportModel(false);
    if (!written.empty()) keepMessage(written, 6);
}

std::string exportHalfSolidDialog() { return exportModel(true); }

std::vector<std::string> printPlanLines(const SliceSum& sum, const PrintPlan& plan) {
    // Answered first, since the lines below describe bodies and sizes that such a plan lacks.
    // Other refusals still show count and size, and only the third line changes.
    if (plan.refusal == PrintRefusal::Nothing) return {text(TextId::PrintNothing)};
    return {fillText(TextId::PrintSummaryCount,
                     {kindText(sum), std::to_string(plan.bodies.size()), scaleText(plan.mmPerDot)}),
            fillText(TextId::PrintSummarySize, {trimmedNumber(plan.widest, 1), trimmedNumber(plan.tallest, 1)}),
            plan.refusal == PrintRefusal::None
                ? fillText(TextId::PrintSummaryBeds, {std::to_string(plan.beds), trimmedNumber(plan.removed / 1000, 2)})
                : text(TextId::PrintSummaryRefused)};
}

std::string printPlanRow(const SliceSum& sum, const PrintPlan& plan) {
    return fillText(TextId::ExportPlan,
                    {kindText(sum), std::to_string(plan.bodies.size()), trimmedNumber(plan.widest, 1),
                     trimmedNumber(plan.tallest, 1), scaleText(plan.mmPerDot), std::to_string(plan.beds),
                     trimmedNumber(plan.removed / 1000, 2)});
}

std::string printRefusalText(const PrintPlan& plan) {
    // The largest slice count that would still print, offered as the way out; a count of 0 selects
    // the text saying there is none.
    const std::string largest =
        plan.largestN > 0 ? fillText(TextId::PrintLargestN, {std::to_string(plan.largestN)}) : text(TextId::PrintNoN);
    switch (plan.refusal) {
        case PrintRefusal::TooThin: return fillText(TextId::PrintTooThin, {trimmedNumber(kThinnestWall, 1), largest});
        case PrintRefusal::RodTooWide:
            return fillText(TextId::PrintRodTooWide, {trimmedNumber(state::printSettings.rodHole, 1), largest});
        case PrintRefusal::WiderThanBed:
            return fillText(TextId::PrintWiderThanBed, {trimmedNumber(plan.widest, 1), bedText()});
        // No refusal and nothing to print both give an empty text; exportSlicesDialog deals with
        // those two before calling this.
        default: return {};
    }
}

std::string exportSlicesDialog(const SolidMeasure& measure, const SliceSum& sum) {
    const PrintPlan plan = planPrint(measure, sum, state::printSettings);
    if (plan.refusal == PrintRefusal::Nothing) {
        reportFileError(FileError::SolidWithoutVolume);
        return {};
    }
    if (plan.refusal != PrintRefusal::None) {
        showRowMessage(printRefusalText(plan), 4);
        return {};
    }
    // Shown before the name question, so the user sees the number of beds and the scale before
    // deciding.
    showPageRow(2, printPlanRow(sum, plan), 6);
    const ExportKind kind = sum.method == SliceMethod::Discs ? ExportKind::Discs : ExportKind::Shells;
    const FileNames chosen = askFileNames(proposedStem(state::dataName, kind, sum.n, plan.beds), plan.beds);
    const std::vector<std::string>& names = chosen.names;
    if (names.empty()) return {};
    const int steps = stepsForAngle(stepAngleTable[state::shadingStepIndex]);
    const std::vector<SolidMesh> beds = printBeds(plan, steps);
    // All beds are turned into bytes before the first is written, so a mesh refused at bed 3
    // leaves no beds 1 and 2 on the disk.
    std::vector<std::string> files(beds.size());
    for (std::size_t k = 0; k < beds.size(); ++k) {
        const std::string title = printBedTitle(sum, plan, state::printSettings, static_cast<int>(k), steps);
        if (FileError error = stlFile(beds[k], title, files[k]); error != FileError::None) {
            reportFileError(error);
            return {};
        }
    }
    std::size_t total = 0;
    for (std::size_t k = 0; k < beds.size(); ++k) {
        ReplaceNotes notes;
        const FileError error = replaceDosFile(names[k], files[k], &notes);
        if (error != FileError::None) reportFileError(error);
        reportWriteNotes(notes);
        // A failed write ends the set here; beds written before it stay on the disk.
        if (error != FileError::None) return {};
        total += files[k].size();
    }
    // The set is named by the stem finally chosen, which may differ from the proposal, and the
    // size is the sum over all its files.
    return fillText(TextId::ExportSetWritten,
                    {shownNames(chosen.stem, plan.beds, "STL"), std::to_string(total), kindText(sum),
                     std::to_string(plan.bodies.size()), std::to_string(plan.beds), scaleText(plan.mmPerDot)});
}
