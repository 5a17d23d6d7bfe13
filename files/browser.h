#pragma once

// Command code 6: lists figure files and directories, changes directory and
// drive, loads a figure.
void directoryBrowser();
