// The exact volume of the figure, shown beside the polygon's: from the
// formula of a formula figure (in its units), or, for a figure drawn on
// whole dots, the frustums' sum as a multiple of pi (in cubic cm).
#pragma once

#include <optional>
#include <string>

#include "formula/figure.h"
#include "formula/rational.h"
#include "solid/geometry.h"

struct ExactVolume {
    bool fromFormula = false;
    double value = 0;                    // cubic cm, or cubic units of the formula
    std::optional<Rational> piMultiple;  // value / pi in lowest terms, where it is one
    double dotsPerUnit = 10;             // the length unit in dots: 10 for cm, the formula's scale
    std::optional<FormulaSolid> formula;
};

// The formula figure of `formulaLine` (state::figureFormula), or nothing
// when the line is empty or does not check.
std::optional<FormulaSolid> formulaOfLine(const std::string& formulaLine);

// For a formula figure its formula's volume; for a drawn figure whose
// pieces with a solid lie on whole dots, its volume as k pi cubic cm where
// k's denominator is at most 1000; otherwise nothing.
std::optional<ExactVolume> exactVolume(const SolidMeasure& measure, const std::string& formulaLine);

// "V＝32π/5 ≒ 20.1062" (a formula), "V＝120π 立方cm ≒ 376.99" (drawn),
// "V ≒ 4.93480220054" (a formula without a multiple of pi). CP932.
std::string exactVolumeText(const ExactVolume& v);
// "32π/5", "π/5", "120π".
std::string piMultipleText(const Rational& k);
