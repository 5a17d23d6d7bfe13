// The backend the services run on, and the stand-in before one is installed.
#include "platform/services/installed_backend.h"

#include "platform/backend/null_backend.h"

namespace {
NullBackend standIn;
}  // namespace

Backend* installedBackend = &standIn;

Backend* nullBackend() { return &standIn; }
