#include "measure/export_dialog.h"

#include <string>

#include "files/figure_io.h"
#include "files/save_dialog.h"
#include "platform/errors/file_error.h"
#include "platform/dos/dosfs.h"
#include "platform/services/platform.h"
#include "screen/mouse.h"
#include "solid/cutaway.h"
#include "solid/geometry.h"
#include "solid/mesh.h"
#include "texts/texts.h"
#include "state/globals.h"

namespace {

// An STL file's size: its header and count, 50 bytes a triangle.
std::size_t stlFileSize(const SolidMesh& mesh) { return 84 + 50 * mesh.triangles.size(); }

// Why the current profile has no model to write, if it has none.
FileError refusal(const SolidMeasure& m) {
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

// The STL file of the measured profile `m` (which refusal lets through), or
// its half model, at `steps` round the axis under a DOS name, replacing an
// old one only once complete.
FileError writeSolidFile(const SolidMeasure& m, const std::string& dosName, int steps, bool half,
                         ReplaceNotes& notes) {
    const SolidMesh mesh = half ? buildHalfSolidMesh(m, steps, 1) : buildSolidMesh(m, steps, 1);
    switch (modelFit(mesh, ModelPrecision::Single)) {
        case ModelFit::Fits: break;
        case ModelFit::Overflows: return FileError::SolidTooLarge;
        case ModelFit::Collapses: return FileError::SolidTooFine;
    }
    if (!hostTakesFileOf(stlFileSize(mesh))) return FileError::TooLargeForPage;
    return replaceDosFile(dosName, stlBytes(mesh, dosName + ", " + std::to_string(steps) + " steps, 1 mm per dot" +
                                                      (half ? ", half on its cut" : "")),
                          &notes);
}

void exportDialog(bool half) {
    if (state::pointCount < 2) return;
    // Refused before the question, so that no name is asked for in vain.
    const SolidMeasure m = measureSolid(state::profile);
    if (FileError refused = refusal(m); refused != FileError::None) {
        reportFileError(refused);
        return;
    }
    const std::string name = askSaveName();
    if (name.empty()) return;
    const int steps = stepsForAngle(stepAngleTable[state::shadingStepIndex]);
    ReplaceNotes notes;
    const FileError error = writeSolidFile(m, name + ".STL", steps, half, notes);
    if (error != FileError::None) reportFileError(error);
    reportWriteNotes(notes);
    // The half model lies on its cut: solids meeting on the axis touch on
    // the bed, not in a layer.
    if (error == FileError::None && !half && meetsInPoint(m))
        showRowMessage(text(TextId::ExportPointContact), 6);
}

// The STL file of the slices of `sum` at `steps` round the axis.
FileError writeSlicesFile(const std::string& dosName, const SliceSum& sum, int steps, ReplaceNotes& notes) {
    const SolidMesh bodies = sliceBodies(sum, steps, 1);
    if (bodies.triangles.empty()) return FileError::SolidWithoutVolume;
    if (!hostTakesFileOf(stlFileSize(bodies))) return FileError::TooLargeForPage;
    const std::string kind = sum.method == SliceMethod::Discs ? " discs" : " shells";
    const std::string bytes = stlBytes(bodies, dosName + ", " + std::to_string(sum.n) + kind + ", " +
                                                   std::to_string(steps) + " steps, 1 mm per dot");
    if (bytes.empty()) return FileError::SolidTooLarge;
    return replaceDosFile(dosName, bytes, &notes);
}

}  // namespace

void exportSolidDialog() { exportDialog(false); }

void exportHalfSolidDialog() { exportDialog(true); }

void exportSlicesDialog(const SliceSum& sum) {
    bool any = false;
    for (const PieceSlices& piece : sum.pieces) any = any || !piece.rects.empty();
    if (!any) {
        reportFileError(FileError::SolidWithoutVolume);
        return;
    }
    const std::string name = askSaveName();
    if (name.empty()) return;
    const int steps = stepsForAngle(stepAngleTable[state::shadingStepIndex]);
    ReplaceNotes notes;
    if (FileError error = writeSlicesFile(name + ".STL", sum, steps, notes); error != FileError::None)
        reportFileError(error);
    reportWriteNotes(notes);
}
