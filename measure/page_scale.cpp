/*
 * Turns a fitting factor into a ratio from a fixed table, and that ratio into label text.
 */
#include "measure/page_scale.h"

#include <iterator>

#include "platform/text/cp932.h"
#include "texts/language.h"

namespace {

// Must stay in falling order, as the first match wins: 1.7 gives 3:2.
constexpr PageScale kScales[] = {{4, 1}, {3, 1}, {2, 1}, {3, 2}, {1, 1}, {2, 3},
                                 {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 10}};

}  // namespace

PageScale largestScaleUpTo(float most) {
    for (const PageScale& s : kScales)
        if (s.factor() <= most) return s;
    // NaN ends here too, since it fails every comparison.
    return kScales[std::size(kScales) - 1];
}

std::string scaleText(const PageScale& scale) {
    const std::string colon = currentLanguage() == Language::English ? ":" : "："_sj;
    return std::to_string(scale.picture) + colon + std::to_string(scale.solid);
}
