#include "dialogs/settings_dialog.h"

void gridSettingsDialog() {}
void rotationSettingsDialog() {}
void shadingSettingsDialog() {}
