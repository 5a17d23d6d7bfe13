#pragma once

// Command code 8.
void shadedSolidDisplay();
