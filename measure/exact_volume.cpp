#include "measure/exact_volume.h"

#include <cmath>
#include <cstdio>

#include "platform/text/cp932.h"
#include "texts/texts.h"

namespace {

// A coordinate that is a whole number of dots, as a whole number.
bool whole(double v, int64_t& out) {
    if (!(std::fabs(v) < 1e9) || v != std::floor(v)) return false;
    out = static_cast<int64_t>(v);
    return true;
}

}  // namespace

std::optional<FormulaSolid> formulaOfLine(const std::string& formulaLine) {
    if (formulaLine.empty()) return std::nullopt;
    const auto figure = readFormulaLine(formulaLine);
    if (!figure) return std::nullopt;
    FormulaCheck check = checkFormula(*figure);
    return std::move(check.solid);
}

std::optional<ExactVolume> exactVolume(const SolidMeasure& measure, const std::string& formulaLine) {
    ExactVolume v;
    if (auto solid = formulaOfLine(formulaLine)) {
        const FormulaVolume f = formulaVolume(*solid);
        v.fromFormula = true;
        v.value = f.value;
        v.piMultiple = f.piMultiple;
        v.dotsPerUnit = solid->scale;
        v.formula = std::move(solid);
        return v;
    }
    // The frustum sum of every piece with a solid, in whole square dots times
    // dots: V = (pi / 3) |S| cubic dots, so V = |S| / 3000 pi cubic cm.
    __int128 total = 0;
    bool any = false;
    for (const SolidPiece& piece : measure.pieces) {
        if (piece.crossesAxis) continue;
        // A piece crossing itself is measured from the regions it encloses,
        // whose corners where it crosses lie off the whole dots.
        if (piece.selfCrossing) return std::nullopt;
        __int128 sum = 0;
        for (std::size_t i = 0; i + 1 < piece.points.size(); ++i) {
            int64_t r0, y0, r1, y1;
            if (!whole(piece.points[i].r, r0) || !whole(piece.points[i].y, y0) || !whole(piece.points[i + 1].r, r1) ||
                !whole(piece.points[i + 1].y, y1))
                return std::nullopt;
            sum += static_cast<__int128>(y1 - y0) *
                   (static_cast<__int128>(r0) * r0 + static_cast<__int128>(r0) * r1 + static_cast<__int128>(r1) * r1);
        }
        total += sum < 0 ? -sum : sum;
        any = true;
    }
    if (!any || total == 0) return std::nullopt;
    const auto k = makeRational(total, 3000);
    if (!k || k->den > 1000) return std::nullopt;
    v.value = measure.volume / 1000;
    v.piMultiple = k;
    return v;
}

std::string piMultipleText(const Rational& k) {
    std::string s = k.num == 1 ? "" : k.num == -1 ? "-" : std::to_string(k.num);
    s += "π";
    if (k.den != 1) s += "/" + std::to_string(k.den);
    return sjis(s);
}

std::string exactVolumeText(const ExactVolume& v) {
    char number[40];
    if (v.fromFormula) {
        std::snprintf(number, sizeof number, v.piMultiple ? "%.6g" : "%.12g", v.value);
        if (!v.piMultiple) return fillText(TextId::ExactNumber, {number});
        return fillText(TextId::ExactPiFormula, {piMultipleText(*v.piMultiple), number});
    }
    std::snprintf(number, sizeof number, "%.2f", v.value);
    return fillText(TextId::ExactPiDrawn, {piMultipleText(*v.piMultiple), text(TextId::UnitVolume), number});
}
