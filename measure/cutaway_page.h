// The cut-away page: the solid with the half towards the viewer taken away,
// its cut faces filled, and for each piece its volume, what it holds as a
// vessel and what firing leaves of both.
#pragma once

#include <string>

#include "shading/shading.h"
#include "solid/geometry.h"

// How the picture is fitted to its room (text rows 4 to 19, the whole
// width): drawn at the largest of the scales 4：1, 3：1, 2：1, 3：2, 1：1,
// 2：3, 1：2, 1：3, 1：4, 1：5, 1：10 at which the back half fits, centred in
// the room. `ratio` is the scale as the page shows it, "3：2" ("3:2" in
// English).
struct CutawayFit {
    ShadingView view;
    std::string ratio;
};
CutawayFit cutawayFit(const SolidMeasure& measure);

// The picture: the back half of the shaded solid at the shading display's
// step and contrast, then both cut faces filled over it, fitted to the
// room as above. Sets the shading palette and leaves it set.
void drawCutawayPicture();

// Command code 18 ([S]): the page for the current profile until [B] or a
// click on its return button; [↑]/[↓] change the shrinkage shown, [E] writes
// the half model as [E] on the drawing screen writes the whole. Changes no
// setting and nothing of the profile.
void cutawayPage();
