// The print setting of the slices' sets, in the settings dialogs' frame:
// the scale down the left, the bed, the clearance and the rod's hole on the
// right, each choice applied to state::printSettings at once.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Runs the dialog over the current screen until [Q]. `summary` gives the
// lines (CP932, at most 38 columns) that say what the settings make of the
// set on the page; they are shown under the choices and drawn again after
// each one.
void printSettingsDialog(const std::function<std::vector<std::string>()>& summary);

// The scale as the dialog and the pages write it: "1mm/ドット", or with
// "fit to the bed" the scale it gives.
std::string scaleText(double mmPerDot);
