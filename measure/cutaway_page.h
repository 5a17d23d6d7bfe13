// The cut-away page: the solid with the half towards the viewer taken away,
// its cut faces filled, and for each piece its volume, what it holds as a
// vessel and what firing leaves of both.
#pragma once

// The picture: the back half of the shaded solid at the shading display's
// step and contrast, then both cut faces filled over it. Sets the shading
// palette and leaves it set.
void drawCutawayPicture();

// Command code 18 ([S]): the page for the current profile until [B] or a
// click on its return button; [↑]/[↓] change the shrinkage shown, [E] writes
// the half model as [E] on the drawing screen writes the whole. Changes no
// setting and nothing of the profile.
void cutawayPage();
