#include "shading/shading.h"

void shadedSolidDisplay() {}
