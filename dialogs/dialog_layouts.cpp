// The three settings dialogs: what each shows and which setting each choice
// writes. The frame that runs them is in settings_dialog.cpp.
#include "dialogs/settings_dialog.h"
#include "platform/services/platform.h"
#include "state/globals.h"

namespace {

// Built on the first call and shared afterwards, so the reference given to runSettingsDialog stays
// valid. The lambdas capture nothing, which lets them be stored as plain function pointers. Notes
// on rows 8-11 fit between the X box on row 7 and the M box on row 13.
const SettingsDialogSpec& gridSettingsSpec() {
    // The setting receives the table's value here, not its index: key C gives n = 3 and stores
    // gridSpacingTable[3]. X writes 1 and M writes 0, the reverse of the two dialogs below.
    static const SettingsDialogSpec spec{
        .title = TextId::GridTitle,
        .firstHeading = TextId::GridHeading,
        .values = gridSpacingTable,
        .valueFormat = ValueFormat::Spacing,
        .cellOutlineLeft = 104,
        .secondHeading = TextId::GridBindingHeading,
        .xLabel = TextId::GridBoundLabel,
        .xNotes = {{8, TextId::GridBoundNote1},
                   {9, TextId::GridBoundNote2},
                   {10, TextId::GridBoundNote3},
                   {11, TextId::GridBoundNote4}},
        .mLabel = TextId::GridFreeLabel,
        .mNotes = {{14, TextId::GridFreeNote1}, {15, TextId::GridFreeNote2}, {16, TextId::GridFreeNote3}},
        .notesColumn = 36,
        .applyValue = [](int n) { state::gridSpacing = gridSpacingTable[n]; },
        .applyX = [] { state::gridBinding = 1; },
        .applyM = [] { state::gridBinding = 0; },
    };
    return spec;
}

// This dialog stores the number n itself, so code reading rotationStepIndex must look the angle up
// in a table indexed from 1. The outline starts at 103, one dot left of the filled cell.
const SettingsDialogSpec& rotationSettingsSpec() {
    static const SettingsDialogSpec spec{
        .title = TextId::RotationTitle,
        .firstHeading = TextId::StepAngleHeading,
        .values = stepAngleTable,
        .valueFormat = ValueFormat::Angle,
        .cellOutlineLeft = 103,
        .secondHeading = TextId::RotationSoundHeading,
        .xLabel = TextId::RotationSilentLabel,
        .xNotes = {{8, TextId::RotationSilentNote}},
        .mLabel = TextId::RotationSoundLabel,
        .mNotes = {{14, TextId::RotationSoundNote1}, {15, TextId::RotationSoundNote2}},
        .notesColumn = 36,
        .applyValue = [](int n) { state::rotationStepIndex = static_cast<int16_t>(n); },
        .applyX = [] { state::rotationSound = 0; },
        .applyM = [] { state::rotationSound = 1; },
    };
    return spec;
}

// The angles come from the same table as the rotation dialog's, but the choice goes to
// shadingStepIndex, so the two steps are set independently. Notes start at column 32, in line with
// the option labels, instead of 36.
const SettingsDialogSpec& shadingSettingsSpec() {
    static const SettingsDialogSpec spec{
        .title = TextId::ShadingTitle,
        .firstHeading = TextId::StepAngleHeading,
        .values = stepAngleTable,
        .valueFormat = ValueFormat::Angle,
        .cellOutlineLeft = 103,
        .secondHeading = TextId::ContrastHeading,
        .xLabel = TextId::WeakContrastLabel,
        .xNotes = {{8, TextId::WeakContrastNote1}, {9, TextId::WeakContrastNote2}, {10, TextId::WeakContrastNote3}},
        .mLabel = TextId::StrongContrastLabel,
        .mNotes = {{14, TextId::StrongContrastNote1},
                   {15, TextId::StrongContrastNote2},
                   {16, TextId::StrongContrastNote3}},
        .notesColumn = 32,
        .applyValue = [](int n) { state::shadingStepIndex = static_cast<int16_t>(n); },
        .applyX = [] { state::strongContrast = 0; },
        .applyM = [] { state::strongContrast = 1; },
    };
    return spec;
}

}  // namespace

// Returns when the dialog is closed; choices made before that are already in state, so there is
// nothing to confirm or take back here.
void gridSettingsDialog() { runSettingsDialog(gridSettingsSpec()); }
void rotationSettingsDialog() { runSettingsDialog(rotationSettingsSpec()); }
void shadingSettingsDialog() { runSettingsDialog(shadingSettingsSpec()); }
