// What each screen tells the backend of its keys (Backend::screenShown): the
// buttons it shows, for a host that offers a touch button for each, and the
// keys it takes that have no button, for the host's key strip.
#pragma once

#include <span>

#include "platform/backend/backend.h"
#include "screen/layout.h"

// The buttons of a screen as its keys, then `extra` (keys without a button).
// A button without a key hint (a key the screen takes without showing it)
// counts as a key without a button; of those only the cursor keys are kept,
// the ten-key digits that double them are not.
ScreenKeys screenKeysOf(const char* screen, std::span<const Button> buttons, std::span<const ScreenKey> extra = {});

// One key, its label without the blanks around it.
ScreenKey screenKey(std::string key, std::string cap, const std::string& label, bool onScreen);

// The drawing screen's: the panel and the toolbox, and the commands that
// have no button there.
const ScreenKeys& drawingScreenKeys();

// Tells the backend that the drawing screen is up.
void showDrawingScreenKeys();
