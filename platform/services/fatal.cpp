// The fatal error report: the message on the bottom row and stderr, then the
// end of the program.
#include <cstdio>

#include "platform/display/screen_model.h"
#include "platform/errors/file_error.h"
#include "platform/services/installed_backend.h"
#include "platform/services/pacing.h"
#include "platform/services/platform.h"

void fatalError(FileError error) {
    const std::string& message = errorMessage(error);
    std::fprintf(stderr, "rokuro: %s\n", utf8(message).c_str());
    // The report: the bottom row as a white band with the message in black.
    ScreenModel& s = screenModel();
    s.textColour = 15;
    s.row = kTextRows - 1;
    s.column = 0;
    std::string band = message;
    if (band.size() < kTextColumns) band.append(kTextColumns - band.size(), ' ');
    s.write(band.substr(0, kTextColumns));
    s.row = kTextRows - 1;
    s.column = 0;
    s.textColour = 7;
    pacing::noteDrawing();
    if (pacing::interactive) pacing::presentNow();
    backend().acknowledgeFatal();
    throw ProgramEnd{3};
}
