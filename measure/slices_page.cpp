#include "measure/slices_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/text/cp932.h"

namespace {

std::string padLeft(const std::string& s, std::size_t width) {
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// A number with `decimals` places; huge values from figure files in
// exponent form so that a column keeps its width.
std::string fixed(double v, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, std::fabs(v) < 1e7 ? "%.*f" : "%.*e", decimals, v);
    return text;
}

// Three significant digits without an exponent, at most five decimals, and
// a sign: the size of an error as it shrinks.
std::string signedSmall(double v) {
    const double size = std::fabs(v);
    int decimals = size > 0 ? 2 - static_cast<int>(std::floor(std::log10(size))) : 0;
    decimals = std::clamp(decimals, 0, 5);
    char text[48];
    if (size < 1e7)
        std::snprintf(text, sizeof text, "%+.*f", decimals, v);
    else
        std::snprintf(text, sizeof text, "%+.2e", v);
    return text;
}

std::string percent(double sum, double exact) {
    if (!(exact > 0)) return "－"_sj;
    return signedSmall((sum - exact) / exact * 100);
}

std::string methodName(SliceMethod method) {
    return method == SliceMethod::Discs ? "円板法"_sj : "円筒殻法（バウムクーヘン積分）"_sj;
}

std::string sampleName(SliceMethod method, SamplePoint sample) {
    const bool discs = method == SliceMethod::Discs;
    switch (sample) {
        case SamplePoint::Lower: return discs ? "下端"_sj : "軸側の端"_sj;
        case SamplePoint::Upper: return discs ? "上端"_sj : "外側の端"_sj;
        case SamplePoint::Inner: return "内接（最小の半径）"_sj;
        case SamplePoint::Outer: return "外接（最大の半径）"_sj;
        default: return "中点"_sj;
    }
}

std::string refusalText(SliceRefusal refusal) {
    return refusal == SliceRefusal::HoleInSlab ? "穴のある段があるので、内接・外接の円板では求められません"_sj
                                               : "内接・外接は円板法だけのものです"_sj;
}

// Columns of the table: N, discs, their error, shells, their error.
constexpr std::size_t kColumns[] = {4, 9, 9, 9, 9};

std::string tableRow(const std::vector<std::string>& cells) {
    std::string row;
    for (std::size_t i = 0; i < cells.size(); ++i) row += padLeft(cells[i], kColumns[i]);
    return row;
}

}  // namespace

SamplePoint nextSample(SliceMethod method, SamplePoint sample) {
    switch (sample) {
        case SamplePoint::Lower: return SamplePoint::Mid;
        case SamplePoint::Mid: return SamplePoint::Upper;
        case SamplePoint::Upper: return method == SliceMethod::Discs ? SamplePoint::Inner : SamplePoint::Lower;
        case SamplePoint::Inner: return SamplePoint::Outer;
        default: return SamplePoint::Lower;
    }
}

std::vector<int> tableCounts(int n) {
    std::vector<int> counts;
    for (int k = 1; k <= n; k *= 2) counts.push_back(k);
    if (counts.back() != n) counts.push_back(n);
    return counts;
}

SlicesText slicesText(const SolidMeasure& measure, const SliceChoice& choice) {
    SlicesText t;
    const bool discs = choice.method == SliceMethod::Discs;
    t.formula = discs ? "V = π∫r(y)^2 dy ≒ Σπ r_k^2 h"_sj : "V = 2π∫r h(r) dr ≒ Σ2π r_k h(r_k)Δr"_sj;

    const SliceSum sum = sliceSum(measure, choice.method, choice.sample, choice.n);
    const double exact = measure.volume;
    std::string step;
    if (sum.pieces.size() == 1) {
        step = fixed(sum.pieces[0].step / 10, 3) + "cm";
    } else if (!sum.pieces.empty()) {
        step = (discs ? "部分ごとの高さ÷N"_sj : "部分ごとの幅÷N"_sj);
    }
    t.settings = " " + methodName(choice.method) + "  標本点："_sj + sampleName(choice.method, choice.sample) +
                 "  N＝"_sj + std::to_string(sum.n);
    if (!step.empty()) t.settings += (discs ? "  h＝"_sj : "  Δr＝"_sj) + step;

    if (sum.refusal != SliceRefusal::None) {
        t.sums = " " + refusalText(sum.refusal);
    } else {
        t.sums = " V_N＝"_sj + fixed(sum.volume / 1000, 2) + "立方cm　立体の体積 V＝"_sj + fixed(exact / 1000, 2) +
                 "立方cm　差 "_sj + signedSmall((sum.volume - exact) / 1000) + "立方cm"_sj;
        if (exact > 0) t.sums += "（"_sj + percent(sum.volume, exact) + "%）"_sj;
    }

    const PappusFigures p = pappusTotal(measure);
    t.pappus = " パップス・ギュルダン：2π×r_G×S＝2π×"_sj + fixed(p.centroidR / 10, 2) + "cm×"_sj +
               fixed(p.area / 100, 2) + "平方cm＝"_sj + fixed(p.volume / 1000, 2) + "立方cm（＋が重心）"_sj;

    t.tableHeader = tableRow({"N", "円板法"_sj, "誤差%"_sj, "円筒殻法"_sj, "誤差%"_sj});
    for (int n : tableCounts(sum.n)) {
        std::vector<std::string> cells = {std::to_string(n)};
        for (SliceMethod method : {SliceMethod::Discs, SliceMethod::Shells}) {
            const SliceSum s = sliceSum(measure, method, choice.sample, n);
            if (s.refusal != SliceRefusal::None) {
                cells.insert(cells.end(), {"－"_sj, ""});
            } else {
                cells.insert(cells.end(), {fixed(s.volume / 1000, 2), percent(s.volume, exact)});
            }
        }
        t.tableRows.push_back(tableRow(cells));
    }

    for (std::size_t i = 0; i < measure.pieces.size(); ++i)
        if (measure.pieces[i].crossesAxis)
            t.notes.push_back(" 部分 "_sj + std::to_string(i + 1) + "：軸の反対側に点があります"_sj);
    if (!t.notes.empty()) t.notes.push_back(" （立体にならないので、合計に含みません）"_sj);
    if (measure.pieces.empty()) t.notes.push_back(" 立体になる線分がありません"_sj);
    return t;
}
