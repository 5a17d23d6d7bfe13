#pragma once

// Draws the whole drawing screen from nothing (the profile comes after).
void drawMainScreen();
