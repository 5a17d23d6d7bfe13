#include "files/save_dialog.h"

void saveFigureDialog() {}
