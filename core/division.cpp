#include "core/division.h"

#include <cmath>

#include "platform/services/platform.h"
#include "screen/prompt_layout.h"
#include "state/edits.h"
#include "state/globals.h"
#include "texts/texts.h"

void divideLastSegment() {
    // The index form of the count also refuses a count that is no number.
    const int p = state::pointIndex();
    if (p < 2) return;
    if (state::linkFlag[p - 1] == 0) return;  // the last segment is cut: nothing drawn

    setTextColor(11);
    const Rect& band = kPromptRowBand;
    fillBox(band.left, band.top, band.right, band.bottom, 0);
    moveTextCursor(kPromptRow, 1);
    printText(std::string(kPromptColumns, ' '));
    moveTextCursor(kPromptRow, 1);
    const float n = inputLine(text(TextId::DividePrompt), InputKind::Number).number;

    // A count must be a whole number of at least 2; a fraction is refused
    // like any other unusable count. (The negated test also refuses NaN.)
    if (!(n >= 2) || n != std::trunc(n)) return;
    if (state::pointCount + n - 1 > kMaxPoints) return;

    const float stepX = (state::vertexX[p] - state::vertexX[p - 1]) / n;
    const float stepY = (state::vertexY[p] - state::vertexY[p - 1]) / n;
    // End points far apart near the single's limit (a hand-made figure file)
    // overflow the step; refuse rather than put vertices at infinity.
    if (!std::isfinite(stepX) || !std::isfinite(stepY)) return;
    const int parts = static_cast<int>(n);
    const int last = p + parts - 1;
    state::beginEdit();
    state::pointCount = static_cast<float>(last);
    // The old last vertex moves first, so for n = 2 it is not overwritten.
    state::vertexX[last] = state::vertexX[p];
    state::vertexY[last] = state::vertexY[p];
    state::linkFlag[last] = state::linkFlag[p];
    for (int k = 1; k < parts; ++k) {
        state::vertexX[p - 1 + k] = std::nearbyint(static_cast<float>(k) * stepX + state::vertexX[p - 1]);
        state::vertexY[p - 1 + k] = std::nearbyint(static_cast<float>(k) * stepY + state::vertexY[p - 1]);
        state::linkFlag[p - 1 + k] = 1;
    }
}
