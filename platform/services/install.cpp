// Installing a backend: a new backend is a new machine, so pacing and the
// mouse driver start afresh.
#include "platform/services/backend_support.h"
#include "platform/services/installed_backend.h"
#include "platform/services/mouse_driver.h"
#include "platform/services/pacing.h"

void installBackend(Backend* b) {
    installedBackend = b ? b : nullBackend();
    pacing::reset();
    resetMouseDriver();
    forgetScreenShown();
}
