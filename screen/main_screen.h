#pragma once

// Draws the whole drawing screen from nothing (the profile comes after).
void drawMainScreen();

// The point-count read-out under the sheet's label.
void drawPointCount();
