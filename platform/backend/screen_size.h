// The size of the emulated screen: the graphics plane in dots and the text
// layer in cells.
#pragma once

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 400;
constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
