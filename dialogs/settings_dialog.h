// The settings dialogs: one frame driven by a description of each dialog.
#pragma once

void gridSettingsDialog();      // command code 12
void rotationSettingsDialog();  // command code 10
void shadingSettingsDialog();   // command code 9
