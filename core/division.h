#pragma once

// Divides the last segment into n equal parts (command code 7).
void divideLastSegment();
