#pragma once

#include <string>

// Command code 5.
void saveFigureDialog();
