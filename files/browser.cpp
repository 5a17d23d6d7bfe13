#include "files/browser.h"

void directoryBrowser() {}
