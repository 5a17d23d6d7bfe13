#include "core/division.h"

void divideLastSegment() {}
